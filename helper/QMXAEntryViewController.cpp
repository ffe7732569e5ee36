// The helper's quick entry controller: the kit's screen with close, pop-out and options buttons,
// reminder controls, and entries written to the shared store.
#include "QMXAEntryViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Text/QMStringAnalysis.h"

#include "platform/ui/Alert.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

// The kit's controller is made in viewDidLoad(), not here. showInMode() and the click handlers use
// it without a check, so the view must be loaded before they run.
QMXAEntryViewController::QMXAEntryViewController(platform::ManagedObjectContext* context, QObject* parent)
    : platform::ViewController(parent)
    , m_context(context)
{
}

// The kit's controller is a member and outlives this body, so it is detached first and cannot call
// a delegate that is half destroyed. It is null when the view was never loaded.
QMXAEntryViewController::~QMXAEntryViewController()
{
    if (m_quickEntryController)
        m_quickEntryController->setDelegate(nullptr);
}

QWidget* QMXAEntryViewController::loadView()
{
    return new QMXAEntryRootView;
}

// The unchecked cast holds because loadView() makes exactly this type; change the two together.
QMXAEntryRootView* QMXAEntryViewController::rootView()
{
    return static_cast<QMXAEntryRootView*>(view());
}

void QMXAEntryViewController::viewDidLoad()
{
    QMXAEntryRootView* root = rootView();
    m_quickEntryController = std::make_unique<QMXQuickEntryViewController>();
    m_quickEntryController->setContext(m_context);
    m_quickEntryController->setDelegate(this);
    // Without a context there is no default journal to look up, and the controller starts with
    // none set from here.
    if (m_context)
        m_quickEntryController->setJournal(QMJournal::defaultJournalInContext(*m_context));
    QMXQuickEntryView* entryView = m_quickEntryController->quickEntryView();
    // A fixed text area keeps the popover's size steady while typing.
    entryView->setTextViewHeightBounds(150, 150);
    root->setQuickEntryView(entryView);
    // No attachments and an empty string start a blank entry; the close button and the discard
    // answer reset to the same state.
    m_quickEntryController->setupForNewEntryWithAttachments(std::nullopt, QString());
    m_shouldWaitToClosePopover = false;

    connect(root->closeButton(), &QToolButton::clicked, this, &QMXAEntryViewController::clickedCloseButton);
    connect(root->popoutButton(), &QToolButton::clicked, this, &QMXAEntryViewController::clickedPopOutButton);
    connect(root->moreButton(), &QToolButton::clicked, this, &QMXAEntryViewController::clickedMoreButton);
    connect(root->snoozeButton(), &QPushButton::clicked, this, &QMXAEntryViewController::clickedSnoozeReminderButton);
    // Escape, which the text takes first, closes the quick entry; the typed
    // entry stays for the next showing.
    registerAction(QStringLiteral("cancelOperation:"), [this](const platform::ActionSender&) { closeWindow(); });
}

bool QMXAEntryViewController::showsReminderControls()
{
    return rootView()->showsReminderControls();
}

void QMXAEntryViewController::setShowsReminderControls(bool shows)
{
    rootView()->setShowsReminderControls(shows);
}

// Places and dresses the window, then puts the focus in the text. A view that is its own window
// has nothing around it to adjust, so it returns early, before the focus step too.
void QMXAEntryViewController::viewDidAppear()
{
    QWidget* window = view()->window();
    if (window == view())
        return;
    // The m_screen hook wins over the primary screen. With neither, the rectangle is invalid and
    // the popover stays where it is, without its triangle.
    const QRect screen = m_screen
        ? m_screen()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    auto* entryWindow = qobject_cast<AgentEntryWindow*>(window);
    // The cast gives null for any other kind of window, which is then treated as not a popover.
    const bool popover = entryWindow && entryWindow->style() == AgentEntryWindow::Style::Popover;
    rootView()->headerView()->setShowsStrip(popover);
    if (popover && screen.isValid()) {
        const AgentPopoverPlacement placement = agentPlacePopover(window->frameGeometry(), screen);
        rootView()->setShowTriangle(placement.showTriangle);
        // The window is moved only when the triangle is dropped; with the triangle shown, it keeps
        // the position it was opened at.
        if (!placement.showTriangle)
            window->move(placement.origin);
    } else {
        rootView()->setShowTriangle(false);
    }
    if (QWidget* text = m_quickEntryController->initialFirstResponder())
        text->setFocus(Qt::OtherFocusReason);
}

// The reminder may be null in either mode: the message and template are then empty and the journal
// and tags stay as they are. Only the template gives way to an entry already begun. With "Hello"
// typed and a reminder that has a template and the tag "work", the text stays, the template is
// skipped, and "work" is still added.
void QMXAEntryViewController::showInMode(int mode, const std::shared_ptr<QMReminder>& reminder)
{
    QMXAEntryRootView* root = rootView();
    if (mode == ReminderMode) {
        setShowsReminderControls(true);
        root->reminderMessageTF()->setText(reminder ? reminder->message() : QString());
    } else {
        setShowsReminderControls(false);
    }
    QMXQuickEntryViewController& quickEntry = *m_quickEntryController;
    // An entry that already holds text or tags is never replaced.
    if (quickEntry.selectedTagNames().isEmpty() && quickEntry.currentEntryText().isEmpty())
        quickEntry.setupForNewEntryWithTemplate(reminder ? reminder->templateIdentifier() : QString());
    // Applies to a kept entry as well, so a half-written one moves to the reminder's journal.
    if (reminder && !reminder->journalURI().isEmpty() && m_context)
        quickEntry.setJournal(reminder->journalInContext(*m_context));
    // Comes after the template step, whose test for selected tags would otherwise see the
    // reminder's own tags and skip the template.
    if (reminder && reminder->tagNames() && !reminder->tagNames()->isEmpty())
        quickEntry.addToSelectedTagNames(*reminder->tagNames());
}

void QMXAEntryViewController::userRequestsToCreateEntryForController(QMXQuickEntryViewController& controller)
{
    // On failure the kit has shown the error; the window stays.
    if (controller.saveAndPrepareForNewEntry())
        closeWindow();
}

// The first typed text puts the reminder controls away. Deleting the text does not bring them
// back; showInMode() does.
void QMXAEntryViewController::textDidChange()
{
    if (showsReminderControls() && !m_quickEntryController->currentEntryText().isEmpty())
        setShowsReminderControls(false);
}

// A view that is its own window is left open. The entry's text is not touched here; callers that
// want it gone reset it themselves.
void QMXAEntryViewController::closeWindow()
{
    QWidget* window = view()->window();
    if (window != view())
        window->close();
}

// Unlike Escape, this button gives up the entry. With at least one word it asks first; with a
// count of 0 it closes at once and starts a blank entry, so leftover tags do not turn up at the
// next showing.
void QMXAEntryViewController::clickedCloseButton()
{
    if (qm_wordCount(m_quickEntryController->currentEntryText()) > 0) {
        askToDiscard();
        return;
    }
    m_shouldWaitToClosePopover = false;
    closeWindow();
    m_quickEntryController->setupForNewEntryWithAttachments(std::nullopt, QString());
}

// m_shouldWaitToClosePopover is true while the question is open and goes back to false on either
// answer. Cancelling keeps both the window and the entry.
void QMXAEntryViewController::askToDiscard()
{
    m_shouldWaitToClosePopover = true;
    // The answer comes later, when this controller may already be gone; the guarded pointer then
    // makes it do nothing.
    QPointer<QMXAEntryViewController> self(this);
    auto answer = [self](bool trash) {
        if (!self)
            return;
        self->m_shouldWaitToClosePopover = false;
        if (!trash)
            return;
        self->closeWindow();
        self->m_quickEntryController->setupForNewEntryWithAttachments(std::nullopt, QString());
    };
    // A question set from outside gets the same callback and replaces the alert entirely.
    if (m_discardQuestion) {
        m_discardQuestion(answer);
        return;
    }
    auto* alert = new platform::Alert;
    alert->setMessageText(QMMainLocalizedString(
        QStringLiteral("Move to Trash"), QStringLiteral("Text in a confirmation dialog when trashing an entry.")));
    alert->setInformativeText(
        QMMainLocalizedString(QStringLiteral("You can recover entries from Trash, or delete them permanently."),
            QStringLiteral("Alert message informing the user that trashing an entry can be reverted from Trash")));
    alert->addButton(QMMainLocalizedString(
        QStringLiteral("Trash"), QStringLiteral("Text on a button for deleting journal entries")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    // The first button's code means Trash because that button was added first; swapping the two
    // addButton() calls would make Cancel discard the entry. The alert is still running its own
    // callback here, so it is deleted later rather than at once.
    alert->beginSheetModal(view()->window(), [alert, answer](platform::ModalResponse response) {
        answer(response == platform::AlertFirstButtonReturn);
        alert->deleteLater();
    });
}

void QMXAEntryViewController::clickedPopOutButton()
{
    m_quickEntryController->openEntry();
}

// A new menu is made for each click with the alarm set at that time, and it deletes itself on
// closing. A presenter set from outside takes over the showing, and the popup below is skipped.
void QMXAEntryViewController::clickedMoreButton()
{
    auto* menu = new QMXASettingsMenu(m_reminderAlarm, rootView());
    menu->setMenuDelegate(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QToolButton* button = rootView()->moreButton();
    if (m_menuPresenter) {
        m_menuPresenter(*menu, button);
        return;
    }
    // Just below the button: QRect::bottomLeft() is its last row, one pixel up.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Without an alarm the button only closes the window. A typed entry is kept, as closeWindow() does
// not reset it.
void QMXAEntryViewController::clickedSnoozeReminderButton()
{
    if (m_reminderAlarm)
        m_reminderAlarm->snoozeForTimeInterval(kSnoozeSeconds);
    closeWindow();
}

// With the preference off, nothing is updated and a location the entry already has is not removed.
void QMXAEntryViewController::handleLocationSettingsUpdated()
{
    if (QMXPrefs::sharedPrefs().addLocationAutomatically())
        m_quickEntryController->updateCurrentLocation();
}
