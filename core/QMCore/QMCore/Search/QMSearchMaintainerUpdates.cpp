// Writing changes to the index: scheduling on the maintainer's queue,
// persisting while deferred, and the reads and writes on the update context.

#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Places/Records/QMLocation.h"
#include "QMCore/Search/QMSearchIndex.h"
#include "QMCore/Search/QMSearchMaintainerState.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObject.h"

namespace {

// The log texts of one metadata kind.
struct QMSearchMetadataMessages {
    // In the two-part texts the first placeholder takes the name or identifier and the second the
    // error text.
    QMLogFormatString<QString> updated;
    QMLogFormatString<QString, QString> updateFailed;
    QMLogFormatString<QString> deleted;
    QMLogFormatString<QString, QString> deleteFailed;
};

// Places use the texts after the switch. Entries share that exit, but updateInContext sends them
// to updateEntriesInContext, which logs its own messages.
QMSearchMetadataMessages searchMetadataMessages(QMSearchKind kind)
{
    switch (kind) {
    case QMSearchKind::Tag:
        return { "SI - UPDATED TAG: %@", "Failed to update tag %@ in search index - %@", "SI - DELETED TAG: %@",
            "Failed to remove tag %@ from search index - %@" };
    case QMSearchKind::Attachment:
        return { "SI - UPDATED Attachment: %@", "Failed to update attachment %@ in search index - %@",
            "SI - DELETED ATTACHMENT: %@", "Failed to remove attachment %@ from search index - %@" };
    case QMSearchKind::Journal:
        return { "SI - UPDATED JOURNAL: %@", "Failed to update journal %@ in search index - %@",
            "SI - DELETED JOURNAL: %@", "Failed to remove journal %@ from search index - %@" };
    case QMSearchKind::Place:
    case QMSearchKind::Entry:
        break;
    }
    return { "SI - UPDATED PLACE: %@", "Failed to update place %@ in search index - %@", "SI - DELETED PLACE: %@",
        "Failed to remove place %@ from search index - %@" };
}

// An absent error is normal when there was no open index to write to, so the log line still gets a
// text.
QString searchErrorText(const std::optional<QMError>& error)
{
    return error ? error->description() : QStringLiteral("(null)");
}

// Runs `write` on the index queue; false with no error when there is no
// usable index.
bool writeSearchIndex(const std::shared_ptr<QMSearchIndexQueue>& queue, std::optional<QMError>& error,
    const std::function<bool(QMSearchIndex&, QMError*)>& write)
{
    bool written = false;
    // Clears what an earlier call may have left, so an error afterwards belongs to this write.
    error.reset();
    if (!queue)
        return false;
    // inSearchIndex runs the block before it returns, which is why the locals can be captured by
    // reference. It must not be called from a block already on that queue.
    queue->inSearchIndex([&](QMSearchIndex* index) {
        if (!index)
            return;
        QMError failure;
        written = write(*index, &failure);
        // An error is passed on just when the write failed and filled in a domain; a failure
        // without one returns false and leaves `error` empty.
        if (!written && !failure.domain().isEmpty())
            error = failure;
    });
    return written;
}

} // namespace

// A change passes through two queues: the operation queue decides whether to defer it, and the
// update context's queue writes it. Both steps hold the state weakly, so a change still waiting
// when the state goes is dropped and does not prolong its life.
void QMSearchMaintainer::State::schedule(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    // The sets are captured by value because the caller's references may be gone when the
    // operation runs.
    operations.addOperation([weak = weak_from_this(), kind, modified, deleted] {
        std::shared_ptr<State> self = weak.lock();
        if (!self)
            return;
        // Decided now, not when the change was saved.
        if (self->mustDeferProcessing()) {
            self->persistForLater(kind, modified, deleted);
            return;
        }
        // Not waited for, so the operation queue is free for the next operation while the rows are
        // written.
        self->updateContext->perform([weak, kind, modified, deleted] {
            if (std::shared_ptr<State> state = weak.lock())
                state->updateInContext(kind, modified, deleted);
        });
    });
}

// Takes over changes that cannot be written now, either a whole batch from schedule or the
// unwritten rest of a pass that was interrupted.
void QMSearchMaintainer::State::persistForLater(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    requests->enqueuePendingUpdateRequestsWithKind(kind, modified);
    requests->enqueuePendingDeleteRequestsWithKind(kind, deleted);
}

// Must run on the update context's queue. The assertion catches just a call from the main thread;
// other wrong threads pass it.
void QMSearchMaintainer::State::updateInContext(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    Q_ASSERT_X(!platform::DispatchQueue::isMainThread(), "updateInContext",
        "Please invoke this API from the .updateContext queue!");
    // The update context merges no saves: objects it still holds would show
    // old values, so every pass reads the store afresh and lets go after.
    updateContext->reset();
    // Entries need a text, an address and a date for their row, while the other kinds are indexed
    // by a single value, so one generic routine serves them.
    if (kind == QMSearchKind::Entry)
        updateEntriesInContext(modified, deleted);
    else
        updateMetadataInContext(QMSearchIndexedKindInfo(kind), modified, deleted);
    updateContext->reset();
}

// Writes the modified entries first and the deletions after, so a uuid found in both sets ends up
// removed. A failed row is logged and the loop goes on.
void QMSearchMaintainer::State::updateEntriesInContext(const ObjectIDs& modified, const Values& deleted)
{
    // Fetched once, so the whole pass writes through one queue, kept alive by this pointer.
    const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue();
    for (auto it = modified.cbegin(); it != modified.cend(); ++it) {
        // Checked before each entry. If the flag is first seen at the third of five identifiers,
        // the third to fifth are stored along with all deletions, as none of those has been
        // handled yet. The deletion loop has no such check and runs to its end once begun.
        if (handingOver) {
            // A quit does not wait for a large import's rows: the rest is
            // written at the next start.
            persistForLater(QMSearchKind::Entry, ObjectIDs(it, modified.cend()), deleted);
            return;
        }
        const platform::ManagedObjectID& id = *it;
        // A temporary identifier belongs to an object not yet saved, so the store has nothing to
        // read for it.
        if (id.isTemporaryID())
            continue;
        const QMResult<platform::ManagedObject*> existing = updateContext->existingObjectWithID(id);
        // The result is dereferenced just when the lookup succeeded, and the cast gives null for
        // an object of another class. Either way the entry is skipped without a log line, which
        // also covers one deleted since the change was queued.
        auto* entry = existing ? dynamic_cast<QMEntry*>(*existing) : nullptr;
        if (!entry)
            continue;
        const QString uuid = entry->uuid();
        if (uuid.isEmpty())
            continue; // nothing to name its row by
        const QString text = QMSearchMaintainer::searchTextForEntry(*entry);
        QMLocation* location = entry->location();
        const QString address = location ? location->address() : QString();
        const QDateTime modifiedDate = entry->modifiedDate();
        // An invalid date becomes no date at all, so the index is not handed an unusable value.
        const std::optional<QDateTime> lastModified
            = modifiedDate.isValid() ? std::optional<QDateTime>(modifiedDate) : std::nullopt;
        std::optional<QMError> error;
        const bool written = writeSearchIndex(queue, error, [&](QMSearchIndex& index, QMError* failure) {
            // searchTextForEntry returns a null string for an entry without markdown. It is turned
            // into an empty, non-null one, and the entry still gets its row.
            return index.updateEntryWithID(
                uuid, text.isNull() ? QStringLiteral("") : text, address, lastModified, failure);
        });
        if (written)
            QMLogVerbose("SI - UPDATED: %@", uuid);
        else
            QMLogError("Failed to update entry %@ in search index - %@", uuid, searchErrorText(error));
    }
    // Deletions carry uuids, not object identifiers, because a deleted entry can no longer be read
    // from the store.
    for (const QString& uuid : deleted) {
        std::optional<QMError> error;
        const bool removed = writeSearchIndex(queue, error,
            [&](QMSearchIndex& index, QMError* failure) { return index.deleteEntryWithID(uuid, failure); });
        if (removed)
            QMLogVerbose("SI - DELETED: %@", uuid);
        else
            QMLogWarn("Failed to remove entry %@ from search index - %@", uuid, searchErrorText(error));
    }
}

// Follows the same course as the entry pass: hand over if asked, update, then delete. The kind's
// record supplies the attribute to read and the metadata type to write under.
void QMSearchMaintainer::State::updateMetadataInContext(
    const QMSearchIndexedKind& kind, const ObjectIDs& modified, const Values& deleted)
{
    const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue();
    const QMSearchMetadataMessages messages = searchMetadataMessages(kind.kind);
    for (auto it = modified.cbegin(); it != modified.cend(); ++it) {
        if (handingOver) {
            // The current object is part of what is stored, since the range starts at `it` and its
            // row has not been written.
            persistForLater(kind.kind, ObjectIDs(it, modified.cend()), deleted);
            return;
        }
        const platform::ManagedObjectID& id = *it;
        if (id.isTemporaryID())
            continue;
        const QMResult<platform::ManagedObject*> existing = updateContext->existingObjectWithID(id);
        if (!existing)
            continue;
        // The attribute is read by key, so no cast to a tag, journal, attachment or place class is
        // needed. A missing value becomes an empty text.
        const QString data = (*existing)->valueForKey(kind.identifyingAttribute).toString();
        // A place may well have no name, so it is passed over without a failure in the log; the
        // other kinds go on to the index.
        if (kind.kind == QMSearchKind::Place && data.isEmpty())
            continue;
        // A missing name is reported by the index and logged as a failure.
        std::optional<QMError> error;
        const bool written = writeSearchIndex(queue, error, [&](QMSearchIndex& index, QMError* failure) {
            return index.updateMetadata(data, kind.metadataType, failure);
        });
        if (written)
            QMLogVerbose(messages.updated, data);
        else
            QMLogError(messages.updateFailed, data, searchErrorText(error));
    }
    // Here too the values themselves arrive, as the objects that held them are gone.
    for (const QString& data : deleted) {
        std::optional<QMError> error;
        const bool removed = writeSearchIndex(queue, error, [&](QMSearchIndex& index, QMError* failure) {
            return index.deleteMetadata(data, kind.metadataType, failure);
        });
        if (removed)
            QMLogVerbose(messages.deleted, data);
        else
            QMLogWarn(messages.deleteFailed, data, searchErrorText(error));
    }
}

// Replays stored requests one kind after another, through the same updateInContext as live
// changes, so both follow the same rules.
void QMSearchMaintainer::State::processPendingChanges()
{
    QMLogInfo("Processing delayed Index Maintenance changes...");
    for (QMSearchKind kind : { QMSearchKind::Entry, QMSearchKind::Tag, QMSearchKind::Journal, QMSearchKind::Attachment,
             QMSearchKind::Place }) {
        // The request store's queue waits for each page's writes; the update
        // context never waits for that queue.
        requests->enumerateAndDequeuePendingRequestsWithKind(
            kind, [weak = weak_from_this(), kind](const ObjectIDs& updates, const Values& deletes) {
                std::shared_ptr<State> self = weak.lock();
                // An empty page would cost two context resets for nothing. The locked pointer also
                // keeps the state alive until the page is written.
                if (!self || (updates.isEmpty() && deletes.isEmpty()))
                    return;
                self->updateContext->performAndWait([&] { self->updateInContext(kind, updates, deletes); });
            });
    }
}

// The flag is stored before the question is asked, so the answer reflects the new value. Stored
// changes are replayed once nothing calls for deferral; otherwise they stay where they are.
void QMSearchMaintainer::State::setRebuilding(bool value)
{
    rebuilding = value;
    if (!mustDeferProcessing())
        processPendingChanges();
}
