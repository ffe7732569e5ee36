#pragma once
// What a journal window does to the entries it is given or has selected:
// deleting them (to the Trash or for good), restoring them from the Trash,
// starring them, and opening windows for a journal or an entry.
//
// Deleting asks through the kit's delete confirmation (the trash once,
// permanent deletion always), unless a test puts its own question.
//
// Main thread only.

#include <QList>

#include <functional>
#include <memory>

class JournalWindowRootViewController;
class TrashManager;
class QMEntry;
class QMJournal;

class QMXJournalWindowEntryCommands {
public:
    explicit QMXJournalWindowEntryCommands(JournalWindowRootViewController& root);

    void handleDeleteEntries(const QList<QMEntry*>& entries, bool permanently);
    void handleDeleteSelectedEntries(bool permanently);
    // Every entry the window lists, for good (the Trash's "Delete All").
    void handlePermanentlyDeleteAllEntries();
    void handleRestoreEntries(const QList<QMEntry*>& entries);
    void handleRestoreSelectedEntries();
    // Stars the selected entries unless all are starred; then unstars them.
    void toggleFavoriteForSelectedEntries();
    // Asks before deleting; true to go ahead. Replaced in tests.
    using DeletionConfirmation = std::function<bool(const QList<QMEntry*>& entries, bool permanently)>;
    void setDeletionConfirmation(DeletionConfirmation confirmation) { m_confirmDeletion = std::move(confirmation); }

    // A new journal window beside this one, on the same journals, showing
    // `journal` (all entries for none).
    void handleNewWindowForJournal(QMJournal* journal);
    // The entry in its own window; in this window's detail column while
    // there are no entry windows.
    void handleOpenEntryInNewWindow(QMEntry* entry);

private:
    // A trash manager whose undo goes to this window's undo manager.
    std::shared_ptr<TrashManager> trashManager() const;

    JournalWindowRootViewController& m_root;
    DeletionConfirmation m_confirmDeletion;
};
