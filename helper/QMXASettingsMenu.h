#pragma once
// The helper's menu, opened from the tray icon's context menu and from the
// quick entry's options button: when the next reminder comes, reminders and
// automatic location on and off, the main application and its preferences,
// and quitting both programs. The first two titles follow the reminder
// state each time the menu shows.
//
// Main thread only.

#include <QMenu>
#include <QPointer>

#include <functional>

class QAction;
class ReminderAlarm;

class QMXASettingsMenuDelegate {
public:
    virtual ~QMXASettingsMenuDelegate() = default;
    // Automatic location was switched on.
    virtual void locationSettingsUpdated() = 0;
};

class QMXASettingsMenu : public QMenu {
    Q_OBJECT
public:
    enum Tag {
        NextReminderTag = 1,
        ToggleRemindersTag = 2,
        AddLocationTag = 3,
        OpenTag = 4,
        PreferencesTag = 5,
        QuitTag = 6
    };

    // The alarm is held weakly.
    explicit QMXASettingsMenu(ReminderAlarm* alarm, QWidget* parent = nullptr);

    void setMenuDelegate(QMXASettingsMenuDelegate* delegate) { m_menuDelegate = delegate; }
    ReminderAlarm* reminderAlarm() const { return m_reminderAlarm; }
    bool remindersEnabled() const;
    QAction* itemWithTag(int tag) const;
    // The title of an item for the current state ("" for an unknown tag).
    QString localizedMenuItemTemplateForTag(int tag) const;
    // Item titles for the current reminder state; run before the menu shows.
    void update();

    void clickedToggleReminders();
    void clickedAddLocation();
    void clickedOpenQuillmark();
    void clickedShowPreferences();
    void clickedQuitMenuApp();

    // How the main application is asked to quit and how the helper quits;
    // by default through the main application's single-instance channel and
    // the event loop.
    static void setQuitHandlers(std::function<void()> quitMainApplication, std::function<void()> quitHelper);

private:
    QAction* addItem(int tag, void (QMXASettingsMenu::*action)());

    QPointer<ReminderAlarm> m_reminderAlarm;
    QMXASettingsMenuDelegate* m_menuDelegate = nullptr;
};
