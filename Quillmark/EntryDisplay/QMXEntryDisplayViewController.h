#pragma once
// The pane that shows one entry for reading and editing: the kit's entry
// editor under a bar with the entry's date and an Edit button. It follows
// the selection of its results controller (exactly one selected entry is
// shown, otherwise none), and every change of that selection returns it to
// reading. Only one pane edits an entry at a time: when a pane's window
// becomes active it announces its entry ("EditorDidBecomeActive") and every
// other pane showing the same entry goes back to reading.
//
// Main thread only.

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"

#include "QMXKit/Controls/QMXElidingLabel.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/ViewController.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMXEntryDateModel;

class QLabel;
class QPushButton;
class QMAudio;
class QMEntry;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMXEntryEditViewController;
class QMXEntryCommentsButton;
class QMXEntryRecordButton;
class QMXEntryEditViewUsePhotoInfoProtocol;

inline const QString QMXEditorDidBecomeActiveNotification = QStringLiteral("EditorDidBecomeActive");
inline const QString QMXEditorDidBecomeActiveEntryIDKey = QStringLiteral("entryId");

enum QMXEntryDisplayMode : int {
    QMXEntryDisplayModeReading = 0,
    QMXEntryDisplayModeEditing = 1,
};

class QMXEntryDisplayViewController : public platform::ViewController,
                                      public QMXEntryMetadataDetailViewControllerDelegate {
    Q_OBJECT
public:
    explicit QMXEntryDisplayViewController(QObject* parent = nullptr);
    ~QMXEntryDisplayViewController() override;
    static QMXEntryDisplayViewController* createFromStoryboard();

    // Follows the selection of `controller` (none for null).
    void setResultsController(const std::shared_ptr<QMFilteredEntriesResultsController>& controller);
    std::shared_ptr<QMFilteredEntriesResultsController> resultsController() const { return m_resultsController; }

    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);

    QMXEntryDisplayMode displayMode() const { return m_displayMode; }
    // Editing needs a shown entry that may be edited; otherwise the pane
    // stays reading.
    void setDisplayMode(QMXEntryDisplayMode mode);
    // "Edit Entry" or, while editing, "Done Editing": the command's menu item.
    void titleEditingItem(QAction* item) const;
    void toggleDisplayMode();
    // Reapplies the mode and reloads the entry.
    void forceRefreshOfEntry();
    // Edits `entry` when it is the one shown.
    void handleEditForEntry(QMEntry* entry);
    void scrollToAttachment(class QMAttachment* attachment);
    // Saves the shown entry's context.
    QMStatus saveChanges();
    // The version history of the pane's synced entry in a transient popover
    // under `anchor`; nothing for an entry without identifier, journal or
    // journal sync identifier.
    void showVersionsPopover(QWidget* anchor);
    // Whether the shown entry has a history to show (what the popover needs).
    bool canShowVersions() const;
    class QMXVersionsPopover* versionsPopover() const;

    void moveToNextEntry();
    void moveToPreviousEntry();

    QMXEntryEditViewController* editController() const { return m_editController; }
    // The bar at the foot of the entry.
    QMXEntryMetadataDetailViewController* metadataController() const { return m_metadataController; }

    // What the bar puts into the entry: format commands go to the editor,
    // files and templates into the shown entry.
    void performFormatCommand(const QString& command) override;
    void insertMediaFromFileURLs(const QList<QUrl>& urls, const QString& origin) override;
    // Files chosen for `entry`, imported over the pane's window behind a
    // progress sheet. Unless `atEnd`, the new media go into the editor below
    // the paragraph at the caret and the editor's text is written back, so
    // an entry being edited keeps both its edits and the media; at the end
    // they stand where the import put them (the end of the body), which the
    // read-only editor follows.
    void insertURLs(const QList<QUrl>& urls, QMEntry* entry, bool atEnd, const QString& origin);
    // The attachments join the shown entry, then (on the main queue) go into
    // its text: at the insertion point while editing, at the end while
    // reading; the entry is offered the first one's date and place, and
    // saved.
    void insertMedia(const QList<QMAttachment*>& attachments) override;
    void insertTemplate(QMTemplate* templateObject) override;
    // The editor's tag-deletion popover on the chip; the bar drops the chip
    // once the tag is gone.
    void proposeTagDeletion(QMTag* tag, QWidget* chip) override;
    // The editor scrolls to the photo of the place, or to the start.
    void entryMapSelectedLocation(QMLocation* location) override;
    // A new recording of the shown entry: at the insertion point while
    // editing, appended to the text while reading.
    void insertAudioMoment(QMAudio* audio);
    QPushButton* editButton() const { return m_editButton; }
    QMXEntryRecordButton* recordButton() const { return m_recordButton; }
    // Shown for an entry of a shared journal: its comments.
    QMXEntryCommentsButton* commentsButton() const { return m_commentsButton; }
    // The date and time; shortened with an ellipsis where the bar is narrow.
    QMXElidingLabel* dateField() const { return m_dateField; }
    QWidget* initialFirstResponder() override;

    bool validateAction(const QString& action, QAction* item) const override;

    // The window's controller offers the media's date and place to the entry.
    void askUserToUseInfoFromMedia(QMAttachment* attachment);

signals:
    // After the pane switched between reading and editing.
    void displayModeChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionDidChange();
    void requestMediaOfEntry();
    void moveInList(bool forward);
    void updateDateField();
    void updateEditButton();
    void windowBecameActive();
    void editorBecameActiveElsewhere(const platform::Notification& notification);
    bool isTrashSelected() const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_resultsController;
    std::shared_ptr<QMFilteredEntriesSelection> m_selectionManager;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    QMEntry* m_entry = nullptr;
    QMXEntryDisplayMode m_displayMode = QMXEntryDisplayModeReading;
    QMXEntryEditViewController* m_editController = nullptr;
    QMXEntryMetadataDetailViewController* m_metadataController = nullptr;
    QMXElidingLabel* m_dateField = nullptr;
    QPushButton* m_editButton = nullptr;
    QMXEntryRecordButton* m_recordButton = nullptr;
    QMXEntryCommentsButton* m_commentsButton = nullptr;
    QPointer<QWidget> m_watchedWindow;
    platform::ObserverToken m_activeEditorObserver;
    // The entry's date text; a new date or zone shows in the date field.
    std::unique_ptr<QMXEntryDateModel> m_entryDateModel;
    // Since the entry last entered editing, for the end-of-edit usage event.
    QElapsedTimer m_editingClock;
    QPointer<class QMXVersionsPopover> m_versionsPopover;
    std::unique_ptr<QMXEntryEditViewUsePhotoInfoProtocol> m_usePhotoInfo;
};
