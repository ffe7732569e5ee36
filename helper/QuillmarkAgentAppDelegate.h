#pragma once
// The panel helper's launch and its answers: the store opened without
// creating it (a store of another model version ends the helper quietly),
// then the tray icon with the quick entry, the reminder alarm while
// reminders are on, and the global shortcut. A fired reminder pops the
// quick entry up (without the focus), plays the reminder sound and posts a
// notification whose click brings the quick entry forward or, once it is
// closed, opens a new entry in the main application.
//
// Main thread only.

#include "AgentGlobalShortcut.h"
#include "AgentNotificationCenter.h"
#include "AgentPortalShortcut.h"
#include "QMXAStatusBarController.h"
#include "ReminderAlarm.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSoundEffect;

class QuillmarkAgentAppDelegate : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<AgentReminderSchedule> schedule;
        ReminderAlarm::Dependencies alarm;
        QMXAStatusBarController::Options status;
        // Preparing the store; the kit's (without creating it) by default.
        // The completion may run on any thread.
        std::function<void(std::function<void(std::optional<QMError>)>)> prepareDataModel;
        // The main context once the store is prepared; the shared data model's by default.
        std::function<platform::ManagedObjectContext*()> mainContext;
        std::function<void(int status)> exit;
        std::function<void(const QMError&)> presentError;
        std::function<void()> playSound;
        // Runs once the tray icon, the alarm and the shortcut are set up.
        std::function<void()> didStart;
        bool installGlobalShortcut = true;
        bool startAnalytics = true;
    };

    explicit QuillmarkAgentAppDelegate(Options options);

    // What the alert of a store that could not be prepared says: a missing
    // store (the application has not run yet) in words a person follows,
    // any other error by its description.
    struct StoreErrorTexts {
        QString message;
        QString information;
    };
    static StoreErrorTexts storeErrorTexts(const QMError& error);
    ~QuillmarkAgentAppDelegate() override;

    // Prepares the store, then starts (also after an error it only reports).
    void applicationDidFinishLaunching();
    void startApplication();
    bool isStarted() const { return m_statusController != nullptr; }

    ReminderAlarm& reminderAlarm() { return *m_reminderAlarm; }
    QMXAStatusBarController* statusController() const { return m_statusController.get(); }
    AgentNotificationCenter& notificationCenter() { return m_notifications; }
    AgentGlobalShortcut& globalShortcut() { return m_globalShortcut; }
    AgentPortalShortcut& portalShortcut() { return m_portalShortcut; }

    void reminderAlarmFired(ReminderAlarm& alarm);
    void notificationActivated(uint identifier);
    // The global shortcut, a second start with --toggle: hide when shown,
    // else show for writing.
    void hitHotKey();
    // Reads the stored shortcut again and binds it through the desktop
    // portal, or grabs it on X11 where the portal has no global shortcuts.
    void resetGlobalShortcut();
    // The switch may have changed in any process.
    void remindersEnabledMayHaveChanged();

    // The title of the reminder notification.
    static QString reminderNotificationTitle();

private:
    void dataModelPrepared(const std::optional<QMError>& error);

    Options m_options;
    std::unique_ptr<ReminderAlarm> m_reminderAlarm;
    std::unique_ptr<QMXAStatusBarController> m_statusController;
    AgentNotificationCenter m_notifications;
    AgentGlobalShortcut m_globalShortcut;
    AgentPortalShortcut m_portalShortcut;
    // Counts the resets, so a late answer of an earlier one is dropped.
    int m_shortcutGeneration = 0;
    std::unique_ptr<QSoundEffect> m_sound;
    bool m_remindersWereEnabled = false;
    platform::ObserverToken m_shortcutObserver;
    platform::ObserverToken m_remindersObserver;
};
