// Trashing, restoring and deleting lists of entries for the interface, saving once and registering
// the undo.
#include "core/entities/ModelExtensions/TrashManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

QMStatus saveWhenChanged(platform::ManagedObjectContext& context)
{
    // Pending changes are processed by the save itself.
    if (!context.hasChanges())
        return {};
    return context.save();
}

bool reportStatus(const QMStatus& status, QMError* error)
{
    if (status.ok())
        return true;
    if (error)
        *error = status.error();
    return false;
}

} // namespace

QMStatus TrashManager::apply(Move move, const QList<QMEntry*>& entries)
{
    if (!entries.isEmpty() && entries.first()) {
        if (platform::ManagedObjectContext* context = entries.first()->managedObjectContext()) {
            // One change for the whole list: each entry's move looks up the
            // Trash in a block of its own, and every such block ending on its
            // own told the lists and the sidebar of one entry's move (30,000
            // entries held the window for minutes).
            context->performAndWait([&] {
                for (QMEntry* entry : entries) {
                    if (!entry)
                        continue;
                    if (move == Move::toTrash)
                        (void)entry->moveToTrash();
                    else
                        (void)entry->restoreFromTrash();
                }
            });
            if (QMStatus saved = saveWhenChanged(*context); !saved.ok())
                return saved;
        }
    }
    if (!m_undoManager)
        return {};
    // The undo is the opposite list operation on the same list; a
    // shared-owned manager is kept alive by it.
    const std::shared_ptr<TrashManager> keepAlive = weak_from_this().lock();
    TrashManager* self = this;
    const Move opposite = move == Move::toTrash ? Move::fromTrash : Move::toTrash;
    m_undoManager->registerUndo([keepAlive, self, opposite, entries] { (void)self->apply(opposite, entries); });
    if (!m_undoManager->isUndoing() && !m_undoManager->isRedoing()) {
        if (move == Move::toTrash)
            m_undoManager->setActionName(QMCoreLocalizedString(
                QStringLiteral("Move %d to Trash"), QStringLiteral("Text for the Trash Undo Action"))
                                             .replace(QStringLiteral("%d"), QString::number(entries.size())));
        else
            m_undoManager->setActionName(QMCoreLocalizedString(
                QStringLiteral("Restore %ld Entries"), QStringLiteral("Text for the Restore Undo Action"))
                                             .replace(QStringLiteral("%ld"), QString::number(entries.size())));
    }
    return {};
}

QMStatus TrashManager::trashEntries(const QList<QMEntry*>& entries)
{
    return apply(Move::toTrash, entries);
}

QMStatus TrashManager::restoreEntries(const QList<QMEntry*>& entries)
{
    return apply(Move::fromTrash, entries);
}

QMStatus TrashManager::restoreEntry(QMEntry* entry)
{
    return restoreEntries(QList<QMEntry*> { entry });
}

QMStatus TrashManager::deleteEntries(const QList<QMEntry*>& entries)
{
    if (!entries.isEmpty() && entries.first()) {
        if (platform::ManagedObjectContext* context = entries.first()->managedObjectContext()) {
            context->performAndWait([&] {
                for (QMEntry* entry : entries) {
                    if (entry)
                        context->deleteObject(entry);
                }
            });
            if (QMStatus saved = saveWhenChanged(*context); !saved.ok())
                return saved;
        }
    }
    if (m_undoManager)
        m_undoManager->removeAllActions();
    return {};
}

QMStatus TrashManager::deleteEntry(QMEntry* entry)
{
    return deleteEntries(QList<QMEntry*> { entry });
}

bool TrashManager::trashEntries(const QList<QMEntry*>& entries, QMError* error)
{
    return reportStatus(trashEntries(entries), error);
}

bool TrashManager::restoreEntries(const QList<QMEntry*>& entries, QMError* error)
{
    return reportStatus(restoreEntries(entries), error);
}

bool TrashManager::restoreEntry(QMEntry* entry, QMError* error)
{
    return reportStatus(restoreEntry(entry), error);
}

bool TrashManager::deleteEntries(const QList<QMEntry*>& entries, QMError* error)
{
    return reportStatus(deleteEntries(entries), error);
}

bool TrashManager::deleteEntry(QMEntry* entry, QMError* error)
{
    return reportStatus(deleteEntry(entry), error);
}
