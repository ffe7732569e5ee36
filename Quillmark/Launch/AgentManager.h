#pragma once
// Keeps the panel helper in line with the startAgentAtLogin preference:
// a login item and running while it is on, neither while it is off (and
// then the writing reminders are switched off, as only the helper fires
// them). At the launch of a new version a running helper is restarted so
// the helper of this version runs. A helper that cannot be started (not
// installed beside the application) is not recorded as on: the preference
// goes off, so neither Preferences nor the next login speak of a helper
// that does not run, and the user is told.
//
// A change of the preference is announced to the session with the
// distributed notification below; the application's manager refreshes the
// helper's state on it (a change made here refreshes twice, to the same
// state).
//
// Main thread only.

#include "QMXKit/LoginItem/LoginItem.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QString>

#include <functional>
#include <memory>

class QMXPrefs;
class QM_PFBlockObserver;

inline const QString QuillmarkAgentManagerValuesDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkAgentManagerValuesDidChangeNotification");

class AgentManager {
public:
    struct Environment {
        std::function<LoginItem()> makeLoginItem;
        std::function<void()> disableReminders;
        std::function<void()> postValuesDidChange;
        // Tells the user that the helper could not be started.
        std::function<void()> reportHelperNotStarted;
    };

    // The process's manager, made on first use over the shared preferences.
    static AgentManager& sharedManager();
    static Environment applicationEnvironment();

    AgentManager(QMXPrefs& prefs, Environment environment);
    ~AgentManager();
    AgentManager(const AgentManager&) = delete;
    AgentManager& operator=(const AgentManager&) = delete;

    void refreshAgentStatus();
    void restartAgentIfRunning();
    void disableReminders();
    // Posts the distributed notification.
    static void notifyValuesDidChangeToSession();
    void notifyValuesDidChange();
    void agentSettingsDidChange();

private:
    QMXPrefs& m_prefs;
    Environment m_environment;
    std::shared_ptr<QM_PFBlockObserver> m_startAgentAtLoginObserver;
    platform::ObserverToken m_valuesDidChangeObserver;
    std::shared_ptr<bool> m_alive;
};
