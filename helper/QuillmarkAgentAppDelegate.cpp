// The helper's launch: opening the store, the tray icon, the reminder alarm and shortcut, and a
// fired reminder's pop-up, sound and notification.
#include "QuillmarkAgentAppDelegate.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingStart.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QSoundEffect>

#include <cstdlib>

// Runs the helper from launch to a fired reminder. The constructor only wires callbacks;
// applicationDidFinishLaunching prepares the store, dataModelPrepared takes the answer on the main
// thread, and startApplication then makes the tray controller, the observers, the alarm and the
// shortcut. From then on the alarm, the shortcut and clicks on notifications act through
// m_statusController, which is null until that point and is tested for it. Functions set in the
// options replace the default steps.
QuillmarkAgentAppDelegate::QuillmarkAgentAppDelegate(Options options)
    : m_options(std::move(options))
{
    m_reminderAlarm = std::make_unique<ReminderAlarm>(
        m_options.schedule, [this](ReminderAlarm& alarm) { reminderAlarmFired(alarm); }, m_options.alarm);
    connect(
        &m_notifications, &AgentNotificationCenter::activated, this, &QuillmarkAgentAppDelegate::notificationActivated);
    m_globalShortcut.action = [this] { hitHotKey(); };
    m_portalShortcut.action = [this] { hitHotKey(); };
}

QuillmarkAgentAppDelegate::~QuillmarkAgentAppDelegate()
{
    // The observers' callbacks hold this object, so they are dropped before the members they use
    // are destroyed.
    m_shortcutObserver.reset();
    m_remindersObserver.reset();
}

QString QuillmarkAgentAppDelegate::reminderNotificationTitle()
{
    return QMMainLocalizedString(
        QStringLiteral("Journal Reminder"), QStringLiteral("Title of a notification to write a journal entry"));
}

void QuillmarkAgentAppDelegate::applicationDidFinishLaunching()
{
    // The answer may come on any thread, also after the helper has gone (an
    // end during the start): it is taken on the main thread, by a helper
    // that is still there.
    auto completion = [self = QPointer<QuillmarkAgentAppDelegate>(this)](std::optional<QMError> error) {
        // The pointer is tested inside the posted call, on the main thread, because a test on the
        // answering thread could be out of date by the time the call runs. The error travels as a
        // copy.
        QMetaObject::invokeMethod(
            qApp,
            [self, error] {
                if (self)
                    self->dataModelPrepared(error);
            },
            Qt::QueuedConnection);
    };
    // The default preparation is told not to create a store; a missing one comes back as an error
    // and the helper still starts.
    if (m_options.prepareDataModel)
        m_options.prepareDataModel(completion);
    else
        QMXDataModel::prepareMacDataModelAndCreateIfNeeded(false, completion);
}

void QuillmarkAgentAppDelegate::dataModelPrepared(const std::optional<QMError>& error)
{
    if (error) {
        // This error ends the helper without an alert or a tray icon. Other errors are reported
        // and the start goes on without a store.
        if (error->is(QMCocoaErrorDomain, platform::NSPersistentStoreIncompatibleVersionHashError)) {
            // The store belongs to another version of the system: step aside quietly.
            // The normal way out, through the composition's end of the store work.
            if (m_options.exit)
                m_options.exit(0);
            else
                QCoreApplication::exit(0);
            return;
        }
        QMXLogError("Error creating data model: %@", error->description());
        if (m_options.presentError) {
            m_options.presentError(*error);
        } else {
            // Shown without waiting for it: the tray icon comes up meanwhile.
            const StoreErrorTexts texts = storeErrorTexts(*error);
            // Outlives this function because it is not modal, so it is made on the heap and
            // deletes itself on closing.
            auto* alert = new platform::Alert;
            alert->setMessageText(texts.message);
            alert->setInformativeText(texts.information);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setModal(false);
            alert->show();
        }
    }
    startApplication();
}

QuillmarkAgentAppDelegate::StoreErrorTexts QuillmarkAgentAppDelegate::storeErrorTexts(const QMError& error)
{
    // The helper never makes the store; before the application's first start
    // there is none, which is no fault of the user's.
    if (error.is(QMErrorDomain, QMXMissingStoreFileError)) {
        return { QMMainLocalizedString(QStringLiteral("Your journal is not set up yet"),
                     QStringLiteral("Alert of the helper when the application has not made its store yet")),
            QMMainLocalizedString(
                QStringLiteral("Open Quillmark once to set up your journal, then open the quick entry again."),
                QStringLiteral("Alert of the helper when the application has not made its store yet")) };
    }
    // Other errors speak for themselves, with no second text.
    return { error.localizedDescription(), QString() };
}

void QuillmarkAgentAppDelegate::startApplication()
{
    // A second call would replace the controller, with its icon and any unsaved text, so it does
    // nothing.
    if (m_statusController)
        return;
    QMXAStatusBarController::Options status = m_options.status;
    // A caller that supplies either function decides on its own where contexts come from, and this
    // search is not installed.
    if (!status.contextWhenMissing && !m_options.mainContext) {
        // Without a store at start, the next opening of the quick entry
        // looks again, without making one.
        status.contextWhenMissing = []() -> platform::ManagedObjectContext* {
            // Preparation is tried only while there is no shared model. If it fails, null is
            // returned and the next opening tries again.
            if (!QMXDataModel::sharedDataModel() && !QMXDataModel::prepDataModelWithCreateIfNeeded(false))
                return nullptr;
            const std::shared_ptr<QMXDataModel> dataModel = QMXDataModel::sharedDataModel();
            return dataModel ? &dataModel->mainContext() : nullptr;
        };
    }
    // The order is a context given in the options, then the caller's function, then the shared
    // model. It may stay null here; contextWhenMissing is then asked when the quick entry opens.
    if (!status.context) {
        if (m_options.mainContext) {
            status.context = m_options.mainContext();
        } else if (const std::shared_ptr<QMXDataModel> dataModel = QMXDataModel::sharedDataModel()) {
            status.context = &dataModel->mainContext();
        }
    }
    m_statusController = std::make_unique<QMXAStatusBarController>(m_reminderAlarm.get(), status);

    platform::DistributedNotificationCenter& center = platform::DistributedNotificationCenter::defaultCenter();
    // Both observers deliver on the main thread, which the tray controller and the alarm need.
    const platform::Executor main = platform::DispatchQueue::main().executor();
    // Taken before the observer is added, so the first notification has a state to be compared
    // with.
    m_remindersWereEnabled = m_options.schedule && m_options.schedule->remindersAreEnabled();
    m_remindersObserver = center.addObserver(QuillmarkRemindersDidChangeNotification, main,
        [this](const platform::DistributedNotification&) { remindersEnabledMayHaveChanged(); });
    m_shortcutObserver = center.addObserver(QuillmarkMenuBarEntryShortcutDidChangeNotification, main,
        [this](const platform::DistributedNotification&) { resetGlobalShortcut(); });

    if (m_remindersWereEnabled)
        m_reminderAlarm->start();
    if (m_options.installGlobalShortcut)
        resetGlobalShortcut();
    if (m_options.startAnalytics)
        QMStartEventTracking();
    // Called last, when the tray controller exists and the alarm and shortcut have been dealt
    // with.
    if (m_options.didStart)
        m_options.didStart();
}

void QuillmarkAgentAppDelegate::remindersEnabledMayHaveChanged()
{
    const bool enabled = m_options.schedule && m_options.schedule->remindersAreEnabled();
    // The notification only says that something may have changed. If reminders were on and still
    // are, the running alarm is left alone rather than reset.
    if (enabled == m_remindersWereEnabled)
        return;
    m_remindersWereEnabled = enabled;
    if (!enabled) {
        DLog("Reminders disabled");
        m_reminderAlarm->stop();
    } else {
        DLog("Reminders enabled");
        // The alarm is reset before it starts, in the same order as in the settings menu.
        m_reminderAlarm->reset();
        m_reminderAlarm->start();
    }
}

void QuillmarkAgentAppDelegate::resetGlobalShortcut()
{
    // Answers from the portal can come late. If the preference changes twice, the calls get
    // numbers 1 and 2, and the answer to 1 no longer matches and is dropped. Clearing the shortcut
    // raises the number too, so an old refusal cannot register it again.
    const int generation = ++m_shortcutGeneration;
    // Released before the portal is asked, so the old keys stop working at once and a shortcut
    // bound by the portal does not fire twice.
    m_globalShortcut.unregisterAll();
    const std::optional<AgentShortcut> shortcut
        = agentShortcutFromPreference(QMXPrefs::sharedPrefs().menuEntryGlobalShortcut());
    if (!shortcut) {
        m_portalShortcut.close();
        return; // cleared: no shortcut
    }
    // The portal comes first, and direct registration is the fallback when it does not bind. The
    // shortcut is captured by value because the local one is gone when a late answer arrives.
    m_portalShortcut.bind(*shortcut, [this, generation, shortcut = *shortcut](bool bound) {
        if (generation != m_shortcutGeneration || bound)
            return;
        if (!m_globalShortcut.registerShortcut(shortcut))
            QMXLogInfo("The quick-entry shortcut could not be registered.");
    });
}

void QuillmarkAgentAppDelegate::hitHotKey()
{
    if (!m_statusController)
        return;
    // The same shortcut opens and closes. Showing by itself would do nothing while the quick entry
    // is open.
    if (m_statusController->isShowingEntryPopover())
        m_statusController->hideEntryWindow();
    else
        m_statusController->showEntryPopoverInMode(0, nullptr);
}

void QuillmarkAgentAppDelegate::reminderAlarmFired(ReminderAlarm& alarm)
{
    const std::shared_ptr<QMReminder> reminder = alarm.lastFiredReminder();
    // If the quick entry is already open this changes nothing, so the user's typing is not
    // disturbed; the sound and the notification still come.
    if (m_statusController)
        m_statusController->showEntryPopoverInMode(1, reminder);
    if (m_options.playSound) {
        m_options.playSound();
    } else {
        // The sound is loaded at the first reminder and kept for later ones.
        if (!m_sound) {
            m_sound = std::make_unique<QSoundEffect>();
            m_sound->setSource(
                platform::Bundle::main().urlForResource(QStringLiteral("quillmark-reminder"), QStringLiteral("wav")));
        }
        m_sound->play();
    }
    // Older reminders are cleared first, so they do not pile up while the user is away. Without a
    // reminder object the new one has a title and an empty text.
    m_notifications.removeAllDeliveredNotifications();
    m_notifications.deliver(reminderNotificationTitle(), reminder ? reminder->message() : QString());
}

void QuillmarkAgentAppDelegate::notificationActivated(uint identifier)
{
    m_notifications.remove(identifier);
    // An open quick entry is brought to the front, which also gives it the focus a reminder did
    // not take. Otherwise the click goes on to the main application through its link.
    if (m_statusController && m_statusController->isShowingEntryPopover()) {
        if (QWidget* window = m_statusController->visibleQuickEntryWindow()) {
            window->raise();
            window->activateWindow();
        }
        return;
    }
    QDesktopServices::openUrl(QUrl(QStringLiteral("quillmark2://post")));
}
