#include "QMCore/Search/QMPagedEntrySearchOperation.h"

#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Search/QMSearchIndexQueue.h"
#include "QMCore/Search/QMSearchMetadataObjects.h"
#include "QMCore/Store/QMManagedObjectContext.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QSet>

QMPagedEntrySearchOperation::QMPagedEntrySearchOperation(const QString& searchString,
                                                         platform::ManagedObjectContext& context,
                                                         QMSearchIndexQueue& searchQueue)
    : m_searchString(searchString), m_context(context), m_searchQueue(searchQueue)
{
}

QMPagedEntrySearchOperation::~QMPagedEntrySearchOperation() = default;

QList<platform::ManagedObject*> QMPagedEntrySearchOperation::metadataResults() const
{
    std::lock_guard lock(m_mutex);
    return m_metadataResults;
}

QList<platform::ManagedObjectID> QMPagedEntrySearchOperation::firstPage() const
{
    std::lock_guard lock(m_mutex);
    return m_firstPage;
}

QList<platform::ManagedObjectID> QMPagedEntrySearchOperation::entryResults() const
{
    std::lock_guard lock(m_mutex);
    return m_entryResults;
}

QList<platform::ManagedObjectID> QMPagedEntrySearchOperation::allEntriesResults() const
{
    std::lock_guard lock(m_mutex);
    return m_allEntriesResults;
}

QList<platform::ManagedObjectID> QMPagedEntrySearchOperation::orderedMatches(
    const QSet<QString>& uuids, const std::optional<platform::ManagedObjectID>& journal)
{
    QList<platform::ManagedObjectID> matches;
    if (uuids.isEmpty())
        return matches;
    platform::PersistentStoreCoordinator* coordinator = m_context.persistentStoreCoordinator();
    if (!coordinator)
        return matches;
    // Every entry's key and identifier in date order, matched here: a list
    // of tens of thousands of identifiers costs SQLite more as parameters
    // than the one ordered pass over the table does.
    platform::FetchRequest request = QMEntry::fetchRequest();
    if (journal)
        request.predicate = platform::Expression::keyPath(QMEntryRelationships::journal()).equalTo(*journal);
    request.sortDescriptors = { { QMEntryAttributes::normalizedGMTDate(), false } };
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.textBesideIDs = QMEntryAttributes::uuid();
    QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(coordinator);
    reader.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
        if (!found) {
            QMLogWarn("Error ordering search results: %@", found.error().description());
            return;
        }
        for (qsizetype i = 0; i < found->objectIDs.size() && i < found->textsBesideIDs.size(); ++i) {
            if (uuids.contains(found->textsBesideIDs.at(i)))
                matches.append(found->objectIDs.at(i));
        }
    });
    return matches;
}

void QMPagedEntrySearchOperation::main()
{
    if (isCancelled())
        return;
    QStringList uuids;
    QList<QMSearchMetadataResult> hits;
    m_searchQueue.inSearchIndex([&](QMSearchIndex* index) {
        if (!index)
            return;
        uuids = index->uuidsForSearchString(m_searchString);
        hits = index->metadataForSearchString(m_searchString);
    });
    if (isCancelled())
        return;

    QList<platform::ManagedObject*> metadata;
    QList<platform::ManagedObjectID> attachmentEntries;
    if (!hits.isEmpty()) {
        m_context.performAndWait([&] {
            QList<QMEntry*> entries;
            for (const QMSearchMetadataResult& hit : hits)
                metadata.append(QMSearchMetadataObjects(hit, m_context, entries));
            for (QMEntry* entry : entries)
                attachmentEntries.append(entry->platform::ManagedObject::objectID());
        });
    }
    const QSet<QString> matched(uuids.cbegin(), uuids.cend());
    QList<platform::ManagedObjectID> shown = orderedMatches(matched, m_journal);
    shown.append(attachmentEntries);
    {
        std::lock_guard lock(m_mutex);
        m_metadataResults = metadata;
        m_firstPage = shown.mid(0, m_pageSize);
    }
    if (isCancelled())
        return;
    if (m_firstPageBlock)
        m_firstPageBlock();

    QList<platform::ManagedObjectID> all = m_journal ? orderedMatches(matched, std::nullopt) : shown.mid(0, shown.size() - attachmentEntries.size());
    std::lock_guard lock(m_mutex);
    m_entryResults = std::move(shown);
    m_allEntriesResults = std::move(all);
}
