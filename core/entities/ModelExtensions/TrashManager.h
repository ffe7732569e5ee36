#pragma once
// Trashes, restores and deletes lists of entries for the user interface,
// saving the entries' context and registering the opposite action with an
// undo manager when one is set. All entries of one list share one context
// (only the first entry's context is saved); call on that context's queue,
// the thread the undo manager is used on.
//
// The registered undo actions call the manager: own it by a std::shared_ptr
// (the actions then keep it alive) or keep it alive while the undo manager
// holds its actions.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QList>

#include <memory>

class QMEntry;

namespace platform {
class UndoManager;
}

class QMCOREENTITIES_EXPORT TrashManager : public std::enable_shared_from_this<TrashManager> {
public:
    TrashManager() = default;

    // Where trash and restore register their undo; none means no undo. The
    // manager does not own it; it must outlive the manager's use of it.
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager) { m_undoManager = undoManager; }

    // Moves each entry to the Trash, saves when there are changes and
    // registers a restore of the same list as the undo. A failed save is
    // returned and registers nothing.
    QMStatus trashEntries(const QList<QMEntry*>& entries);
    // Restores each entry into the journal it left, saves and registers a
    // trash of the same list as the undo.
    QMStatus restoreEntries(const QList<QMEntry*>& entries);
    QMStatus restoreEntry(QMEntry* entry);
    // Deletes the entries for good, saves, and clears the undo manager
    // (deleted entries cannot come back by undo), also for an empty list.
    QMStatus deleteEntries(const QList<QMEntry*>& entries);
    QMStatus deleteEntry(QMEntry* entry);

    // The error-reporting forms: true on success, else false with `error`
    // set (when given).
    bool trashEntries(const QList<QMEntry*>& entries, QMError* error);
    bool restoreEntries(const QList<QMEntry*>& entries, QMError* error);
    bool restoreEntry(QMEntry* entry, QMError* error);
    bool deleteEntries(const QList<QMEntry*>& entries, QMError* error);
    bool deleteEntry(QMEntry* entry, QMError* error);

private:
    enum class Move { toTrash, fromTrash };
    QMStatus apply(Move move, const QList<QMEntry*>& entries);

    platform::UndoManager* m_undoManager = nullptr;
};
