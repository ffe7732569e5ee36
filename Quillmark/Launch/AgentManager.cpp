// Keeping the panel helper's login item and running state in line with startAgentAtLogin.
#include "Quillmark/Launch/AgentManager.h"

#include "Quillmark/Errors/QMMPresentError.h"

#include "QMXKit/LoginItem/QMXHelperApplication.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

// Applies the preference startAgentAtLogin to the helper's login item. The constructor subscribes
// to the preference and to the session notification and queues a first refresh; each of these
// paths ends in refreshAgentStatus(), which reads the preference afresh and toggles the login item
// to match. The effects outside the class go through the functions of Environment, and an empty
// one is skipped, so a manager can run with only some of them set.
AgentManager& AgentManager::sharedManager()
{
    static AgentManager* manager
        = new AgentManager(QMXPrefs::sharedPrefs(), applicationEnvironment()); // lives with the process
    return *manager;
}

// Building the environment runs none of these effects. The shared objects are looked up when a
// function is called, and every call of makeLoginItem constructs a new LoginItem, so no login item
// is kept between refreshes.
AgentManager::Environment AgentManager::applicationEnvironment()
{
    Environment environment;
    environment.makeLoginItem = [] { return LoginItem(kHelperApplicationId); };
    environment.disableReminders = [] { RemindersManager::sharedManager().setRemindersAreEnabled(false); };
    environment.postValuesDidChange = [] { notifyValuesDidChangeToSession(); };
    environment.reportHelperNotStarted = [] {
        QMMShowAlertWithoutWaiting(QMMainLocalizedString(QStringLiteral("The Quillmark helper could not be started"),
                                       QStringLiteral("Alert title")),
            QMMainLocalizedString(QStringLiteral("Reminders and quick entry in the panel stay off: the helper program "
                                                 "%1 could not be started. Install it beside Quillmark, then switch "
                                                 "it on in Preferences ▸ General."),
                QStringLiteral("Alert message; %1 is the program's path"))
                .arg(LoginItem(kHelperApplicationId).executablePath()));
    };
    return environment;
}

AgentManager::AgentManager(QMXPrefs& prefs, Environment environment)
    : m_prefs(prefs)
    , m_environment(std::move(environment))
    , m_alive(std::make_shared<bool>(true))
{
    m_valuesDidChangeObserver = platform::DistributedNotificationCenter::defaultCenter().addObserver(
        QuillmarkAgentManagerValuesDidChangeNotification, platform::DispatchQueue::main().executor(),
        [this](const platform::DistributedNotification&) { agentSettingsDidChange(); });
    m_startAgentAtLoginObserver = m_prefs.addObserverForProperty(QStringLiteral("startAgentAtLogin"),
        &platform::OperationQueue::main(), [this](QMPrefsAbstract*, const QString&) {
            // The refresh below does not wait for the notification to come back, so this manager
            // follows the preference even when posting fails.
            notifyValuesDidChange();
            refreshAgentStatus();
        });
    // The queued operation holds a bare `this` and may run after the manager is gone. The weak
    // pointer fails to lock once m_alive is destroyed, and the refresh is then skipped.
    std::weak_ptr<bool> alive = m_alive;
    platform::OperationQueue::main().addOperation([this, alive] {
        if (alive.lock())
            refreshAgentStatus();
    });
}

AgentManager::~AgentManager() = default;

void AgentManager::refreshAgentStatus()
{
    if (!m_environment.makeLoginItem)
        return;
    LoginItem item = m_environment.makeLoginItem();
    const bool wanted = m_prefs.startAgentAtLogin();
    // Enabling also starts a helper that is not running, and disabling
    // stops a running one.
    const bool done = item.toggleAsLoginItem(wanted);
    if (wanted && !done) {
        // Switching the preference off refreshes once more, which switches
        // the reminders off: only the helper fires them.
        QMXLogError("The helper could not be started; its preference is switched off");
        // This pass still has wanted == true, so it never reaches disableReminders() itself. The
        // preference observer starts another pass that reads false, toggles the item off and
        // disables the reminders.
        m_prefs.setStartAgentAtLogin(false);
        if (m_environment.reportHelperNotStarted)
            m_environment.reportHelperNotStarted();
        return;
    }
    if (!wanted)
        disableReminders();
}

// Leaves the preference and the login item's registration untouched: a helper that is not running
// stays stopped, even when the preference is on.
void AgentManager::restartAgentIfRunning()
{
    if (!m_environment.makeLoginItem)
        return;
    LoginItem item = m_environment.makeLoginItem();
    if (item.isRunning())
        item.restartLoginItem();
}

void AgentManager::disableReminders()
{
    if (m_environment.disableReminders)
        m_environment.disableReminders();
}

// Static, so applicationEnvironment() can refer to it before a manager exists. A failed post is
// only logged.
void AgentManager::notifyValuesDidChangeToSession()
{
    if (const QMStatus posted = platform::DistributedNotificationCenter::defaultCenter().postNotification(
            QuillmarkAgentManagerValuesDidChangeNotification);
        !posted)
        QMXLogError("Could not announce the helper's settings: %@", posted.error().description());
}

void AgentManager::notifyValuesDidChange()
{
    if (m_environment.postValuesDidChange)
        m_environment.postValuesDidChange();
}

// Must not post the notification again: this manager observes the same name, so each delivery
// would cause the next.
void AgentManager::agentSettingsDidChange()
{
    refreshAgentStatus();
}
