#pragma once
// The helper's tray icon and the showing of its quick entry. A click on
// the icon shows or hides the quick entry in a popover beside the icon; a
// right-click opens the settings menu (and hides a shown quick entry); a
// click with Ctrl, Shift and Alt held shows it for the first enabled
// reminder. Without a tray (or when the icon's place is unknown) the quick
// entry opens in a small window near the top-right corner of the screen.
// A reminder shows it without taking the focus, and paints the icon red.
// Hiding it gives the focus back to the program used before, where the
// window system lets a program do so (X11).
//
// Main thread only.

#include "AgentPreviousWindow.h"
#include "QMXAEntryViewController.h"
#include "QMXASettingsMenu.h"
#include "ReminderAlarm.h"

#include "QMXKit/Foundation/QMXUsageSession.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AgentTrayHost;
class QSystemTrayIcon;

class QMXAStatusBarController : public QObject, public QMXASettingsMenuDelegate {
    Q_OBJECT
public:
    struct Options {
        // Whether a tray icon is made; by default when the session has a
        // tray, or else once a panel's tray host turns up on the session bus.
        std::optional<bool> useTray;
        // The store context of the quick entry (none: saving fails in the kit).
        platform::ManagedObjectContext* context = nullptr;
        // Asked for the context each time the quick entry opens while there
        // is none (the application may have made the store since); null
        // while there is still none.
        std::function<platform::ManagedObjectContext*()> contextWhenMissing;
        // The screen the quick entry is placed on; the primary screen by default.
        std::function<QRect()> screenGeometry;
    };

    QMXAStatusBarController(ReminderAlarm* alarm, Options options);
    ~QMXAStatusBarController() override;

    // Does nothing while the quick entry shows.
    void showEntryPopoverInMode(int mode, const std::shared_ptr<QMReminder>& reminder);
    // Does nothing unless it shows.
    void hideEntryWindow();
    void toggleEntryWindow();
    // A left click on the icon with these modifiers.
    void statusItemClicked(Qt::KeyboardModifiers modifiers);

    QMXAEntryViewController* entryViewController();
    bool isShowingEntryPopover() const { return m_isShowingEntryPopover; }
    bool isShowingContextualMenu() const { return m_isShowingContextualMenu; }
    bool isHighlighted() const { return m_isHighlighted; }
    int currentMode() const { return m_currentMode; }
    // The window the quick entry shows in; none when hidden.
    QWidget* visibleQuickEntryWindow() const;
    // True when the icon is in a tray whose place on the screen is known.
    bool isStatusBarVisible() const;
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    QMXASettingsMenu* settingsMenu() const { return m_settingsMenu.get(); }
    // What tells of a tray host that comes later; none once the icon is made
    // or when the options decided.
    AgentTrayHost* trayHost() const { return m_trayHost.get(); }
    // The other program's window the focus goes back to on hiding.
    const AgentPreviousWindow& previousWindow() const { return m_previousWindow; }
    // The icon now shown: red while a reminder shows.
    const QIcon& currentIcon() const { return m_currentIcon; }

    // QMXASettingsMenuDelegate
    void locationSettingsUpdated() override;

private:
    void prepareStatusItem();
    void makeStatusItem();
    void updateButtonWithCorrectImage();
    void menuWillOpen();
    void menuDidClose();
    QWidget* present(QMXAEntryViewController* controller);
    QRect screenGeometry() const;

    QIcon m_image;
    QIcon m_reminderImage;
    QIcon m_currentIcon;
    bool m_isHighlighted = false;
    bool m_isShowingEntryPopover = false;
    bool m_isShowingContextualMenu = false;
    int m_currentMode = 0;
    QPointer<ReminderAlarm> m_reminderAlarm;
    Options m_options;
    AgentPreviousWindow m_previousWindow;
    std::unique_ptr<AgentTrayHost> m_trayHost;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMXASettingsMenu> m_settingsMenu;
    std::unique_ptr<QMXAEntryViewController> m_cachedEntryViewController;
    QPointer<AgentEntryWindow> m_window;
    // A session lasts while the entry window shows.
    QMXUsageSession m_usageSession { QMSessionType::macMenuBar };
};

// The tray icons, drawn: a quill in black (a template the desktop may
// recolour) or in red for a reminder.
QIcon agentStatusIcon(bool reminder);
