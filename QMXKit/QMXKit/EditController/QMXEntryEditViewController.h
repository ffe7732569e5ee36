#pragma once
// The view controller that hosts the entry editor view for one entry. The
// host (the entry reading pane, a test window) hands it the entry and
// switches it between reading and editing; the controller loads the entry
// into the editor, writes the editor's text back into the entry at most
// every 4 seconds while the user types (the first keystroke after a quiet
// spell at once) and saves the entry's context 10 seconds after the last
// keystroke, counts the time spent editing, reacts to changes of the entry
// made elsewhere, keeps the editor's insets under the window's toolbar, and
// remembers selection and scroll position across appearances.
//
// Its timers run on the clock it is made with, so tests move a fake clock.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EditorView/QMXEntryEditorViewDelegate.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/text/TextRange.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/ViewController.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Entries/Activities/UserActivity.h"
#include "core/sync/Sync/QMEntryConflictController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMBlockThrottle;
class QMDeferredBlockThrottle;
class QMEntry;
class QMTemplate;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMTag;
class QMLocation;
class QMAttachment;
class QMXUiClock;
class QMXContentLayoutRectObserver;
class QMXEntryConflictAlertPresenter;
class QMXEntryEditorView;
class QMXUnreadableEntryNotice;
class QMTextEmbeddedContent;
class QMXWaitForPromiseDragSheetController;
class QMXPopover;
class QMXCustomizablePopoverSegue;

namespace platform {
class Alert;
class CustomTouchBarItem;
class PopoverTouchBarItem;
class TouchBar;
class Window;
}

// Posted by the timeline after it added a photo to an entry (user info
// "entryUUID"); an open editor of that entry reloads.
inline const QString QMXTimelineDidAddPhotoNotificationName = QStringLiteral("QMXTimelineDidAddPhotoNotificationName");

// The host that offers the user to take an attachment's date and place for
// the entry.
class QMXKIT_EXPORT QMXEntryEditViewUsePhotoInfoProtocol {
public:
    virtual ~QMXEntryEditViewUsePhotoInfoProtocol() = default;
    virtual void askUserToUseInfoFromMedia(QMAttachment* attachment) = 0;
};

class QMXKIT_EXPORT QMXEntryEditViewController : public platform::ViewController,
                                                 public QMXEntryEditorViewDelegate,
                                                 public QMEntryConflictControllerDelegate {
    Q_OBJECT
public:
    // While the user types, the editor's text goes into the entry at most
    // this often (seconds).
    static constexpr double textWriteIntervalSeconds = 4.0;
    // The entry's context is saved this long after the last keystroke, and
    // while the user keeps typing no later than this after the first
    // unsaved one, so a crash never loses more (seconds). A failed save is
    // tried again on the same interval.
    static constexpr double saveDelaySeconds = 10.0;
    // The transaction author of the controller's writes and saves: its
    // observer takes their changes for its own and does not tell them back.
    // One per controller, so that another editor of the same entry (in
    // another window) still hears them.
    const QString& transactionAuthor() const { return m_transactionAuthor; }

    // The editor's lowest height rule: its height equals the window's
    // content height plus `constant`, at a priority every stronger rule
    // beats.
    struct HeightRule {
        double constant = 0;
        int priority = 250;
        bool active = false;
    };

    explicit QMXEntryEditViewController(
        platform::UiClock& clock = platform::UiClock::system(), QObject* parent = nullptr);
    ~QMXEntryEditViewController() override;

    // A controller with its view: the stack holding the editor view.
    static QMXEntryEditViewController* createFromStoryboard(platform::UiClock& clock = platform::UiClock::system());

    // ---- For the host ----
    QMEntry* entry() const { return m_entryBackstore; }
    void setEntry(QMEntry* entry);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    double topInsetAddition() const { return m_topInsetAddition; }
    void setTopInsetAddition(double addition);
    QMXEntryEditViewUsePhotoInfoProtocol* usePhotoInfoDelegate() const { return m_usePhotoInfoDelegate; }
    void setUsePhotoInfoDelegate(QMXEntryEditViewUsePhotoInfoProtocol* delegate) { m_usePhotoInfoDelegate = delegate; }
    bool enablePhotos() const { return m_enablePhotos; }
    void setEnablePhotos(bool enable) { m_enablePhotos = enable; }
    // Out of line: the editor view is only declared here.
    QMXEntryEditorView* editorView() const;
    QWidget* editorStackView() const { return m_editorStackView.data(); }
    // The notice above an entry whose stored text could not be read, while
    // it is shown (editing is what it explains); null otherwise.
    QMXUnreadableEntryNotice* unreadableEntryNotice() const;
    QWidget* initialFirstResponder() override;

    void scrollToStart();
    void updateActivity();
    // The entry comes from `templateObject` and gets its tags; its text goes
    // in at the selection (at the start without a text view).
    void insertTemplateWithTemplate(QMTemplate* templateObject);
    void updateEditorViewInsets();

    // ---- Saving (QMXEntryEditViewControllerSaving.cpp) ----
    // Runs the pending save of every editor of the process now: before the
    // process ends (quit, a termination signal, the end of the session), so
    // no typed word waits for a timer that will never fire. Main thread.
    // False when a save was refused (the store still refuses writes).
    static bool savePendingEditsOfAllEditors();
    // Drops every editor's pending save, and the retries of a refused one:
    // after the person chose to quit without what the store refused, no save
    // is tried on the way out (each would wait for the store). Main thread.
    static void dropPendingSavesOfAllEditors();
    // What an editor holds that the store has not taken (its entry keeps
    // changes no save could write): the entry, its date and the editor's
    // text, for each editor of the process. Main thread.
    struct UnsavedText {
        QString entryID;
        QDateTime entryDate;
        QString text;
    };
    static QList<UnsavedText> unsavedTextsOfAllEditors();
    void updateEntryTextFromEditor(bool processPendingChanges);
    // Writes the text, updates tags and editing time and saves the context.
    QMStatus saveContent();
    // The save the 10-second timer runs: a failure tells the user once (an
    // alert on the window: the text is kept, what to do) and the save is
    // tried again every 10 seconds; the first save that succeeds takes the
    // alert away.
    void saveWhenDue();
    // The alert of a failed save while it is shown; null otherwise.
    platform::Alert* saveFailureAlert() const;
    bool isSaveFailing() const { return m_saveFailing; }
    void startIdleTimer();
    // Asks the responders to leave editing for the entry.
    void close();
    // Saves, then closes; an error is shown as a sheet and the editor stays.
    void saveAndClose();
    void cancelOperation();
    void userActivityWasContinued();

    // ---- Media (QMXEntryEditViewControllerMedia.cpp) ----
    // Puts the results of a paste into `range`: web addresses become links
    // over the selected text, plain text is read as markdown, the editor's
    // own rich text is inserted, media become attachments.
    void pasteResults(const QList<QMXPasteboardResult>& results, platform::TextRange range, const QString& linkTitle,
        const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet);
    // Puts a pasted embedded content into `range`; its media of another
    // entry are copied into this one and inserted at the range instead.
    void pasteEmbeddedContent(
        QMXEntryEditorView& view, const QMTextEmbeddedContent& content, platform::TextRange range);
    // Imports the results as attachments of the entry and inserts them at
    // the selection: photos and videos as one gallery, the others one by one.
    void insertAttachments(const QList<QMXPasteboardResult>& results,
        std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController);
    void copyAttachment(QMAttachment* attachment);
    void cutAttachment(QMAttachment* attachment);
    // Asks first, as a sheet on the window.
    void deleteAttachment(QMAttachment* attachment);
    void toggleFavoriteForAttachment(QMAttachment* attachment);
    // Replaces the photo by a copy turned a quarter to the left.
    void rotatePhoto(QMPhoto* photo);
    void insertTextBelow(const QMEmbeddedURLRef& url);
    // The editor's text takes the keys: after a command of a medium's menu,
    // whose view had them and may be gone.
    void giveKeysToEditor();
    // The attachment's place and date become the entry's.
    void useAttachmentInformationForEntry(QMAttachment* attachment);
    int attachmentCount() const;
    void insertAudioFromMomentURL(const QUrl& url);
    QMAttachment* insertPhotoByCopyingPhoto(QMAttachment* attachment);
    // True (and nothing may change) when the entry cannot be edited.
    bool refuseEditsOfUneditableEntry();

    // ---- State, for the host and for inspection ----
    bool ignoreTextDidChangeNotifications() const { return m_ignoreTextDidChangeNotifications; }
    bool firstInitalLayoutWhileWindowVisibleFinished() const { return m_firstInitalLayoutWhileWindowVisibleFinished; }
    std::optional<platform::UiClock::TimePoint> lastTextChangeDate() const { return m_lastTextChangeDate; }
    std::optional<platform::UiClock::TimePoint> editStartDate() const { return m_editStartDate; }
    double editingIdleTime() const { return m_editingIdleTime; }
    const std::optional<QSet<QString>>& startingHashtagSet() const { return m_startingHashtagSet; }
    bool isSaveScheduled() const;
    const HeightRule& editorHeightRule() const { return m_heightRule; }
    const std::optional<platform::UserActivity>& activity() const { return m_activity; }
    QMEntryObserver* entryObserver() const { return m_entryObserver.get(); }
    // The version-conflict notice above the editor; made when the view first
    // appears.
    QMEntryConflictController* conflictController() const { return m_conflictController.get(); }
    QMXEntryConflictAlertPresenter* conflictAlertPresenter() const { return m_conflictPresenter.get(); }
    bool isConflictAlertPresenting() const { return m_conflictAlertPresenting; }
    QMTag* tagProposedForDeletion() const { return m_tagProposedForDeletion; }
    void setTagProposedForDeletion(QMTag* tag) { m_tagProposedForDeletion = tag; }
    // The delete button of the tag-deletion popover: the proposed tag leaves
    // the entry, which is saved (a failed save is left to the next one).
    void deleteTagButtonClicked();
    // The tag-deletion popover ("DeleteTag") for `tag` of the entry, on
    // `sender`, the view the user clicked; none when the entry may not be
    // edited or does not have the tag. `removed` runs once its button took
    // the tag away.
    QMXPopover* showTagDeletionPopover(QMTag* tag, QWidget* sender, std::function<void()> removed = {});
    // The "DeleteTag" segue points at `sender`; others are left as they are.
    void prepareForSegue(QMXCustomizablePopoverSegue& segue, const QString& identifier, QWidget* sender);
    // A location selected on the entry's map: a photo's scrolls to the
    // photo, any other to the start.
    void entryLocationMapProviderSelectedLocation(QMLocation* location);
    // The editor view scrolls to the attachment; nothing without the view.
    void scrollToAttachment(QMAttachment* attachment);

    // ---- QMXEntryEditorViewDelegate ----
    void editorViewDidFinishLayout(QMXEntryEditorView& view) override;
    void setShouldIgnoreTextChange(bool ignore) override { m_ignoreTextDidChangeNotifications = ignore; }
    void textDidChange(QMXEntryEditorView& view) override;
    void editorViewRequestsAttachEmbeddedMoments(QMXEntryEditorView& view) override;
    QImage editorViewImageForMomentURL(QMXEntryEditorView& view, const QUrl& momentURL) override;
    QMPhoto* editorViewPhotoForImage(QMXEntryEditorView& view, const QImage& image) override;
    QMPhoto* editorViewPhotoForProcessedImageData(QMXEntryEditorView& view, const QByteArray& data) override;
    QMAudio* editorViewAudioForAudioData(QMXEntryEditorView& view, const QByteArray& data) override;
    int photoCount() override;
    int audioCount() override;
    QMAudio* audioForEditorViewEmbeddedContent(QMXEntryEditorView& view, const QMTextEmbeddedContent& content) override;
    QMAttachment* editorViewAttachmentForResult(QMXEntryEditorView& view, const QMXPasteboardResult& result) override;
    void presentAudioPlayerPopupForAudio(QMAudio* audio, QMXAudioPlaceholderView* view) override;
    QMenu* editorViewContextMenuForEmbeddedURL(QMXEntryEditorView& view, const QMEmbeddedURL& url) override;
    void editorViewUpdateEntryMetadataFromAttachment(QMXEntryEditorView& view, QMAttachment* attachment) override;
    bool editorViewPasteWithPasteboard(
        QMXEntryEditorView& view, platform::Pasteboard& pasteboard, platform::TextRange range) override;
    QList<QMTag*> editorViewTagsWithPrefix(QMXEntryEditorView& view, const QString& prefix) override;
    void presentAddEditLinkViewForTextView(
        QMXEditorTextView& textView, const std::optional<QString>& linkText) override;

    // ---- QMEntryConflictControllerDelegate ----
    void didPresentConflictAlert() override;
    void didDismissConflictAlert() override;

    // ---- The command strip (QMXEntryEditViewControllerTouchBar.cpp) ----
    // Formatting, Bold, Header, the entry's details and Tags, then what
    // the chain adds. The formatting buttons act on the editor view; the
    // detail buttons (but the favourite) go up the chain to the entry pane.
    std::shared_ptr<platform::TouchBar> makeTouchBar() override;
    std::shared_ptr<platform::PopoverTouchBarItem> makeMarkdownItem();
    std::shared_ptr<platform::PopoverTouchBarItem> makeMetadataItem();
    std::shared_ptr<platform::CustomTouchBarItem> makeTagsPopoverBtn();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;

private:
    static QString newTransactionAuthor();
    void updateFromEntry(bool preservingSelection);
    void updateUnreadableEntryNotice();
    void updateEditorFromTimelineChange(const QVariantMap& userInfo);
    void prepareConflictAlertController();
    void updateConflictAlertWidth();
    platform::Window* hostWindow() const;
    bool isViewInWindow() const;
    void idleTimerFired();
    void installEntryObserver();
    // External changes (QMXEntryEditViewControllerChanges.cpp).
    void entryWasChanged(QMEntry* entry, const QStringList& changedFields);
    void entryWasRefreshed(QMEntry* entry);
    void entryWasDeleted(QMEntry* entry);
    void entryJournalWillChange(QMEntry* entry);
    void entryAttachmentDidChangeIdentifier(QMAttachment* attachment, const QString& previousIdentifier);
    void closeFromExternalChangeOfEntry(QMEntry* entry);
    void entriesReceivedRemoteUpdate(const QList<platform::ManagedObjectID>& entryIDs);

    platform::UiClock& m_clock;
    std::shared_ptr<QMXUiClock> m_throttleClock;
    bool m_ignoreTextDidChangeNotifications = false;
    const QString m_transactionAuthor;
    bool m_firstInitalLayoutWhileWindowVisibleFinished = false;
    std::shared_ptr<QMBlockThrottle> m_editThrottle;
    std::shared_ptr<QMDeferredBlockThrottle> m_saveThrottle;
    double m_topInsetAddition = 0;
    QPointer<QMXEntryEditorView> m_editorView;
    QPointer<QWidget> m_editorStackView;
    QPointer<QMXUnreadableEntryNotice> m_unreadableNotice;
    QMXEntryEditViewUsePhotoInfoProtocol* m_usePhotoInfoDelegate = nullptr;
    bool m_enablePhotos = true;
    QMEntry* m_entryBackstore = nullptr;
    std::optional<platform::UiClock::TimePoint> m_lastTextChangeDate;
    std::optional<platform::UiClock::TimePoint> m_editStartDate;
    // The editor's edit generation when its text was last loaded from or
    // written to the entry: a text that has not moved since is no edit to
    // write back, whatever form another writer gave the stored body.
    std::optional<quint64> m_editGenerationAsStored;
    QMTag* m_tagProposedForDeletion = nullptr;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::unique_ptr<QMXContentLayoutRectObserver> m_layoutObserver;
    platform::TextRange m_previouslySelectedRange = platform::TextRange::notFound();
    QMEntry* m_previouslySelectedEntry = nullptr;
    std::optional<platform::UserActivity> m_activity;
    bool m_readOnly = false;
    bool m_saveContentInProgress = false;
    // Since the last save that failed, until one succeeds.
    bool m_saveFailing = false;
    QPointer<platform::Alert> m_saveFailureAlert;
    std::optional<QSet<QString>> m_startingHashtagSet;
    std::optional<platform::UiClock::TimePoint> m_editingIdleStartTime;
    std::unique_ptr<platform::UiClock::Timer> m_editingIdleTimer;
    double m_editingIdleTime = 0;
    HeightRule m_heightRule;
    bool m_conflictAlertPresenting = false;
    // The last favourite button and the binding that keeps it on the
    // entry's starred flag; a new bar's button replaces both.
    std::weak_ptr<platform::CustomTouchBarItem> m_favoriteTouchItem;
    platform::ObserverToken m_favoriteBinding;
    std::shared_ptr<QMXEntryConflictAlertPresenter> m_conflictPresenter;
    std::unique_ptr<QMEntryConflictController> m_conflictController;
    std::unique_ptr<platform::UiClock::Timer> m_activityCheckTimer;
    platform::ObserverToken m_timelineObserver;
};
