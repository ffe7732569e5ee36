// The entry editor's host controller: loading an entry, switching reading and editing, and saving
// the editor's text back.
#include "QMXKit/EditController/QMXEntryEditViewController.h"

#include "QMXKit/EditController/QMXEntryConflictAlertPresenter.h"
#include "QMXKit/EditController/QMXUiClock.h"
#include "QMXKit/EditController/QMXUnreadableEntryNotice.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/KeyCommands/QMXContentLayoutRectObserver.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/QMDeferredBlockThrottle.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Window.h"

#include <QVBoxLayout>

#include <QSet>

#include <algorithm>

namespace {

// The live editors of the process, for the saves before it ends.
QSet<QMXEntryEditViewController*>& liveEditors()
{
    // Built on first use, so it exists before the first constructor inserts its controller.
    // Entries are raw pointers: the constructor adds one, the destructor takes it out, and the
    // static walks over all editors rely on that.
    static QSet<QMXEntryEditViewController*> editors;
    return editors;
}

} // namespace

// Both throttles run on the one clock adapter made here, which lets the destructor cancel whatever
// they have waiting with a single cancelAll.
QMXEntryEditViewController::QMXEntryEditViewController(platform::UiClock& clock, QObject* parent)
    : platform::ViewController(parent)
    , m_clock(clock)
    , m_throttleClock(std::make_shared<QMXUiClock>(clock))
    , m_transactionAuthor(newTransactionAuthor())
{
    // The throttles' blocks hold the controller weakly: once it is gone
    // they do nothing.
    QPointer<QMXEntryEditViewController> weak(this);
    // Moves typed text into the entry, at most once per interval. The block does nothing while the
    // view is not loaded or sits outside a window.
    m_editThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::main(), textWriteIntervalSeconds,
        [weak] {
            if (weak && weak->isViewLoaded() && weak->isViewInWindow())
                weak->updateEntryTextFromEditor(true);
        },
        m_throttleClock);
    // The first delay restarts with new work, the last argument caps the total wait: keys at 0, 4
    // and 8 seconds save at 10, not at 18. The block needs no isViewLoaded test, because
    // isViewInWindow already answers false for a view that is not loaded.
    m_saveThrottle = QMDeferredBlockThrottle::create(
        saveDelaySeconds, platform::DispatchQueue::main(),
        [weak] {
            if (weak && weak->isViewInWindow())
                weak->saveWhenDue();
        },
        m_throttleClock, saveDelaySeconds);
    liveEditors().insert(this);
    registerAction(QStringLiteral("cancelOperation:"), [this](const platform::ActionSender&) { cancelOperation(); });
}

// Scheduled work is dropped here, not run, so a pending save has to happen earlier, as
// viewWillDisappear does. Leaving the live set comes first, so no walk over the editors meets one
// that is being torn down.
QMXEntryEditViewController::~QMXEntryEditViewController()
{
    liveEditors().remove(this);
    m_editingIdleTimer.reset();
    m_activityCheckTimer.reset();
    m_entryObserver.reset();
    m_saveThrottle->cancelWork();
    m_editThrottle->cancelScheduledWork();
    m_throttleClock->cancelAll();
}

// Stops at the first editor whose save is failing and returns false, leaving the rest of the list
// untried. An editor with nothing scheduled is not saved, but a failure it still carries from
// before also ends the walk.
bool QMXEntryEditViewController::savePendingEditsOfAllEditors()
{
    // A save may close or destroy editors: walk a guarded copy.
    QList<QPointer<QMXEntryEditViewController>> editors;
    for (QMXEntryEditViewController* editor : liveEditors())
        editors.append(editor);
    for (const QPointer<QMXEntryEditViewController>& editor : std::as_const(editors)) {
        if (editor) {
            // The pointer is tested again after this call, since running the save may have
            // destroyed the editor.
            editor->m_saveThrottle->executeNowIfScheduled();
            // A refused save schedules its next try: no other editor's try
            // would fare better while the store refuses.
            if (editor && editor->m_saveFailing)
                return false;
        }
    }
    return true;
}

// Walks the live set itself, not a copy as the saving walk does, since cancelling runs no save
// that could close an editor. The text in the editors and their failure flags stay as they are.
void QMXEntryEditViewController::dropPendingSavesOfAllEditors()
{
    for (QMXEntryEditViewController* editor : liveEditors()) {
        editor->m_editThrottle->cancelScheduledWork();
        editor->m_saveThrottle->cancelWork();
    }
}

QList<QMXEntryEditViewController::UnsavedText> QMXEntryEditViewController::unsavedTextsOfAllEditors()
{
    QList<UnsavedText> texts;
    for (QMXEntryEditViewController* editor : liveEditors()) {
        QMEntry* entry = editor->m_entryBackstore;
        // An entry without a context or without changes has nothing left for the store to take.
        // After a failed load the editor's string is not the entry's text, so it must not be
        // listed as something the user wrote.
        if (!entry || !entry->managedObjectContext() || !entry->hasChanges() || !editor->m_editorView
            || editor->m_editorView->lastLoadFailed())
            continue;
        // The text comes from the editor, not the entry, so it includes keystrokes the edit
        // throttle has not yet written over.
        texts.append({ entry->uuid(), entry->creationDate(), editor->m_editorView->string() });
    }
    return texts;
}

QMXEntryEditViewController* QMXEntryEditViewController::createFromStoryboard(platform::UiClock& clock)
{
    auto* controller = new QMXEntryEditViewController(clock);
    // Asking for the view makes it load, so editorView() is set on return. The controller gets no
    // parent, so the caller has to own it.
    controller->view();
    return controller;
}

// The stack layer exists so that notices can be inserted above the editor at the editor's own
// index, without touching the root layout. The controller keeps only guarded pointers to these
// widgets, which read as null once the widgets are gone.
QWidget* QMXEntryEditViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    root->setBackgroundRole(QPalette::Base);
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QWidget(root);
    auto* stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    auto* editor = new QMXEntryEditorView(stack);
    editor->setClock(&m_clock);
    stackLayout->addWidget(editor);
    rootLayout->addWidget(stack);
    m_editorStackView = stack;
    m_editorView = editor;
    editor->setDelegate(this);
    return root;
}

QMXEntryEditorView* QMXEntryEditViewController::editorView() const
{
    return m_editorView.data();
}

QMXUnreadableEntryNotice* QMXEntryEditViewController::unreadableEntryNotice() const
{
    return m_unreadableNotice.data();
}

QWidget* QMXEntryEditViewController::initialFirstResponder()
{
    // Falls back to the controller's own view when the editor is gone or names no preferred
    // widget.
    if (m_editorView) {
        if (QWidget* preferred = m_editorView->preferredFirstResponder())
            return preferred;
    }
    return view();
}

platform::Window* QMXEntryEditViewController::hostWindow() const
{
    // Uses viewIfLoaded so that a mere question about the window does not load the view. The cast
    // also gives null while the view has no platform window as its top level, for instance before
    // the host has placed it.
    QWidget* own = viewIfLoaded();
    return own ? qobject_cast<platform::Window*>(own->window()) : nullptr;
}

bool QMXEntryEditViewController::isViewInWindow() const
{
    return hostWindow() != nullptr;
}

bool QMXEntryEditViewController::isSaveScheduled() const
{
    return m_saveThrottle->isScheduled();
}

// ---- Life of the view ----

void QMXEntryEditViewController::viewDidLoad()
{
    // An entry set before the view existed was only stored, because updateFromEntry returns early
    // without an editor; this call loads it.
    updateFromEntry(false);
    QPointer<QMXEntryEditViewController> weak(this);
    m_timelineObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMXTimelineDidAddPhotoNotificationName, nullptr, {}, [weak](const platform::Notification& notification) {
            if (weak)
                weak->updateEditorFromTimelineChange(notification.userInfo);
        });
}

void QMXEntryEditViewController::updateEditorFromTimelineChange(const QVariantMap& userInfo)
{
    // The type is checked before the comparison, so a notification without an id is dropped and
    // not compared as an empty string.
    const QVariant uuid = userInfo.value(QStringLiteral("entryUUID"));
    if (uuid.typeId() != QMetaType::QString || !m_entryBackstore || uuid.toString() != m_entryBackstore->uuid())
        return;
    updateFromEntry(false);
}

void QMXEntryEditViewController::viewWillAppear()
{
    // Text notifications stay off from here until viewDidAppear, so changes made while the view is
    // being set up do not count as typing.
    m_ignoreTextDidChangeNotifications = true;
    setTouchBar(nullptr);
    // The window is first reachable when the view appears, so the observer is made here and not in
    // loadView.
    if (!m_layoutObserver) {
        if (platform::Window* window = hostWindow()) {
            QPointer<QMXEntryEditViewController> weak(this);
            m_layoutObserver = std::make_unique<QMXContentLayoutRectObserver>(window, [weak] {
                if (weak)
                    weak->updateEditorViewInsets();
            });
        }
    }
    updateEditorViewInsets();
    prepareConflictAlertController();
}

void QMXEntryEditViewController::viewDidAppear()
{
    m_ignoreTextDidChangeNotifications = false;
    if (!m_editorView) {
        QMXLogError("*** The editorView was not loaded when the view appeared. This is going to cause lots of "
                    "problems. ***");
        return;
    }
    // Clears the undo steps gathered before the view was shown, so the first undo reaches back no
    // further than this appearance.
    m_editorView->contentMutator().removeAllUndoActions();
    // The selection is put back only if the same entry is still shown; a range from another entry
    // would point into unrelated text.
    if (m_previouslySelectedEntry && !m_previouslySelectedRange.isNotFound()
        && m_entryBackstore == m_previouslySelectedEntry)
        m_editorView->setSelectedRange(m_previouslySelectedRange);
    updateActivity();
    // Comes after the selection, so the remembered scroll position has the last word. Leaving at
    // 340 returns to 340, while setEntry resets the value to 0 when another entry takes over.
    m_editorView->textView()->scrollToPoint(QPointF(0, QMXPrefs::sharedPrefs().entryScollPosition()));
}

void QMXEntryEditViewController::viewWillDisappear()
{
    m_previouslySelectedEntry = m_entryBackstore;
    if (m_editorView) {
        m_previouslySelectedRange = m_editorView->selectedRange();
        platform::Window* window = hostWindow();
        // The scroll position is one shared preference, so only the editor in the main window
        // writes it; other windows would overwrite each other's value.
        if (window && window == platform::CommandRouter::mainWindow())
            QMXPrefs::sharedPrefs().setEntryScollPosition(m_editorView->textView()->visibleRect().y());
    }
    m_editingIdleTimer.reset();
    // Must run now, while the view is still in its window: the save throttle's block does nothing
    // once it has left.
    m_saveThrottle->executeNowIfScheduled();
}

void QMXEntryEditViewController::viewDidDisappear()
{
    m_favoriteBinding.reset();
    QPointer<QMXEntryEditViewController> weak(this);
    // Checks the activity 10 seconds after the view has gone. If the view is back in a window by
    // then, updateActivity keeps the activity; otherwise it drops it.
    m_activityCheckTimer = m_clock.schedule(std::chrono::seconds(10), this, [weak] {
        if (weak)
            weak->updateActivity();
    });
}

// ---- The entry ----

void QMXEntryEditViewController::setEntry(QMEntry* entry)
{
    // Setting the same entry again skips the save and the scroll reset, but still renews the
    // observer and reloads the text. For a different entry, the old one's save and scroll must
    // finish before m_entryBackstore changes, because both work through that member.
    QMEntry* old = m_entryBackstore;
    if (old && entry && old == entry) {
        entry->embedAllNonEmbeddedAttachmentsInText();
    } else {
        if (old) {
            // The pending save of the entry shown so far, and its position.
            m_saveThrottle->executeNowIfScheduled();
            QMXPrefs::sharedPrefs().setEntryScollPosition(0);
            scrollToStart();
        }
        // Embedding comes before the reload at the end, so the text loaded into the editor already
        // contains these attachments.
        if (entry)
            entry->embedAllNonEmbeddedAttachmentsInText();
    }
    m_entryBackstore = entry;
    if (m_conflictController)
        m_conflictController->setLocalEntry(entry);
    installEntryObserver();
    if (m_editorView)
        m_editorView->contentMutator().removeAllUndoActions();
    updateFromEntry(false);
}

void QMXEntryEditViewController::installEntryObserver()
{
    // The old observer goes before the handler it reports to. With no entry both stay null, and
    // nothing is observed.
    m_entryObserver.reset();
    m_changeHandler.reset();
    if (!m_entryBackstore)
        return;
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    QPointer<QMXEntryEditViewController> weak(this);
    // Each callback holds the controller weakly and casts to the app's own entry class, so the
    // receiving method gets null for an object of another class.
    m_changeHandler->entryWasChanged = [weak](QMEntryChangeHandler::Entry* entry, const QStringList& fields) {
        if (weak)
            weak->entryWasChanged(dynamic_cast<QMEntry*>(entry), fields);
    };
    m_changeHandler->entryWasRefreshed = [weak](QMEntryChangeHandler::Entry* entry) {
        if (weak)
            weak->entryWasRefreshed(dynamic_cast<QMEntry*>(entry));
    };
    m_changeHandler->entryWasDeleted = [weak](QMEntryChangeHandler::Entry* entry) {
        if (weak)
            weak->entryWasDeleted(dynamic_cast<QMEntry*>(entry));
    };
    m_changeHandler->entryJournalWillChange = [weak](QMEntryChangeHandler::Entry* entry) {
        if (weak)
            weak->entryJournalWillChange(dynamic_cast<QMEntry*>(entry));
    };
    m_changeHandler->entryAttachmentDidChangeIdentifier
        = [weak](platform::ManagedObject* attachment, const QString& previous) {
              if (weak)
                  weak->entryAttachmentDidChangeIdentifier(dynamic_cast<QMAttachment*>(attachment), previous);
          };
    m_changeHandler->observedEntriesReceivedRemoteUpdate = [weak](const QList<platform::ManagedObjectID>& ids) {
        if (weak)
            weak->entriesReceivedRemoteUpdate(ids);
    };
    m_entryObserver = QMEntryObserver::observerForEntry(m_entryBackstore, m_changeHandler);
    // Without this the controller's own writes would come back as outside changes, in the middle
    // of the user's typing.
    if (m_entryObserver)
        m_entryObserver->skipChangesAuthoredBy(transactionAuthor());
}

void QMXEntryEditViewController::scrollToStart()
{
    if (!m_entryBackstore || !m_editorView)
        return;
    // If the entry claims to start with a photo but lists no embedded ones, the scroll falls
    // through to the start of the text.
    if (m_entryBackstore->startsWithPhoto()) {
        const QList<QMPhoto*> photos = m_entryBackstore->embeddedPhotos();
        if (!photos.isEmpty()) {
            m_editorView->scrollToAttachment(photos.first());
            return;
        }
    }
    m_editorView->scrollRangeToCentrallyVisible(platform::TextRange(0, 0), true);
}

void QMXEntryEditViewController::updateFromEntry(bool preservingSelection)
{
    if (!m_editorView)
        return;
    // The flag's former value is put back at the end, not a plain false: a reload between
    // viewWillAppear and viewDidAppear must leave notifications off.
    const bool ignoring = m_ignoreTextDidChangeNotifications;
    m_ignoreTextDidChangeNotifications = true;
    const platform::TextRange remembered = m_editorView->selectedRange();
    if (m_entryBackstore) {
        m_editorView->setReadOnly(m_readOnly);
        m_editorView->loadEntry(m_entryBackstore);
        // Read after the load, since loading changes the text itself. From here on, a different
        // generation means the text has moved since it was stored.
        m_editGenerationAsStored = m_editorView->editGeneration();
        m_startingHashtagSet = m_entryBackstore->hashtagsSet();
        if (preservingSelection)
            m_editorView->setSelectedRange(remembered);
        // A load is not a keystroke, so the time of the last text change is forgotten.
        m_lastTextChangeDate.reset();
    } else {
        m_editorView->loadEntry(nullptr);
        // With no entry there is no stored state to compare with, and an empty value equals no
        // generation.
        m_editGenerationAsStored.reset();
    }
    m_ignoreTextDidChangeNotifications = ignoring;
    updateUnreadableEntryNotice();
}

void QMXEntryEditViewController::updateUnreadableEntryNotice()
{
    // Only where editing is offered: a text shown for reading needs no
    // word on why it takes no keys.
    const bool shown = m_editorView && m_editorView->lastLoadFailed() && !m_readOnly;
    if (!shown) {
        if (m_unreadableNotice) {
            m_unreadableNotice->hide();
            // deleteLater destroys the widget only once the event loop runs, so it is hidden and
            // the pointer cleared at once; a later call can then make a new notice straight away.
            m_unreadableNotice->deleteLater();
            m_unreadableNotice.clear();
        }
        return;
    }
    auto* stackLayout = m_editorStackView ? qobject_cast<QBoxLayout*>(m_editorStackView->layout()) : nullptr;
    // Repeated calls keep the notice already shown and do not stack a second one.
    if (m_unreadableNotice || !stackLayout)
        return;
    m_unreadableNotice = new QMXUnreadableEntryNotice(m_editorStackView);
    // Just above the text, below a conflict notice when there is one.
    stackLayout->insertWidget(stackLayout->indexOf(m_editorView.data()), m_unreadableNotice);
    m_unreadableNotice->show();
}

void QMXEntryEditViewController::setReadOnly(bool readOnly)
{
    // Kept even without a view; updateFromEntry hands it to the editor when an entry is loaded.
    m_readOnly = readOnly;
    if (!m_editorView)
        return;
    const bool ignoring = m_ignoreTextDidChangeNotifications;
    m_ignoreTextDidChangeNotifications = true;
    // Switching the mode restyles the markdown syntax, which moves the
    // text's generation without any change of the user's: a text that was
    // as stored before the switch still is.
    const bool asStored = m_editGenerationAsStored == m_editorView->editGeneration();
    m_editorView->setReadOnly(readOnly);
    if (asStored)
        m_editGenerationAsStored = m_editorView->editGeneration();
    // Runs after the stored generation is brought up to date, so the save does not take the
    // restyling for an edit.
    m_saveThrottle->executeNowIfScheduled();
    m_ignoreTextDidChangeNotifications = ignoring;
    updateUnreadableEntryNotice();
}

// ---- Insets ----

void QMXEntryEditViewController::setTopInsetAddition(double addition)
{
    m_topInsetAddition = addition;
    updateEditorViewInsets();
}

// Works out the text's insets and the editor's preferred height from the toolbar, the host's extra
// top inset and the conflict notice. It must run again whenever one of these changes, which is why
// the layout observer, setTopInsetAddition and the alert callbacks call it.
void QMXEntryEditViewController::updateEditorViewInsets()
{
    double top = m_topInsetAddition;
    if (!m_editorView)
        return;
    updateConflictAlertWidth();
    if (platform::Window* window = hostWindow()) {
        // Only a toolbar over the text takes room from it: the window's
        // content, the editor with it, starts below the toolbar.
        top += window->toolbarHeightOver(m_editorView ? static_cast<QWidget*>(m_editorView->textView()) : view());
        // The 15 is the bottom inset set below. With an extra inset of 10 and a toolbar of 40, top
        // is 50 and the constant -65, so a content height of 600 gives a preferred height of 535.
        m_heightRule = HeightRule { -(15 + top), 250, true };
        m_editorView->setPreferredHeight(window->contentLayoutRect().height() + m_heightRule.constant);
        // While the conflict notice is up, the text gets no top inset of its own; the height rule
        // above still counts the full top.
        const double inset = m_conflictAlertPresenting ? 0 : top;
        m_editorView->textView()->setContentInsets(QMarginsF(0, inset, 0, 15));
    } else {
        // Outside a window there is no toolbar or content height to measure, so only the host's
        // addition applies and the height rule keeps its last value.
        m_editorView->textView()->setContentInsets(QMarginsF(0, top, 0, 15));
    }
}

void QMXEntryEditViewController::prepareConflictAlertController()
{
    // Made on the first appearance and kept afterwards; setEntry passes later entries on to it.
    if (!m_conflictController) {
        m_conflictPresenter = std::make_shared<QMXEntryConflictAlertPresenter>(m_editorStackView.data());
        m_conflictPresenter->setUseMaxAlertWidth(true);
        m_conflictController = std::make_unique<QMEntryConflictController>(m_entryBackstore, m_conflictPresenter);
        m_conflictController->setDelegate(this);
        QPointer<QMXEntryEditViewController> weak(this);
        // Puts what was typed into the entry before the notice goes away, without waiting for the
        // edit throttle.
        m_conflictPresenter->beforeDismiss = [weak] {
            if (weak)
                weak->updateEntryTextFromEditor(true);
        };
        // A restore changes the entry beneath the editor, so the text has to be loaded again.
        m_conflictController->onRestore = [weak] {
            if (weak)
                weak->updateFromEntry(false);
        };
    }
    // updateEditorViewInsets ran before this in viewWillAppear, when there was no presenter to
    // size yet, so a new one gets its width here.
    updateConflictAlertWidth();
}

void QMXEntryEditViewController::updateConflictAlertWidth()
{
    // The notice follows the text column: an editor 900 wide with a content limit of 700 gives
    // 700, and one 500 wide gives 500.
    if (m_conflictPresenter && m_editorView)
        m_conflictPresenter->setMaxContainerWidth(
            std::min(double(m_editorView->width()), m_editorView->maxContentWidth()));
}

void QMXEntryEditViewController::didPresentConflictAlert()
{
    // Set before the insets are recomputed, because they read this flag; didDismissConflictAlert
    // keeps the same order.
    m_conflictAlertPresenting = true;
    updateEditorViewInsets();
}

void QMXEntryEditViewController::didDismissConflictAlert()
{
    m_conflictAlertPresenting = false;
    updateEditorViewInsets();
}

// ---- Editor delegate ----

void QMXEntryEditViewController::editorViewDidFinishLayout(QMXEntryEditorView& view)
{
    // Once set, the flag stays set for the controller's life. Layout passes before the window is
    // visible do not count as the first.
    if (m_firstInitalLayoutWhileWindowVisibleFinished)
        return;
    QWidget* window = view.window();
    if (qobject_cast<platform::Window*>(window) && window->isVisible())
        m_firstInitalLayoutWhileWindowVisibleFinished = true;
}

// ---- User activity ----

void QMXEntryEditViewController::updateActivity()
{
    // The cast gives null when there are no shared services or they are of another kind; the
    // activity is then left as it was.
    const std::shared_ptr<QMNetServices> services
        = std::dynamic_pointer_cast<QMNetServices>(QMBaseNetServices::sharedNetServices());
    if (!services)
        return;
    // The activity is held only while there is an entry, the view is in a window and sync is on.
    // The first call under these conditions creates it, later ones refresh it, and a call that
    // finds one of them missing drops it.
    if (m_entryBackstore && isViewInWindow() && services->syncEnabled()) {
        if (m_activity)
            m_entryBackstore->updateActivity(*m_activity);
        else
            m_activity = m_entryBackstore->activityForEditing();
        return;
    }
    m_activity.reset();
}

void QMXEntryEditViewController::userActivityWasContinued()
{
    QPointer<QMXEntryEditViewController> weak(this);
    // Queued, so saving and closing start from the event loop after the caller has returned, not
    // inside its handling of the activity.
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (weak)
                weak->saveAndClose();
        },
        Qt::QueuedConnection);
}
