// Writing changes to the index: scheduling on the maintainer's queue,
// persisting while deferred, and the reads and writes on the update context.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchLanguagesAhead.h"
#include "core/services/Search/QMSearchMaintainerState.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/HeapRetention.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/predicate/Expression.h"

#include <vector>

namespace {

// Objects (entries, tags, places…) read and written to the index at a time.
constexpr qsizetype kSearchWriteBatchSize = 200;

// The log texts of one metadata kind.
struct QMSearchMetadataMessages {
    QMLogFormatString<QString> updated;
    QMLogFormatString<QString, QString> updateFailed;
    QMLogFormatString<QString> deleted;
    QMLogFormatString<QString, QString> deleteFailed;
};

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

QString searchErrorText(const std::optional<QMError>& error)
{
    return error ? error->description() : QStringLiteral("(null)");
}

// What one entry's index row is written with.
struct QMSearchEntryRow {
    QString uuid;
    QString text;
    QString address;
    std::optional<QDateTime> lastModified;
    // The entry's own date, which searches list it by.
    std::optional<QDateTime> entryDate;
    // The text the row was last written with, when the save said.
    std::optional<QString> previousText;
};

// The addresses of the locations `ids`, by location, read as values.
QHash<platform::ManagedObjectID, QString> searchLocationAddresses(
    platform::ManagedObjectContext& context, const QList<platform::ManagedObjectID>& ids)
{
    QHash<platform::ManagedObjectID, QString> addresses;
    if (ids.isEmpty())
        return addresses;
    const QString locationKey = QStringLiteral("location");
    platform::FetchRequest request = QMLocation::fetchRequest();
    request.predicate = platform::Expression::evaluatedObject().in(ids);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.expressions = { platform::ExpressionDescription { locationKey, platform::Expression::evaluatedObject() } };
    request.propertiesToFetch = { QMLocationAttributes::address() };
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("Unable to read places for the search index: %@", fetched.error().description());
        return addresses;
    }
    for (const QVariantMap& location : fetched->dictionaries) {
        const QVariant id = location.value(locationKey);
        if (id.canConvert<platform::ManagedObjectID>())
            addresses.insert(
                id.value<platform::ManagedObjectID>(), location.value(QMLocationAttributes::address()).toString());
    }
    return addresses;
}

// The rows of the entries of `ids` still in the store, read as values (the
// five a row is made of, not every column of an entry object); entries
// without a uuid have nothing to name their row by.
std::vector<QMSearchEntryRow> searchEntryRows(platform::ManagedObjectContext& context,
    const QList<platform::ManagedObjectID>& ids, const QHash<platform::ManagedObjectID, QMSearchSavedBody>& savedBodies)
{
    const QString entryKey = QStringLiteral("entry");
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Expression::evaluatedObject().in(ids);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.expressions = { platform::ExpressionDescription { entryKey, platform::Expression::evaluatedObject() } };
    request.propertiesToFetch = { QMEntryAttributes::uuid(), QMEntryAttributes::markdownText(),
        QMEntryAttributes::richTextJSON(), QMEntryAttributes::modifiedDate(), QMEntryAttributes::normalizedGMTDate(),
        QMEntryRelationships::location() };
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("Unable to read entries for the search index: %@", fetched.error().description());
        return {};
    }
    QList<platform::ManagedObjectID> locations;
    for (const QVariantMap& entry : fetched->dictionaries) {
        const QVariant location = entry.value(QMEntryRelationships::location());
        if (location.canConvert<platform::ManagedObjectID>() && location.value<platform::ManagedObjectID>().isValid())
            locations.append(location.value<platform::ManagedObjectID>());
    }
    const QHash<platform::ManagedObjectID, QString> addresses = searchLocationAddresses(context, locations);
    std::vector<QMSearchEntryRow> rows;
    rows.reserve(size_t(fetched->dictionaries.size()));
    for (const QVariantMap& entry : fetched->dictionaries) {
        QMSearchEntryRow row;
        row.uuid = entry.value(QMEntryAttributes::uuid()).toString();
        if (row.uuid.isEmpty())
            continue;
        row.text = QMSearchMaintainer::searchTextForBody(entry.value(QMEntryAttributes::markdownText()).toString(),
            entry.value(QMEntryAttributes::richTextJSON()).toString());
        if (row.text.isNull())
            row.text = QStringLiteral("");
        const QVariant location = entry.value(QMEntryRelationships::location());
        if (location.canConvert<platform::ManagedObjectID>())
            row.address = addresses.value(location.value<platform::ManagedObjectID>());
        const QDateTime modifiedDate = entry.value(QMEntryAttributes::modifiedDate()).toDateTime();
        if (modifiedDate.isValid())
            row.lastModified = modifiedDate;
        const QDateTime entryDate = entry.value(QMEntryAttributes::normalizedGMTDate()).toDateTime();
        if (entryDate.isValid())
            row.entryDate = entryDate;
        const QVariant id = entry.value(entryKey);
        if (id.canConvert<platform::ManagedObjectID>()) {
            if (const auto saved = savedBodies.constFind(id.value<platform::ManagedObjectID>());
                saved != savedBodies.constEnd())
                row.previousText = QMSearchMaintainer::searchTextForBody(saved->markdown, saved->richTextJSON);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The identifying values of the objects `ids` of `kind` still in the store,
// read as values in one fetch: an import's places and tags come to
// thousands, each of which was a read of its own.
QStringList searchMetadataValues(platform::ManagedObjectContext& context, const QMSearchIndexedKind& kind,
    const QList<platform::ManagedObjectID>& ids)
{
    if (ids.isEmpty())
        return {};
    platform::FetchRequest request;
    request.entityName = kind.entityName;
    request.predicate = platform::Expression::evaluatedObject().in(ids);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { kind.identifyingAttribute };
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("Unable to read %@ for the search index: %@", kind.entityName, fetched.error().description());
        return {};
    }
    QStringList values;
    values.reserve(fetched->dictionaries.size());
    for (const QVariantMap& object : fetched->dictionaries)
        values.append(object.value(kind.identifyingAttribute).toString());
    return values;
}

// The texts of `rows` the tokenizer reads: the body's and the address's.
std::vector<QString> searchRowTexts(const std::vector<QMSearchEntryRow>& rows)
{
    std::vector<QString> texts;
    texts.reserve(rows.size() * 2);
    for (const QMSearchEntryRow& row : rows) {
        texts.push_back(row.text);
        if (!row.address.isEmpty())
            texts.push_back(row.address);
    }
    return texts;
}

// Writes `rows` in one transaction of the index; a row that fails is
// logged and the others are kept.
void writeSearchEntryRows(const std::shared_ptr<QMSearchIndexQueue>& queue, const std::vector<QMSearchEntryRow>& rows)
{
    if (rows.empty())
        return;
    bool ran = false;
    if (queue) {
        queue->inSearchIndex([&](QMSearchIndex* index) {
            if (!index)
                return;
            ran = true;
            const QMStatus committed = index->performInTransaction([&] {
                for (const QMSearchEntryRow& row : rows) {
                    QMError failure;
                    if (index->updateEntryWithID(row.uuid, row.text, row.address, row.lastModified, &failure,
                            row.previousText, row.entryDate)) {
                        QMLogVerbose("SI - UPDATED: %@", row.uuid);
                        continue;
                    }
                    const std::optional<QMError> error
                        = failure.domain().isEmpty() ? std::nullopt : std::optional<QMError>(failure);
                    QMLogError("Failed to update entry %@ in search index - %@", row.uuid, searchErrorText(error));
                }
            });
            if (!committed.ok())
                QMLogError("Failed to write %@ entries to the search index - %@", QString::number(rows.size()),
                    committed.error().description());
        });
    }
    if (!ran) {
        for (const QMSearchEntryRow& row : rows)
            QMLogError("Failed to update entry %@ in search index - %@", row.uuid, searchErrorText(std::nullopt));
    }
}

} // namespace

void QMSearchMaintainer::State::schedule(
    QMSearchKind kind, const ObjectIDs& modified, const Values& deleted, const QMSearchSavedBodies& savedBodies)
{
    operations.addOperation([weak = weak_from_this(), kind, modified, deleted, savedBodies] {
        std::shared_ptr<State> self = weak.lock();
        if (!self)
            return;
        // Decided now, not when the change was saved. Persisted requests keep
        // no bodies: their rows are retired when their text changed.
        if (self->mustDeferProcessing()) {
            self->persistForLater(kind, modified, deleted);
            return;
        }
        self->updateContext->perform([weak, kind, modified, deleted, savedBodies] {
            if (std::shared_ptr<State> state = weak.lock())
                state->updateInContext(kind, modified, deleted, savedBodies);
        });
    });
}

void QMSearchMaintainer::State::persistForLater(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    requests->enqueuePendingUpdateRequestsWithKind(kind, modified);
    requests->enqueuePendingDeleteRequestsWithKind(kind, deleted);
}

void QMSearchMaintainer::State::updateInContext(
    QMSearchKind kind, const ObjectIDs& modified, const Values& deleted, const QMSearchSavedBodies& savedBodies)
{
    Q_ASSERT_X(!platform::DispatchQueue::isMainThread(), "updateInContext",
        "Please invoke this API from the .updateContext queue!");
    // The update context merges no saves: objects it still holds would show
    // old values, so every pass reads the store afresh and lets go after.
    // Nothing keeps an object of a pass past it (the rows are copied out),
    // so the objects are destroyed, not only unregistered: a context that
    // lives as long as the maintainer would otherwise keep every entry it
    // ever read, with its values.
    updateContext->resetDestroyingObjects();
    noteHeldWrites(kind, modified, deleted);
    if (kind == QMSearchKind::Entry)
        updateEntriesInContext(modified, deleted, savedBodies);
    else
        updateMetadataInContext(QMSearchIndexedKindInfo(kind), modified, deleted);
    updateContext->resetDestroyingObjects();
}

// One fetch reads a batch's entries, one index transaction writes their
// rows, and the batch's objects are destroyed before the next batch: a pass
// over a large import holds one batch of entries at a time, and the index commits
// (and syncs to disk) once a batch instead of once an entry.
void QMSearchMaintainer::State::updateEntriesInContext(
    const ObjectIDs& modified, const Values& deleted, const QMSearchSavedBodies& savedBodies)
{
    const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue();
    QList<platform::ManagedObjectID> ids;
    ids.reserve(modified.size());
    for (const platform::ManagedObjectID& id : modified) {
        if (!id.isTemporaryID())
            ids.append(id);
    }
    QMSearchLanguagesAhead languages;
    for (qsizetype start = 0; start < ids.size(); start += kSearchWriteBatchSize) {
        if (handingOver) {
            // A quit does not wait for a large import's rows: the rest is
            // written at the next start.
            persistForLater(QMSearchKind::Entry, ObjectIDs(ids.cbegin() + start, ids.cend()), deleted);
            return;
        }
        const QList<platform::ManagedObjectID> batch = ids.mid(start, kSearchWriteBatchSize);
        const std::vector<QMSearchEntryRow> rows = searchEntryRows(*updateContext, batch, savedBodies.modified);
        updateContext->resetDestroyingObjects();
        // Read once to be copied out: the rows leave the store's row cache
        // too, which would otherwise keep the newest of a large import's.
        if (platform::PersistentStoreCoordinator* coordinator = updateContext->persistentStoreCoordinator())
            coordinator->forgetCachedRows(batch);
        languages.find(searchRowTexts(rows));
        languages.wait();
        writeSearchEntryRows(queue, rows);
    }
    // The deletions in one transaction: deleting a journal removes
    // thousands of entries.
    if (!deleted.isEmpty()) {
        const QList<QString> uuids(deleted.cbegin(), deleted.cend());
        QList<std::optional<QString>> previousTexts;
        previousTexts.reserve(uuids.size());
        for (const QString& uuid : uuids) {
            const auto saved = savedBodies.deleted.constFind(uuid);
            previousTexts.append(saved == savedBodies.deleted.constEnd()
                    ? std::nullopt
                    : std::optional<QString>(
                        QMSearchMaintainer::searchTextForBody(saved->markdown, saved->richTextJSON)));
        }
        QList<bool> removed(uuids.size(), false);
        QList<std::optional<QMError>> errors(uuids.size());
        if (queue) {
            queue->inSearchIndex([&](QMSearchIndex* index) {
                if (!index)
                    return;
                const QMStatus committed = index->performInTransaction([&] {
                    for (qsizetype i = 0; i < uuids.size(); ++i) {
                        QMError failure;
                        removed[i] = index->deleteEntryWithID(uuids.at(i), &failure, previousTexts.at(i));
                        if (!removed[i] && !failure.domain().isEmpty())
                            errors[i] = failure;
                    }
                });
                if (!committed.ok()) {
                    removed.fill(false);
                    errors.fill(committed.error());
                }
            });
        }
        for (qsizetype i = 0; i < uuids.size(); ++i) {
            if (removed.at(i))
                QMLogVerbose("SI - DELETED: %@", uuids.at(i));
            else
                QMLogWarn(
                    "Failed to remove entry %@ from search index - %@", uuids.at(i), searchErrorText(errors.at(i)));
        }
    }
    if (queue && (!ids.isEmpty() || !deleted.isEmpty())) {
        if (pendingPasses == 0)
            mergeTermListsIfGrown();
        rebuildIfManyRetiredRows();
    }
}

void QMSearchMaintainer::State::mergeTermListsIfGrown()
{
    if (const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue()) {
        queue->inSearchIndex([](QMSearchIndex* index) {
            QMError failure;
            if (index && !index->mergeTermListsIfGrown(&failure))
                QMLogWarn("Failed to merge the search index's term lists - %@", failure.description());
        });
    }
}

void QMSearchMaintainer::State::rebuildIfManyRetiredRows()
{
    const auto holdsMany = [](const std::shared_ptr<QMSearchIndexQueue>& queue) {
        bool many = false;
        if (queue)
            queue->inSearchIndex([&](QMSearchIndex* index) { many = index && index->holdsManyRetiredRows(); });
        return many;
    };
    if (rebuilding || !holdsMany(currentSearchQueue()))
        return;
    // Asked again when its turn comes: an earlier rebuild may have run since.
    operations.addOperation([weak = weak_from_this(), holdsMany] {
        std::shared_ptr<State> self = weak.lock();
        if (!self || self->rebuilding || !holdsMany(self->currentSearchQueue()))
            return;
        QMLogInfo("Rebuilding the search index: many of its rows were retired");
        self->rebuildIndex();
    });
}

// The rows of one pass go to the index in one transaction: an import's
// tags come to thousands, and a commit each (with its wait for the disk)
// was most of what its catch-up took.
void QMSearchMaintainer::State::updateMetadataInContext(
    const QMSearchIndexedKind& kind, const ObjectIDs& modified, const Values& deleted)
{
    const std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue();
    const QMSearchMetadataMessages messages = searchMetadataMessages(kind.kind);
    QList<platform::ManagedObjectID> ids;
    ids.reserve(modified.size());
    for (const platform::ManagedObjectID& id : modified) {
        if (!id.isTemporaryID())
            ids.append(id);
    }
    QStringList names;
    bool handedOver = false;
    for (qsizetype start = 0; start < ids.size(); start += kSearchWriteBatchSize) {
        if (handingOver) {
            persistForLater(kind.kind, ObjectIDs(ids.cbegin() + start, ids.cend()), deleted);
            handedOver = true;
            break;
        }
        for (const QString& data : searchMetadataValues(*updateContext, kind, ids.mid(start, kSearchWriteBatchSize))) {
            if (kind.kind != QMSearchKind::Place || !data.isEmpty())
                names.append(data);
        }
    }
    const QList<QString> removed = handedOver ? QList<QString>() : QList<QString>(deleted.cbegin(), deleted.cend());
    struct Outcome {
        bool done = false;
        std::optional<QMError> error;
    };
    QList<Outcome> updates(names.size());
    QList<Outcome> deletes(removed.size());
    if (queue && (!names.isEmpty() || !removed.isEmpty())) {
        queue->inSearchIndex([&](QMSearchIndex* index) {
            if (!index)
                return;
            const auto note = [](Outcome& outcome, bool done, const QMError& failure) {
                outcome.done = done;
                if (!done && !failure.domain().isEmpty())
                    outcome.error = failure;
            };
            const QMStatus committed = index->performInTransaction([&] {
                // A missing name is reported by the index and logged as a failure.
                for (qsizetype i = 0; i < names.size(); ++i) {
                    QMError failure;
                    note(updates[i], index->updateMetadata(names.at(i), kind.metadataType, &failure), failure);
                }
                for (qsizetype i = 0; i < removed.size(); ++i) {
                    QMError failure;
                    note(deletes[i], index->deleteMetadata(removed.at(i), kind.metadataType, &failure), failure);
                }
            });
            if (!committed.ok()) {
                for (QList<Outcome>* outcomes : { &updates, &deletes }) {
                    for (Outcome& outcome : *outcomes)
                        outcome = { false, committed.error() };
                }
            }
        });
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (updates.at(i).done)
            QMLogVerbose(messages.updated, names.at(i));
        else
            QMLogError(messages.updateFailed, names.at(i), searchErrorText(updates.at(i).error));
    }
    for (qsizetype i = 0; i < removed.size(); ++i) {
        if (deletes.at(i).done)
            QMLogVerbose(messages.deleted, removed.at(i));
        else
            QMLogWarn(messages.deleteFailed, removed.at(i), searchErrorText(deletes.at(i).error));
    }
}

void QMSearchMaintainer::State::processPendingChanges()
{
    QMLogInfo("Processing delayed Index Maintenance changes...");
    ++pendingPasses;
    // Written and read on the request context's queue only.
    auto replayedPages = std::make_shared<bool>(false);
    for (QMSearchKind kind : { QMSearchKind::Entry, QMSearchKind::Tag, QMSearchKind::Journal, QMSearchKind::Attachment,
             QMSearchKind::Place }) {
        // The request store's queue waits for each page's writes; the update
        // context never waits for that queue.
        requests->enumerateAndDequeuePendingRequestsWithKind(
            kind, [weak = weak_from_this(), kind, replayedPages](const ObjectIDs& updates, const Values& deletes) {
                std::shared_ptr<State> self = weak.lock();
                if (!self || (updates.isEmpty() && deletes.isEmpty()))
                    return;
                *replayedPages = true;
                self->updateContext->performAndWait([&] { self->replayPageInContext(kind, updates, deletes); });
            });
    }
    // The request context runs this after every kind's pass above. The
    // merge waits its turn behind a rebuild a page may have asked for, which
    // replaces the index's file.
    requests->context().perform([weak = weak_from_this(), replayedPages] {
        if (std::shared_ptr<State> self = weak.lock()) {
            self->updateContext->performAndWait([&] {
                self->commitHeldWrites();
                self->held.refused = false;
            });
            --self->pendingPasses;
            self->operations.addOperation([weak, replayed = *replayedPages] {
                if (std::shared_ptr<State> state = weak.lock())
                    state->mergeTermListsIfGrown();
                // An import's replay read and freed as much as the import
                // made; without this, 100,000 entries left about 50 MB
                // of free pages resident until the program quit.
                if (replayed)
                    platform::returnFreedHeap();
            });
        }
    });
}

void QMSearchMaintainer::State::setRebuilding(bool value)
{
    rebuilding = value;
    if (!mustDeferProcessing())
        processPendingChanges();
}
