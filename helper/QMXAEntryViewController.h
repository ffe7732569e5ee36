#pragma once
// The helper's quick entry: the kit's quick-entry screen with a close
// button (asking before a typed entry is thrown away), a pop-out button
// that continues in the main application, an options button with the
// settings menu and, for a reminder, its message and a snooze button. It
// writes entries straight into the shared store. One controller lives as
// long as the process, so unsaved text survives closing.
//
// Main thread only.

#include "AgentEntryViews.h"
#include "QMXASettingsMenu.h"

#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMReminder;
#include "ReminderAlarm.h"

class QMXAEntryViewController : public platform::ViewController,
                                public QMXQuickEntryViewControllerDelegate,
                                public QMXASettingsMenuDelegate {
    Q_OBJECT
public:
    enum Mode { NormalMode = 0, ReminderMode = 1 };
    static constexpr double kSnoozeSeconds = 1200;

    // `context`: the shared data model's main context (none when the store
    // could not be prepared: saving then fails inside the kit).
    explicit QMXAEntryViewController(platform::ManagedObjectContext* context, QObject* parent = nullptr);
    ~QMXAEntryViewController() override;

    QMXAEntryRootView* rootView();
    // Loads the view first: the kit's controller is made with it.
    QMXQuickEntryViewController* quickEntryController()
    {
        view();
        return m_quickEntryController.get();
    }
    ReminderAlarm* reminderAlarm() const { return m_reminderAlarm; }
    void setReminderAlarm(ReminderAlarm* alarm) { m_reminderAlarm = alarm; }
    bool shouldWaitToClosePopover() const { return m_shouldWaitToClosePopover; }
    bool showsReminderControls();
    void setShowsReminderControls(bool shows);

    void showInMode(int mode, const std::shared_ptr<QMReminder>& reminder);
    // After the view is shown in its window: the arrow, or the window moved
    // back onto the screen; the focus to the text.
    void viewDidAppear() override;

    void clickedCloseButton();
    void clickedPopOutButton();
    void clickedMoreButton();
    void clickedSnoozeReminderButton();
    void handleLocationSettingsUpdated();

    // How the discard question is asked; `answer` gets true for "Trash".
    // By default a sheet on the window.
    using DiscardQuestion = std::function<void(std::function<void(bool trash)> answer)>;
    void setDiscardQuestion(DiscardQuestion question) { m_discardQuestion = std::move(question); }
    // How the settings menu is shown; by default it pops up under the button.
    void setMenuPresenter(std::function<void(QMXASettingsMenu&, QWidget* button)> presenter)
    {
        m_menuPresenter = std::move(presenter);
    }
    // The screen the popover must fit in; the primary screen's by default.
    void setScreenGeometry(std::function<QRect()> screen) { m_screen = std::move(screen); }

    // QMXQuickEntryViewControllerDelegate
    void userRequestsToCreateEntryForController(QMXQuickEntryViewController& controller) override;
    void textDidChange() override;
    // QMXASettingsMenuDelegate
    void locationSettingsUpdated() override { handleLocationSettingsUpdated(); }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void closeWindow();
    void askToDiscard();

    platform::ManagedObjectContext* m_context;
    std::unique_ptr<QMXQuickEntryViewController> m_quickEntryController;
    QPointer<ReminderAlarm> m_reminderAlarm;
    bool m_shouldWaitToClosePopover = false;
    DiscardQuestion m_discardQuestion;
    std::function<void(QMXASettingsMenu&, QWidget*)> m_menuPresenter;
    std::function<QRect()> m_screen;
};
