#pragma once
// The content of every journal window: a three-column split view (the
// sidebar of journals, the entries column, the detail column) and the
// owner of the window's filter, the one entry list that every pane of the
// window shares, with its photo counter and selection plug-ins. It answers
// the entry commands that travel up the responder chain (reading, editing,
// deleting, restoring, starring, new windows and new entries), moves the
// keyboard focus between the columns and validates the commands.
//
// Split by subject: JournalWindowRootViewController.cpp (columns, focus,
// reading, validation), …Columns.cpp (what the sidebar and the panes reach
// outside themselves), …Commands.cpp (deleting, restoring, starring,
// windows), …NewEntry.cpp (new entries).
//
// Deleting asks through the kit's delete confirmation (the trash once,
// permanent deletion always), unless a test puts its own question.
//
// Main thread only.

#include "QMXKit/Extensions/QMXViewController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QSplitter;
class QMAttachment;
class QMEntry;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMJournal;
class QMLocation;
class QMPhoto;
class QMXDetailAreaViewController;
class QMXEntryDisplayViewController;
class QMXJournalContentsViewController;
class QMXSideMenuViewController;
class QMXTimeLineViewController;
class WorkPaneViewController;

namespace platform {
class ManagedObjectContext;
}

inline const QString RootViewControllerSplitViewAutoSaveName = QStringLiteral("RootViewControllerSplitViewAutoSaveName");

class JournalWindowRootViewController : public QMXViewController {
    Q_OBJECT
public:
    // Creates the window's filter on `context` with its photo counter and
    // selection, before any view exists.
    explicit JournalWindowRootViewController(platform::ManagedObjectContext* context, QObject* parent = nullptr);
    ~JournalWindowRootViewController() override;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filterController() const { return m_filter; }
    std::shared_ptr<QMFilteredEntriesSelection> selection() const;
    // The selected entries in the selection's order; empty when none.
    QList<QMEntry*> selectedEntries() const;

    // Columns, set when the view loads.
    QSplitter* splitView() const { return m_splitView; }
    QMXSideMenuViewController* sideMenuViewController() const { return m_sideMenu; }
    QWidget* sideMenuSplitViewItem() const;
    QMXJournalContentsViewController* journalContents() const { return m_journalContents; }
    QMXDetailAreaViewController* detailController() const { return m_detailController; }
    QMXEntryDisplayViewController* entryDisplayController() const { return m_entryDisplayController; }

    QWidget* initialFirstResponder() override;

    // The root view controller of the window `controller` lies in; null
    // outside a journal window.
    static JournalWindowRootViewController* enclosingRootViewController(QObject* controller);

    // ---- Reading and editing ----
    void handleReadForEntry(QMEntry* entry);
    void handleReadForEntries(const QList<QMEntry*>& entries);
    void handleReadWithoutDismissalForEntry(QMEntry* entry);
    void handleReadWithoutDismissalForEntries(const QList<QMEntry*>& entries);
    void handleReadForAttachment(QMAttachment* attachment);
    void handleReadWithoutDismissalForAttachment(QMAttachment* attachment);
    void handleEditForEntry(QMEntry* entry);
    void toggleEditingEntry();

    // ---- Deleting, restoring, starring (…Commands.cpp) ----
    void handleDeleteEntries(const QList<QMEntry*>& entries, bool permanently);
    void handleDeleteSelectedEntries(bool permanently);
    void handlePermanentlyDeleteAllEntries();
    void handleRestoreEntries(const QList<QMEntry*>& entries);
    void toggleFavoriteForSelectedEntries();
    // Asks before deleting; true to go ahead. Replaced in tests.
    using DeletionConfirmation = std::function<bool(const QList<QMEntry*>& entries, bool permanently)>;
    void setDeletionConfirmation(DeletionConfirmation confirmation) { m_confirmDeletion = std::move(confirmation); }

    // ---- Windows (…Commands.cpp) ----
    void handleNewWindowForJournal(QMJournal* journal);
    void handleOpenEntryInNewWindow(QMEntry* entry);

    // ---- New entries (…NewEntry.cpp) ----
    QMEntry* handleNewEntry();
    void handleNewEntryForLocation(QMLocation* location);
    void handleNewEntryForDate(const QDateTime& date);
    void handleNewEntryInNewWindow();
    QMEntry* handleNewEntryForAudioDatas(const QList<QByteArray>& datas);
    QMEntry* handleNewEntryForProcessedImageDatas(const QList<QByteArray>& datas);
    // Photos of a new entry: oldest first, undated last.
    static void orderPhotosOldestFirst(QList<QMPhoto*>& photos);
    // While the entry has no place: the place (and date) of the first
    // located photo, else the date of the first dated one.
    static void takePlaceAndDateFromPhotos(QMEntry* entry, const QList<QMPhoto*>& photos);
    // The journal a new entry goes to: the shown journal with the lowest
    // sort order, else the default journal.
    QMJournal* preferredJournal() const;

    // ---- Focus between the columns ----
    void moveRight();
    void moveLeft();
    // The column holding the focus, counted from 0 (0 without one).
    int currentColumn() const;

    bool validateAction(const QString& action, QAction* item) const override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCommands();
    void registerEntryCommands();
    // The sidebar's and the panes' ways out of the window
    // (…Columns.cpp).
    void connectSideMenu();
    void connectWorkPane(WorkPaneViewController* pane);
    void connectTimeline(QMXTimeLineViewController* timeline);
    void moveFocus(int step);
    void saveSplitViewWidths() const;
    // False when no usable widths are stored.
    bool restoreSplitViewWidths();
    bool addsLocationAutomatically() const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    QSplitter* m_splitView = nullptr;
    QMXSideMenuViewController* m_sideMenu = nullptr;
    QMXJournalContentsViewController* m_journalContents = nullptr;
    QMXDetailAreaViewController* m_detailController = nullptr;
    QMXEntryDisplayViewController* m_entryDisplayController = nullptr;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    DeletionConfirmation m_confirmDeletion;
};
