// The entry reading and editing pane: the editor under a date bar and Edit button, following the
// selection.
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"

#include "Quillmark/EntryDisplay/QMXEntryCommentsButton.h"
#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"
#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"
#include "Quillmark/EntryDisplay/QMXWindowMediaImport.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"
#include "QMXKit/Popovers/QMXEntryDateModel.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMToolbarMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The entry's date and time as the window's toolbar writes them, so one
// entry reads the same in both places.
QString qmEntryDateText(QMEntry* entry, const QColor& color)
{
    // An entry without a valid creation date gives an empty text, so the formatter is never asked
    // to write an invalid date.
    if (!entry->creationDate().isValid())
        return QString();
    return QMToolbarMetadataFormatter().singleEntryString(*entry, color).string();
}

// The editor asks its host whether the entry takes a new attachment's date
// and place; the pane answers through its window.
class PanePhotoInfo : public QMXEntryEditViewUsePhotoInfoProtocol {
public:
    // The pane is held weakly, so a question that comes after the pane is gone is dropped.
    explicit PanePhotoInfo(QMXEntryDisplayViewController* pane)
        : m_pane(pane)
    {
    }
    void askUserToUseInfoFromMedia(QMAttachment* attachment) override
    {
        if (m_pane)
            m_pane->askUserToUseInfoFromMedia(attachment);
    }

private:
    QPointer<QMXEntryDisplayViewController> m_pane;
};

// Panes that left editing because another pane began editing their entry, and whose written
// text has not yet reached the other panes' editors (it travels on the main queue).
int& handOversUnderWay()
{
    // One count shared by the panes of the process. It is a plain int without a lock, so it may be
    // touched on the main thread only. It is above zero just between a pane's forced end of
    // editing and the main-queue block that takes the count back.
    static int count = 0;
    return count;
}

} // namespace

// The actions are registered before any view exists. m_metadataController is made in loadView, so
// the handlers that need it test it first, and their validators keep the commands disabled until
// then.
QMXEntryDisplayViewController::QMXEntryDisplayViewController(QObject* parent)
    : platform::ViewController(parent)
{
    // The pane hears its own posts here too; editorBecameActiveElsewhere sorts them out by the
    // sender.
    m_activeEditorObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMXEditorDidBecomeActiveNotification, nullptr, {},
            [this](const platform::Notification& notification) { editorBecameActiveElsewhere(notification); });
    registerAction(
        QMXResponderActions::toggleEditingEntry, [this](const platform::ActionSender&) { toggleDisplayMode(); },
        [this](QAction* item) {
            // Validation doubles as the moment to retitle the item, so its text follows the
            // display mode without a separate update.
            titleEditingItem(item);
            return !isTrashSelected();
        });
    registerAction(QStringLiteral("commandEnter:"), [this](const platform::ActionSender&) { toggleDisplayMode(); });
    registerAction(QStringLiteral("moveToNextEntry:"), [this](const platform::ActionSender&) { moveToNextEntry(); });
    registerAction(
        QStringLiteral("moveToPreviousEntry:"), [this](const platform::ActionSender&) { moveToPreviousEntry(); });
    registerAction(
        QStringLiteral("handleShowVersions:"),
        [this](const platform::ActionSender& sender) { showVersionsPopover(qobject_cast<QWidget*>(sender.object())); },
        [this](QAction*) { return canShowVersions(); });
    registerAction(QStringLiteral("scrollToAttachment:"), [this](const platform::ActionSender& sender) {
        // The sender hands out a pointer to the value it carries, here itself a pointer, hence the
        // second dereference. A sender that carries no attachment becomes nullptr, which
        // scrollToAttachment ignores.
        const auto* attachment = sender.value<QMAttachment*>();
        scrollToAttachment(attachment ? *attachment : nullptr);
    });
    // What the editor's command strip sends up the chain: the details bar
    // under the entry does each.
    const auto notInTrash = [this](QAction*) { return m_metadataController && !isTrashSelected(); };
    // Date and photo commands ask only for the details bar, so unlike tags and location they are
    // not disabled by this check while Trash is selected.
    const auto withDetails = [this](QAction*) { return m_metadataController != nullptr; };
    registerAction(
        QStringLiteral("showTagEditor:"),
        [this](const platform::ActionSender& sender) {
            if (m_metadataController)
                m_metadataController->addTag(qobject_cast<QWidget*>(sender.object()));
        },
        notInTrash);
    registerAction(
        QStringLiteral("showLocationEditor:"),
        [this](const platform::ActionSender& sender) {
            if (m_metadataController)
                m_metadataController->showLocationEditor(sender.object());
        },
        notInTrash);
    registerAction(
        QStringLiteral("showDateEditor:"),
        [this](const platform::ActionSender&) {
            if (m_metadataController)
                m_metadataController->editDate();
        },
        withDetails);
    registerAction(
        QStringLiteral("showPhotoPicker:"),
        [this](const platform::ActionSender&) {
            if (m_metadataController)
                m_metadataController->addPhotoOrVideo();
        },
        withDetails);
}

// Both registrations hold callbacks with a plain pointer to this pane, so they are taken back
// before the members go. Passing nullptr as the results controller is what removes the selection
// observer.
QMXEntryDisplayViewController::~QMXEntryDisplayViewController()
{
    m_activeEditorObserver.reset();
    setResultsController(nullptr);
}

QMXEntryDisplayViewController* QMXEntryDisplayViewController::createFromStoryboard()
{
    auto* controller = new QMXEntryDisplayViewController();
    // Asking for the view builds it, so the pane handed back already has its editor and details
    // bar.
    controller->view();
    return controller;
}

// Builds the widgets and wires what they report, but shows nothing of the entry yet; viewDidLoad
// fills them in. Many methods use m_editController without a test, which holds only once this has
// run.
QWidget* QMXEntryDisplayViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SingleEntryView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("EntryDisplayBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 12, 8);
    m_dateField = new QMXElidingLabel(bar);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    QFont dateFont = m_dateField->font();
    dateFont.setBold(true);
    m_dateField->setFont(dateFont);
    m_editButton = new QPushButton(bar);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    // Focus by Tab only: a click on the button does not take the keyboard focus out of the text.
    m_editButton->setFocusPolicy(Qt::TabFocus);
    m_recordButton = new QMXEntryRecordButton(bar);
    // The editor's copy of the text goes into the entry before the video is
    // appended to it, and comes back from it after, so its next save keeps
    // the video.
    QPointer<QMXEntryDisplayViewController> self(this);
    m_recordButton->videoWillBeAdded = [self](QMEntry* entry) {
        // The entry is compared because the callback names the entry the video is for, and the
        // editor may by then hold another one, whose text must not be written on this occasion.
        if (self && self->m_displayMode == QMXEntryDisplayModeEditing && self->m_editController->entry() == entry)
            self->m_editController->updateEntryTextFromEditor(true);
    };
    // A recording goes into the text as soon as it exists, so the editor's
    // next save keeps it.
    m_recordButton->audioWasCreated = [self](QMAudio* audio) {
        if (self)
            self->insertAudioMoment(audio);
    };
    m_recordButton->videoWasAdded = [self](QMEntry* entry) {
        if (!self || self->m_editController->entry() != entry)
            return;
        QMXEntryEditorView* editor = self->m_editController->editorView();
        // Read before setEntry loads the text again, since that can move the caret. The range is
        // put back only if it still fits: location 12 with length 3 needs a text of at least 15
        // characters.
        const platform::TextRange caret = editor ? editor->selectedRange() : platform::TextRange(0, 0);
        // Setting the same entry again is what makes the editor take the body with the new video.
        self->m_editController->setEntry(entry);
        // The video goes below the text: the caret stays where it was.
        if (editor && caret.location >= 0 && caret.location + caret.length <= editor->textStorage().length())
            editor->setSelectedRange(caret);
    };
    m_commentsButton = new QMXEntryCommentsButton(bar);
    // The stretch of 1 gives the date the width the buttons leave, and the label shortens its text
    // when that is too little.
    barLayout->addWidget(m_dateField, 1);
    barLayout->addWidget(m_commentsButton);
    barLayout->addWidget(m_recordButton);
    barLayout->addWidget(m_editButton);
    layout->addWidget(bar);

    auto* rule = new QFrame(view);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    layout->addWidget(rule);

    m_editController = QMXEntryEditViewController::createFromStoryboard();
    m_editController->setParent(this);
    // The editor gets a plain pointer to this object, so the pane keeps it in a member; a local
    // one would be gone when loadView returns.
    m_usePhotoInfo = std::make_unique<PanePhotoInfo>(this);
    m_editController->setUsePhotoInfoDelegate(m_usePhotoInfo.get());
    // The editor alone stretches, so the bars above and below keep their own height.
    layout->addWidget(m_editController->view(), 1);

    auto* footRule = new QFrame(view);
    footRule->setFrameShape(QFrame::HLine);
    footRule->setFrameShadow(QFrame::Plain);
    footRule->setForegroundRole(QPalette::Mid);
    layout->addWidget(footRule);
    m_metadataController = new QMXEntryMetadataDetailViewController(this);
    m_metadataController->setDelegate(this);
    layout->addWidget(m_metadataController->view());
    return view;
}

// Catches up with what was set before the view existed: setEntry and setDisplayMode leave the
// widgets alone until the view is loaded, so entry, mode and results controller are passed on
// here.
void QMXEntryDisplayViewController::viewDidLoad()
{
    connect(m_editButton, &QPushButton::clicked, this, [this] { toggleDisplayMode(); });
    m_editController->setEntry(m_entry);
    requestMediaOfEntry();
    m_editController->setReadOnly(m_displayMode == QMXEntryDisplayModeReading);
    m_metadataController->setResultController(m_resultsController);
    m_metadataController->setEntry(m_entry);
    m_metadataController->view()->setVisible(m_entry != nullptr);
    m_commentsButton->setEntry(m_entry);
    m_metadataController->updateEditorActionsEnabled(m_displayMode == QMXEntryDisplayModeEditing);
    updateDateField();
    updateEditButton();
    // The view has no window of its own choosing yet. Its Show and ParentChange events tell
    // eventFilter which window to watch for activation.
    view()->installEventFilter(this);
}

// ---- Following the selection ----

void QMXEntryDisplayViewController::setResultsController(
    const std::shared_ptr<QMFilteredEntriesResultsController>& controller)
{
    // The same controller again changes nothing; going on would run selectionDidChange and end an
    // edit in progress.
    if (controller == m_resultsController)
        return;
    // The observer must leave the manager that issued it, so this comes before both members are
    // cleared. The manager is shared and may live on, and its callback points at this pane.
    if (m_selectionManager && m_selectionObserver)
        m_selectionManager->removeSelectionChangeObserver(m_selectionObserver);
    m_selectionObserver.reset();
    m_selectionManager.reset();
    m_resultsController = controller;
    if (m_metadataController)
        m_metadataController->setResultController(controller);
    // Without a controller the pane stops following a selection but keeps the entry it shows.
    if (!controller)
        return;
    m_selectionManager = QMFilteredEntriesSelection::selectionForFilter(*controller);
    if (!m_selectionManager)
        return;
    m_selectionObserver = m_selectionManager->observeSelectionChange([this] { selectionDidChange(); });
    // Takes over the selection as it stands now, without waiting for the next change.
    selectionDidChange();
}

void QMXEntryDisplayViewController::selectionDidChange()
{
    // Editing ends while m_entry is still the old entry, so the written text goes into the entry
    // it belongs to. With the two steps swapped, the editor would already hold the new one.
    setDisplayMode(QMXEntryDisplayModeReading);
    const QSet<QMEntry*> selected = m_selectionManager ? m_selectionManager->selected() : QSet<QMEntry*>();
    // Just a single selected entry is shown. With none selected, or with three, the pane becomes
    // empty.
    setEntry(selected.size() == 1 ? *selected.begin() : nullptr);
}

// Has no early return for the same entry, because forceRefreshOfEntry and the versions popover use
// it to load an entry again. It does not touch the display mode, so selectionDidChange and
// showVersionsPopover switch to reading before they change the entry.
void QMXEntryDisplayViewController::setEntry(QMEntry* entry)
{
    m_entry = entry;
    // The old model's callback holds the old entry, so the model goes before another is made; with
    // no entry there is none, and the date field is cleared.
    m_entryDateModel.reset();
    if (entry) {
        // The toolbar's words, so one entry reads the same in both places.
        const QPointer<QMXEntryDisplayViewController> self(this);
        // The callback ignores the date it is given: the text is formatted from the entry's own
        // creation date.
        m_entryDateModel = std::make_unique<QMXEntryDateModel>(
            [self, entry](const QDateTime&) {
                // The colour is looked up at each call, so a text made after a palette change uses
                // the new colour. Before the view is loaded there is no label, and a default
                // QColor is passed.
                const QColor color
                    = self && self->m_dateField ? self->m_dateField->palette().color(QPalette::WindowText) : QColor();
                return qmEntryDateText(entry, color);
            },
            entry);
        connect(m_entryDateModel.get(), &QMXEntryDateModel::dateStringChanged, this, [this] { updateDateField(); });
    }
    if (isViewLoaded()) {
        m_editController->setEntry(entry);
        requestMediaOfEntry();
        m_metadataController->setEntry(entry);
        m_metadataController->view()->setVisible(entry != nullptr);
        m_commentsButton->setEntry(entry);
        updateDateField();
        updateEditButton();
    }
}

// The files of the shown entry's media that are not on this device are
// fetched at once; the editor shows the download's progress on them (none
// without a running sync, so no download of the entry before stays shown).
void QMXEntryDisplayViewController::requestMediaOfEntry()
{
    if (!m_entry)
        return;
    const std::shared_ptr<QMNSProgress> progress
        = QMXPhotoDownloadPromptManager::requestMedia(QMMediaDownloadRequest::userRequestForEntry(m_entry));
    if (QMXEntryEditorView* editor = m_editController->editorView())
        editor->setMediaDownloadProgress(progress);
}

// ---- Reading and editing ----

void QMXEntryDisplayViewController::setDisplayMode(QMXEntryDisplayMode mode)
{
    // The checks for editing come before any state changes, so a refused request starts no clock
    // and sends no signal.
    if (mode == QMXEntryDisplayModeEditing) {
        if (!m_entry)
            return;
        // A refusal turns the request into one for reading instead of returning. A pane that was
        // editing thus leaves that mode properly, and the controls below are set to match.
        if (QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, isViewLoaded() ? view()->window() : nullptr))
            mode = QMXEntryDisplayModeReading;
    }
    // Runs only on the way into editing; a repeated request while already editing asks no other
    // pane for anything.
    if (mode == QMXEntryDisplayModeEditing && m_displayMode != QMXEntryDisplayModeEditing) {
        // Another pane editing this entry hands its text over first (a click on Edit in a window
        // not yet active can be handled before the window's activation). Its write reaches
        // this pane's editor on the main queue, so editing begins after it: begun before, the
        // write would read as a change from elsewhere and end the editing the click began.
        windowBecameActive();
        // The other pane raises the count while the post above is being delivered, so it can be
        // read right away. Example: pane A edits, Edit is clicked in pane B. A ends editing,
        // queues its text and then the decrement, and the count is 1. B queues its retry behind
        // them; when that runs the count is 0 and editing begins.
        if (handOversUnderWay() > 0) {
            QPointer<QMXEntryDisplayViewController> weakSelf(this);
            // The retry applies to the entry that was clicked. If the pane shows another by then,
            // the request lapses.
            platform::DispatchQueue::main().async([weakSelf, entry = m_entry] {
                if (weakSelf && weakSelf->m_entry == entry)
                    weakSelf->setDisplayMode(QMXEntryDisplayModeEditing);
            });
            return;
        }
    }
    // Kept before m_displayMode is overwritten, because the steps below compare the old mode with
    // the new one.
    const bool wasEditing = m_displayMode == QMXEntryDisplayModeEditing;
    m_displayMode = mode;
    // Started only on a real change into editing, so a repeated request does not shorten the
    // measured time. The time is reported in whole seconds: 61,900 ms count as 61.
    if (mode == QMXEntryDisplayModeEditing && !wasEditing)
        m_editingClock.start();
    // m_displayMode already says reading when the text is written, so whatever the write sets off
    // finds the pane out of editing.
    if (mode == QMXEntryDisplayModeReading && wasEditing && m_editController && m_entry) {
        m_editController->updateEntryTextFromEditor(true);
        // The editor keeps no count of what an edit added.
        QMEventTrackingManager::trackEntryFinishedEditing(m_entry, m_editingClock.elapsed() / 1000, 0, 0, 0, 0);
    }
    // Kept apart from the block above because it needs no entry: the monitor hears of the end of
    // editing even when there is nothing to write.
    if (mode == QMXEntryDisplayModeReading && wasEditing)
        QMXEntryEventMonitor::finishedEditingEntry();
    // Sent only when the mode really changed, and before the widgets below are updated; a listener
    // can rely on the pane's mode but not yet on the editor's read-only state.
    if (wasEditing != (mode == QMXEntryDisplayModeEditing))
        emit displayModeChanged();
    if (!isViewLoaded())
        return;
    // From here on the work is done for an unchanged mode too, which makes a call with the present
    // mode a way to bring the controls back in line.
    m_editController->setReadOnly(mode == QMXEntryDisplayModeReading);
    m_metadataController->updateEditorActionsEnabled(mode == QMXEntryDisplayModeEditing);
    updateEditButton();
    // While the left button is held, focus and scroll position are left alone, so a mouse action
    // in progress is not disturbed. From the keyboard or a menu the text gets the focus.
    if (mode == QMXEntryDisplayModeEditing && QApplication::mouseButtons() != Qt::LeftButton) {
        if (QWidget* responder = m_editController->initialFirstResponder())
            responder->setFocus(Qt::OtherFocusReason);
        QPointer<QMXEntryDisplayViewController> weakSelf(this);
        // Scrolling to the caret waits for the main queue, so it runs after this change of mode
        // and focus is complete.
        platform::DispatchQueue::main().async([weakSelf] {
            if (weakSelf && weakSelf->m_editController->editorView())
                weakSelf->m_editController->editorView()->ensureCursorIsVisible();
        });
    }
}

// Only asks for the other mode; setDisplayMode may still stay in reading, for instance without an
// entry.
void QMXEntryDisplayViewController::toggleDisplayMode()
{
    if (m_displayMode == QMXEntryDisplayModeEditing)
        setDisplayMode(QMXEntryDisplayModeReading);
    else if (m_displayMode == QMXEntryDisplayModeReading)
        setDisplayMode(QMXEntryDisplayModeEditing);
}

void QMXEntryDisplayViewController::titleEditingItem(QAction* item) const
{
    if (item)
        item->setText(m_displayMode == QMXEntryDisplayModeEditing
                ? QMMainLocalizedString(QStringLiteral("Done Editing"), QStringLiteral("Main menu item"))
                : QMMainLocalizedString(QStringLiteral("Edit Entry"), QStringLiteral("Main menu item")));
}

void QMXEntryDisplayViewController::forceRefreshOfEntry()
{
    // The present mode again sends no signal unless the answer changes: an entry that may no
    // longer be edited takes an editing pane back to reading.
    setDisplayMode(m_displayMode);
    setEntry(m_entry);
}

void QMXEntryDisplayViewController::handleEditForEntry(QMEntry* entry)
{
    // Compared by object ID and not by pointer, so the same record fetched through another context
    // still matches.
    if (entry && m_entry && entry->objectID() == m_entry->objectID())
        setDisplayMode(QMXEntryDisplayModeEditing);
}

void QMXEntryDisplayViewController::scrollToAttachment(QMAttachment* attachment)
{
    if (attachment && m_editController && m_editController->editorView())
        m_editController->editorView()->scrollToAttachment(attachment);
}

QMStatus QMXEntryDisplayViewController::saveChanges()
{
    // Without an entry, or with one that belongs to no context, there is nothing to save into, and
    // a default status is returned.
    if (!m_entry || !m_entry->managedObjectContext())
        return QMStatus();
    return m_entry->managedObjectContext()->save();
}

QWidget* QMXEntryDisplayViewController::initialFirstResponder()
{
    // Called for its effect: it makes sure the view is loaded, and with it m_editController.
    view();
    return m_editController->initialFirstResponder();
}

// Without a results controller the answer is false, so a pane with no list behaves as outside
// Trash.
bool QMXEntryDisplayViewController::isTrashSelected() const
{
    return m_resultsController && m_resultsController->criteria()->isTrashJournalSelected();
}

bool QMXEntryDisplayViewController::validateAction(const QString& action, QAction* item) const
{
    return platform::ViewController::validateAction(action, item);
}

// ---- Moving through the list ----

void QMXEntryDisplayViewController::moveToNextEntry()
{
    moveInList(true);
}

void QMXEntryDisplayViewController::moveToPreviousEntry()
{
    moveInList(false);
}

void QMXEntryDisplayViewController::moveInList(bool forward)
{
    if (!m_entry || !m_selectionManager || !m_resultsController)
        return;
    QMEntry* target
        = forward ? m_selectionManager->nextEntryAfterSelection() : m_selectionManager->previousEntryBeforeSelection();
    // With no neighbour in either direction the first entry of the list is taken, so moving on
    // past the end starts again at the top. An empty list gives no target, and the selection
    // stays.
    if (!target)
        target = m_resultsController->firstEntry();
    // The pane does not show the target itself. The change of selection comes back through
    // selectionDidChange, which ends editing first and then sets the entry.
    if (target)
        m_selectionManager->selectEntry(target);
}

// ---- One pane editing an entry ----

bool QMXEntryDisplayViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Never view(): a window being torn down sends events after the pane's
    // view went with it, and a new view would load the entry again.
    QWidget* own = viewIfLoaded();
    // A view learns of its window only when it is shown or gets another parent, so these two
    // events are the moments to look again.
    if (own && watched == own && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        QWidget* window = own->window();
        // A view shown repeatedly in one window stays with the filter it has; a move to another
        // window takes the filter along.
        if (window != m_watchedWindow) {
            if (m_watchedWindow)
                m_watchedWindow->removeEventFilter(this);
            m_watchedWindow = window;
            if (window && window != own)
                window->installEventFilter(this);
        }
    } else if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate) {
        windowBecameActive();
    }
    // The pane only watches; whether the event goes further is left to the base class.
    return platform::ViewController::eventFilter(watched, event);
}

// Tells the other panes that this one takes the entry. It runs when the window is activated and
// also from setDisplayMode just before editing, so it may come twice for one click; the second
// finds the others already reading.
void QMXEntryDisplayViewController::windowBecameActive()
{
    if (!m_entry)
        return;
    platform::NotificationCenter::defaultCenter().post(
        QMXEditorDidBecomeActiveNotification, this, { { QMXEditorDidBecomeActiveEntryIDKey, m_entry->uuid() } });
}

void QMXEntryDisplayViewController::editorBecameActiveElsewhere(const platform::Notification& notification)
{
    if (notification.object == this || !m_entry)
        return;
    // Panes showing other entries are not concerned and go on editing. The UUID names the entry
    // independently of the object each pane holds.
    if (notification.userInfo.value(QMXEditorDidBecomeActiveEntryIDKey).toString() != m_entry->uuid())
        return;
    // A pane that is not editing has no text to hand over, so it is not counted; the call just
    // sets its controls for reading again.
    if (m_displayMode != QMXEntryDisplayModeEditing) {
        setDisplayMode(QMXEntryDisplayModeReading);
        return;
    }
    // Raised before editing ends, because the pane that posted reads the count as soon as its post
    // returns. The block that lowers it captures nothing of this pane, so the count comes down
    // even if the pane is deleted meanwhile.
    ++handOversUnderWay();
    setDisplayMode(QMXEntryDisplayModeReading);
    // Queued after the deliveries of what leaving editing wrote.
    platform::DispatchQueue::main().async([] { --handOversUnderWay(); });
}

// ---- The bar ----

void QMXEntryDisplayViewController::updateDateField()
{
    // No model, or a model without a text, clears the field, so the date of an earlier entry does
    // not stay.
    if (m_dateField)
        m_dateField->setText(m_entryDateModel ? m_entryDateModel->dateString().value_or(QString()) : QString());
}

// The button and the recorder depend on both the entry and the mode, so setEntry and
// setDisplayMode each call this.
void QMXEntryDisplayViewController::updateEditButton()
{
    if (!m_editButton)
        return;
    m_editButton->setEnabled(m_entry != nullptr && !isTrashSelected());
    // Recordings go into an entry being edited.
    if (m_recordButton)
        m_recordButton->setEntry(m_displayMode == QMXEntryDisplayModeEditing && !isTrashSelected() ? m_entry : nullptr);
    m_editButton->setText(m_displayMode == QMXEntryDisplayModeEditing ? QMMainLocalizedString(QStringLiteral("Done"))
                                                                      : QMMainLocalizedString(QStringLiteral("Edit")));
}

// ---- Version history ----

// The popover shows each loaded revision in the pane and the pane's own
// entry again after a restore or when it closes.
QMXVersionsPopover* QMXEntryDisplayViewController::versionsPopover() const
{
    return m_versionsPopover.data();
}

bool QMXEntryDisplayViewController::canShowVersions() const
{
    QMEntry* entry = m_entry;
    // The popover finds revisions by these two IDs, so an entry in a journal without a sync ID has
    // no versions to show.
    return entry && !entry->uuid().isEmpty() && entry->journal() && !entry->journal()->syncJournalID().isEmpty();
}

void QMXEntryDisplayViewController::showVersionsPopover(QWidget* anchor)
{
    // Kept apart from m_entry, which becomes a revision while the popover is open; the callbacks
    // below need the entry to return to.
    QMEntry* entry = m_entry;
    if (!canShowVersions())
        return;
    if (m_versionsPopover)
        m_versionsPopover->close();
    // Revisions are shown read-only.
    setDisplayMode(QMXEntryDisplayModeReading);
    auto* popover = new QMXVersionsPopover(entry->uuid(), entry->journal()->syncJournalID(), this);
    popover->setBehavior(platform::Popover::Behavior::Transient);
    QPointer<QMXEntryDisplayViewController> weakSelf(this);
    QPointer<QMXVersionsPopover> weakPopover(popover);
    // A revision is only put into the pane. The selection in the list does not change, so
    // selectionDidChange is not involved.
    popover->onDidChangeRevision = [weakSelf](QMEntry* revision) {
        if (weakSelf)
            weakSelf->setEntry(revision);
    };
    // Sets the entry without comparing, since its content has just changed and must be loaded
    // again. Closing the popover then runs onWillDismiss, which finds the entry in place and does
    // nothing.
    popover->onDidRestoreRevision = [weakSelf, weakPopover, entry] {
        if (weakSelf)
            weakSelf->setEntry(entry);
        if (weakPopover)
            weakPopover->close();
    };
    popover->onWillDismiss = [weakSelf, entry](QMXVersionsPopover*) {
        if (weakSelf && weakSelf->m_entry != entry)
            weakSelf->setEntry(entry);
    };
    // The pane is the popover's parent and would otherwise keep every closed one until it is
    // destroyed itself.
    connect(popover, &platform::Popover::didClose, popover, &QObject::deleteLater);
    m_versionsPopover = popover;
    // A command sent by something that is not a widget, such as a menu item, has no anchor; the
    // popover then hangs on the pane's view.
    QWidget* positioning = anchor ? anchor : view();
    popover->show(QRect(), positioning, platform::Popover::Edge::Bottom);
}

// ---- Media brought into the entry ----

// The question whether the entry takes the media's date and place belongs
// to the window's controller.
void QMXEntryDisplayViewController::askUserToUseInfoFromMedia(QMAttachment* attachment)
{
    // Tested with isViewLoaded first because view() would create a view. Without a window, or a
    // controller for it, the question is not asked and the attachment stays as it is.
    QWidget* window = isViewLoaded() ? view()->window() : nullptr;
    if (platform::WindowController* controller = window ? platform::WindowController::forWindow(window) : nullptr)
        QMXWindowMediaImport::askUserToUseInfoFromMedia(controller, attachment);
}

// ---- What the bar puts into the entry ----

void QMXEntryDisplayViewController::performFormatCommand(const QString& command)
{
    QMXEntryEditorView* editor = m_editController ? m_editController->editorView() : nullptr;
    // Formatting applies to text being edited; in reading mode the command has no effect.
    if (!editor || m_displayMode != QMXEntryDisplayModeEditing)
        return;
    // Built once, at the first command that gets this far. A new command needs a line here and a
    // method of the editor that takes no arguments; a name not in the table is ignored.
    static const QHash<QString, void (QMXEntryEditorView::*)()> commands = {
        { QStringLiteral("doHeader1"), &QMXEntryEditorView::doHeader1 },
        { QStringLiteral("doHeader2"), &QMXEntryEditorView::doHeader2 },
        { QStringLiteral("doHeader3"), &QMXEntryEditorView::doHeader3 },
        { QStringLiteral("doHeader4"), &QMXEntryEditorView::doHeader4 },
        { QStringLiteral("doHeader5"), &QMXEntryEditorView::doHeader5 },
        { QStringLiteral("doHeader6"), &QMXEntryEditorView::doHeader6 },
        { QStringLiteral("doBold"), &QMXEntryEditorView::doBold },
        { QStringLiteral("doItalic"), &QMXEntryEditorView::doItalic },
        { QStringLiteral("doHighlight"), &QMXEntryEditorView::doHighlight },
        { QStringLiteral("doCodeSpan"), &QMXEntryEditorView::doCodeSpan },
        { QStringLiteral("doLink"), &QMXEntryEditorView::doLink },
        { QStringLiteral("doList"), &QMXEntryEditorView::doList },
        { QStringLiteral("doNumberedList"), &QMXEntryEditorView::doNumberedList },
        { QStringLiteral("doTask"), &QMXEntryEditorView::doTask },
        { QStringLiteral("doQuote"), &QMXEntryEditorView::doQuote },
        { QStringLiteral("doCodeBlock"), &QMXEntryEditorView::doCodeBlock },
        { QStringLiteral("doRuleLine"), &QMXEntryEditorView::doRuleLine },
        { QStringLiteral("removeFormatting"), &QMXEntryEditorView::removeFormatting },
    };
    if (const auto found = commands.constFind(command); found != commands.constEnd())
        (editor->*found.value())();
}

void QMXEntryDisplayViewController::insertMediaFromFileURLs(const QList<QUrl>& urls, const QString& origin)
{
    if (!m_entry || urls.isEmpty())
        return;
    insertURLs(urls, m_entry, m_displayMode != QMXEntryDisplayModeEditing, origin);
}

void QMXEntryDisplayViewController::insertMedia(const QList<QMAttachment*>& attachments)
{
    if (!m_entry || !m_entry->managedObjectContext())
        return;
    // Made for an entry whose text takes nothing: they go again.
    if (QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, view()->window())) {
        // The attachments are records in the store already, so they are deleted and the deletion
        // saved; otherwise they would remain without an entry.
        for (QMAttachment* attachment : attachments)
            if (attachment)
                m_entry->managedObjectContext()->deleteObject(attachment);
        (void)saveChanges();
        return;
    }
    // Two lists, because an attachment can belong to the entry without having a place in the text.
    // Of three attachments, one null and one without a valid moment URL, two are put in the first
    // list and one in the second.
    QList<QMAttachment*> inserted;
    QList<QUrl> momentURLs;
    for (QMAttachment* attachment : attachments) {
        if (!attachment)
            continue;
        inserted.append(attachment);
        if (attachment->momentURL().isValid())
            momentURLs.append(attachment->momentURL());
        // Done at once, before the queued part, so the attachments belong to this entry even if
        // the pane moves on.
        attachment->setEntry(m_entry);
    }
    QPointer<QMXEntryDisplayViewController> self(this);
    QMEntry* entry = m_entry;
    platform::DispatchQueue::main().async([self, entry, inserted, momentURLs] {
        // Another entry shown meanwhile keeps the attachments where they
        // were put, out of the text.
        if (!self || self->m_entry != entry || entry->isDeleted())
            return;
        if (!momentURLs.isEmpty()) {
            QMXEntryEditorView* editor = self->m_editController->editorView();
            if (self->m_displayMode == QMXEntryDisplayModeEditing && editor) {
                // An embedded content may not come about; then nothing is inserted, and the text
                // is still written back.
                if (auto content = QMTextEmbeddedContent::createWithMomentURLs(momentURLs))
                    editor->insertEmbeddedContent(content);
                // Brings the new text from the editor into the entry, so the save at the end of
                // the block includes it.
                self->m_editController->updateEntryTextFromEditor(true);
            } else {
                // While reading the editor writes nothing back: the body
                // takes them at its end, and the editor shows it again.
                entry->appendAttachments(inserted);
                self->m_editController->setEntry(entry);
            }
        }
        // Asked for the first attachment only: five photos brought in together lead to one
        // question.
        if (!inserted.isEmpty())
            self->askUserToUseInfoFromMedia(inserted.first());
        (void)self->saveChanges();
    });
}

void QMXEntryDisplayViewController::insertAudioMoment(QMAudio* audio)
{
    // A recording that belongs to another entry than the one shown is left alone, for instance
    // when the user has moved on meanwhile.
    if (!audio || !m_entry || audio->entry() != m_entry)
        return;
    // While editing, the recording goes through the editor, whose text is the newer one; otherwise
    // it is appended to the entry itself.
    if (m_displayMode == QMXEntryDisplayModeEditing && m_editController && m_editController->entry() == m_entry) {
        m_editController->insertAudioFromMomentURL(audio->momentURL());
        return;
    }
    m_entry->appendAudios({ audio });
}

void QMXEntryDisplayViewController::proposeTagDeletion(QMTag* tag, QWidget* chip)
{
    QPointer<QMXEntryDisplayViewController> self(this);
    // The callback runs later, so it refreshes the details from the entry shown then, and not at
    // all if the pane is gone.
    m_editController->showTagDeletionPopover(tag, chip, [self] {
        if (self && self->m_metadataController)
            self->m_metadataController->setMetadataLabelText(self->m_entry);
    });
}

void QMXEntryDisplayViewController::entryMapSelectedLocation(QMLocation* location)
{
    m_editController->entryLocationMapProviderSelectedLocation(location);
}

void QMXEntryDisplayViewController::insertTemplate(QMTemplate* templateObject)
{
    platform::ManagedObjectContext* context = m_entry ? m_entry->managedObjectContext() : nullptr;
    // The checks run from left to right and stop at the first that applies, so the user sees at
    // most one alert. Missing template, entry or context returns without any.
    if (!templateObject || !context || QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, view()->window())
        || QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, view()->window()))
        return;
    // The template goes in where the caret is; the store has it at once.
    m_editController->insertTemplateWithTemplate(templateObject);
    m_editController->updateEntryTextFromEditor(true);
    saveIfPossible(*context);
}
