// One search of the user's entries: its journal and paging, the index's entry and metadata hits,
// and matching places.
#include "core/services/Search/QMEntrySearchOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/services/Search/QMSearchMetadataObjects.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <algorithm>

namespace {

// The entries whose identifiers are listed, in one journal when one is given.
platform::FetchRequest entriesWithIdentifiersRequest(
    const QStringList& uuids, const std::optional<platform::ManagedObjectID>& journal)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    platform::Predicate matching = platform::Expression::keyPath(QMEntryAttributes::uuid()).in(QVariant(uuids));
    if (journal)
        matching = matching && platform::Expression::keyPath(QMEntryRelationships::journal()).equalTo(*journal);
    request.predicate = std::move(matching);
    return request;
}

// Up to this many entries are looked up by key when kept to a journal.
constexpr qsizetype kJournalKeyLookupLimit = 1024;
// Identifiers looked up in one fetch once the first page is shown.
constexpr qsizetype kListedPageSize = 1024;

} // namespace

QMEntrySearchOperation::QMEntrySearchOperation(
    const QString& searchString, platform::ManagedObjectContext& context, QMSearchIndexQueue& searchQueue)
    : m_searchString(searchString)
    , m_context(context)
    , m_coordinator(context.persistentStoreCoordinator())
    , m_searchQueue(searchQueue)
{
}

QMEntrySearchOperation::~QMEntrySearchOperation() = default;

// ---- fields ----

QMJournal* QMEntrySearchOperation::journal() const
{
    std::lock_guard lock(m_mutex);
    return m_journal;
}

void QMEntrySearchOperation::setJournal(QMJournal* journal)
{
    std::optional<platform::ManagedObjectID> id;
    if (journal)
        id = journal->platform::ManagedObject::objectID();
    std::lock_guard lock(m_mutex);
    m_journal = journal;
    m_journalID = std::move(id);
}

std::optional<platform::ManagedObjectID> QMEntrySearchOperation::journalID() const
{
    std::lock_guard lock(m_mutex);
    return m_journalID;
}

void QMEntrySearchOperation::setPageSize(int size)
{
    std::lock_guard lock(m_mutex);
    m_pageSize = std::max(1, size);
}

int QMEntrySearchOperation::pageSize() const
{
    std::lock_guard lock(m_mutex);
    return m_pageSize;
}

void QMEntrySearchOperation::setFirstPageBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_firstPageBlock = std::move(block);
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::firstPage() const
{
    std::lock_guard lock(m_mutex);
    return m_firstPage;
}

QStringList QMEntrySearchOperation::firstPageIdentifiers() const
{
    std::lock_guard lock(m_mutex);
    return m_firstPageIdentifiers;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::entryResultIDs() const
{
    std::lock_guard lock(m_mutex);
    return m_entryResults;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::allEntriesResultIDs() const
{
    std::lock_guard lock(m_mutex);
    return m_allEntriesResults;
}

template <typename T> QList<T*> QMEntrySearchOperation::objectsHere(const QList<platform::ManagedObjectID>& ids) const
{
    QList<T*> objects;
    objects.reserve(ids.size());
    for (const platform::ManagedObjectID& id : ids) {
        if (auto* object = dynamic_cast<T*>(m_context.objectWithID(id)))
            objects.append(object);
    }
    return objects;
}

template <typename T> static QList<platform::ManagedObjectID> idsOf(const QList<T*>& objects)
{
    QList<platform::ManagedObjectID> ids;
    ids.reserve(objects.size());
    for (T* object : objects)
        ids.append(object->platform::ManagedObject::objectID());
    return ids;
}

QList<QMEntry*> QMEntrySearchOperation::entryResults() const
{
    return objectsHere<QMEntry>(entryResultIDs());
}

void QMEntrySearchOperation::setEntryResults(const QList<QMEntry*>& results)
{
    QList<platform::ManagedObjectID> ids = idsOf(results);
    std::lock_guard lock(m_mutex);
    m_entryResults = std::move(ids);
}

QList<QMEntry*> QMEntrySearchOperation::allEntriesResults() const
{
    return objectsHere<QMEntry>(allEntriesResultIDs());
}

void QMEntrySearchOperation::setAllEntriesResults(const QList<QMEntry*>& results)
{
    QList<platform::ManagedObjectID> ids = idsOf(results);
    std::lock_guard lock(m_mutex);
    m_allEntriesResults = std::move(ids);
}

QList<platform::ManagedObject*> QMEntrySearchOperation::metadataResults() const
{
    QList<platform::ManagedObjectID> ids;
    {
        std::lock_guard lock(m_mutex);
        ids = m_metadataResults;
    }
    return objectsHere<platform::ManagedObject>(ids);
}

void QMEntrySearchOperation::setMetadataResults(const QList<platform::ManagedObject*>& results)
{
    QList<platform::ManagedObjectID> ids = idsOf(results);
    std::lock_guard lock(m_mutex);
    m_metadataResults = std::move(ids);
}

QList<QMSearchMetadataResult> QMEntrySearchOperation::unmappedMetadataResults() const
{
    std::lock_guard lock(m_mutex);
    return m_unmappedMetadataResults;
}

void QMEntrySearchOperation::setUnmappedMetadataResults(const QList<QMSearchMetadataResult>& results)
{
    std::lock_guard lock(m_mutex);
    m_unmappedMetadataResults = results;
}

QList<QMLocation*> QMEntrySearchOperation::addresses() const
{
    QList<platform::ManagedObjectID> ids;
    {
        std::lock_guard lock(m_mutex);
        ids = m_addresses;
    }
    return objectsHere<QMLocation>(ids);
}

void QMEntrySearchOperation::setAddresses(const QList<QMLocation*>& results)
{
    QList<platform::ManagedObjectID> ids = idsOf(results);
    std::lock_guard lock(m_mutex);
    m_addresses = std::move(ids);
}

QList<QMLocation*> QMEntrySearchOperation::cities() const
{
    QList<platform::ManagedObjectID> ids;
    {
        std::lock_guard lock(m_mutex);
        ids = m_cities;
    }
    return objectsHere<QMLocation>(ids);
}

void QMEntrySearchOperation::setCities(const QList<QMLocation*>& results)
{
    QList<platform::ManagedObjectID> ids = idsOf(results);
    std::lock_guard lock(m_mutex);
    m_cities = std::move(ids);
}

QMEntrySearchOperation::StoreReads QMEntrySearchOperation::firstPageStoreReads() const
{
    std::lock_guard lock(m_mutex);
    return m_storeReads;
}

// ---- the run ----

void QMEntrySearchOperation::countStoreRead(qsizetype rows)
{
    if (!m_countStoreReads)
        return;
    std::lock_guard lock(m_mutex);
    ++m_storeReads.fetches;
    m_storeReads.rows += rows;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::entriesNamed(const QStringList& uuids,
    const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader)
{
    QList<platform::ManagedObjectID> named;
    if (uuids.isEmpty())
        return named;
    countStoreRead(uuids.size());
    platform::FetchRequest request = entriesWithIdentifiersRequest(uuids, journal);
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.textBesideIDs = QMEntryAttributes::uuid();
    const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("Error reading search results: %@", found.error().description());
        return named;
    }
    QHash<QString, platform::ManagedObjectID> byUUID;
    for (qsizetype i = 0; i < found->objectIDs.size() && i < found->textsBesideIDs.size(); ++i)
        byUUID.insert(found->textsBesideIDs.at(i), found->objectIDs.at(i));
    named.reserve(byUUID.size());
    for (const QString& uuid : uuids) {
        // An identifier the index holds twice is listed once.
        if (const auto id = byUUID.constFind(uuid); id != byUUID.constEnd()) {
            named.append(*id);
            byUUID.erase(id);
        }
    }
    return named;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::firstOfListed(const QStringList& uuids,
    const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader, int wanted,
    qsizetype& next)
{
    // Within a journal a slice of the list may hold few of its entries.
    const qsizetype slice = journal ? std::max(256, 4 * wanted) : wanted;
    QList<platform::ManagedObjectID> first;
    next = 0;
    while (first.size() < wanted && next < uuids.size() && !stopped()) {
        const QStringList part = uuids.mid(next, slice);
        next += part.size();
        first.append(entriesNamed(part, journal, reader));
    }
    return first;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::restOfListed(
    const QStringList& uuids, qsizetype from, platform::ManagedObjectContext& reader)
{
    QList<platform::ManagedObjectID> rest;
    for (qsizetype start = from; start < uuids.size() && !stopped(); start += kListedPageSize)
        rest.append(entriesNamed(uuids.mid(start, kListedPageSize), std::nullopt, reader));
    return rest;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::newestRowMatches(
    const QSet<QString>& uuids, platform::ManagedObjectContext& reader, int limit, int& rowsRead)
{
    QList<platform::ManagedObjectID> matches;
    rowsRead = 0;
    if (uuids.isEmpty())
        return matches;
    // The newest rows' keys and identifiers, matched here: a slice of the
    // date order costs SQLite far less than sorting every match would.
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.sortDescriptors = { { QMEntryAttributes::normalizedGMTDate(), false } };
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.textBesideIDs = QMEntryAttributes::uuid();
    request.fetchLimit = limit;
    const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("Error ordering search results: %@", found.error().description());
        return matches;
    }
    rowsRead = int(found->objectIDs.size());
    countStoreRead(rowsRead);
    for (qsizetype i = 0; i < found->objectIDs.size() && i < found->textsBesideIDs.size(); ++i) {
        if (uuids.contains(found->textsBesideIDs.at(i)))
            matches.append(found->objectIDs.at(i));
    }
    return matches;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::orderedMatches(const QStringList& uuids,
    const std::optional<platform::ManagedObjectID>& journal, platform::ManagedObjectContext& reader)
{
    if (uuids.isEmpty())
        return {};
    countStoreRead(uuids.size());
    // Found by identifier and sorted by SQLite, the list one parameter: for
    // a common word half the rows, without reading every row's identifier.
    platform::FetchRequest request = entriesWithIdentifiersRequest(uuids, journal);
    request.sortDescriptors = { { QMEntryAttributes::normalizedGMTDate(), false } };
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("Error ordering search results: %@", found.error().description());
        return {};
    }
    return found->objectIDs;
}

QStringList QMEntrySearchOperation::identifiersOf(
    const QList<platform::ManagedObjectID>& ids, platform::ManagedObjectContext& reader)
{
    QStringList identifiers;
    if (ids.isEmpty())
        return identifiers;
    // One look-up by key for the whole page, its rows' identifiers read
    // beside their keys without making objects.
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Expression::evaluatedObject().in(ids);
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    request.textBesideIDs = QMEntryAttributes::uuid();
    const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("Error reading the search results' identifiers: %@", found.error().description());
        return identifiers;
    }
    QHash<platform::ManagedObjectID, QString> byID;
    for (qsizetype i = 0; i < found->objectIDs.size() && i < found->textsBesideIDs.size(); ++i)
        byID.insert(found->objectIDs.at(i), found->textsBesideIDs.at(i));
    identifiers.reserve(ids.size());
    for (const platform::ManagedObjectID& id : ids)
        identifiers.append(byID.value(id));
    return identifiers;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::inJournal(const QList<platform::ManagedObjectID>& ids,
    const platform::ManagedObjectID& journal, platform::ManagedObjectContext& reader)
{
    QList<platform::ManagedObjectID> kept;
    if (ids.isEmpty())
        return kept;
    // In no order, the order being that of `ids`: a few looked up by key;
    // for many, every key of the journal, which its index holds, costs less
    // than a list of them all.
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMEntryRelationships::journal()).equalTo(journal);
    if (ids.size() <= kJournalKeyLookupLimit)
        request.predicate = platform::Expression::evaluatedObject().in(ids) && *request.predicate;
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    const QMResult<platform::FetchRequestResult> found = reader.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("Error ordering search results: %@", found.error().description());
        return kept;
    }
    const QSet<platform::ManagedObjectID> members(found->objectIDs.cbegin(), found->objectIDs.cend());
    for (const platform::ManagedObjectID& id : ids) {
        if (members.contains(id))
            kept.append(id);
    }
    return kept;
}

QList<platform::ManagedObjectID> QMEntrySearchOperation::newestMatches(const QStringList& uuids,
    const QSet<QString>& matched, const std::optional<platform::ManagedObjectID>& journal,
    platform::ManagedObjectContext& reader, int wanted, bool& complete, bool& dense)
{
    // A common word fills the page from the first few hundred rows; a rare
    // one is found by its identifiers at once, and needs no second pass.
    // Within a journal SQLite would take the journal's index and sort all
    // its rows even for a slice, so the slice comes from every journal's
    // rows in date order and keeps the journal's matches.
    const int slice = std::max(256, 4 * wanted);
    complete = true;
    dense = false;
    if (uuids.size() <= slice)
        return orderedMatches(uuids, journal, reader);
    int read = 0;
    QList<platform::ManagedObjectID> matches = newestRowMatches(matched, reader, slice, read);
    complete = read < slice;
    // Where most rows match, one pass over every row costs less than
    // finding each match by its identifier.
    dense = matches.size() * 4 >= read * 3;
    if (journal && !isCancelled())
        matches = inJournal(matches, *journal, reader);
    if (complete || matches.size() >= wanted || isCancelled())
        return matches;
    complete = true;
    return orderedMatches(uuids, journal, reader);
}

namespace {

// What the index holds for the search text: the matching entries'
// identifiers, newest first, and the metadata hits.
struct IndexHits {
    QStringList uuids;
    // Some matches have no date in the index: the store orders them.
    bool undated = false;
    QList<QMSearchMetadataResult> metadata;
};

// Stops reading once `stop` says so; the hits are then incomplete.
IndexHits searchIndexHits(QMSearchIndexQueue& searchQueue, const QString& searchString,
    const std::function<bool()>& stop, bool withMetadata = true)
{
    IndexHits hits;
    searchQueue.inSearchIndex([&](QMSearchIndex* index) {
        if (!index)
            return;
        QMSearchIndex::NewestFirst found = index->entryIDsNewestFirst(searchString, stop);
        hits.uuids = std::move(found.entryIDs);
        hits.undated = found.undated;
        if (!found.stopped && withMetadata)
            hits.metadata = index->metadataForSearchString(searchString);
    });
    return hits;
}

// The metadata hits alone (a small table, whatever the prefix).
QList<QMSearchMetadataResult> searchIndexMetadata(QMSearchIndexQueue& searchQueue, const QString& searchString)
{
    QList<QMSearchMetadataResult> metadata;
    searchQueue.inSearchIndex([&](QMSearchIndex* index) {
        if (index)
            metadata = index->metadataForSearchString(searchString);
    });
    return metadata;
}

// The objects the metadata hits name, and the entries of the attachment
// hits, as IDs: read on the run's own context, whose objects go with it.
struct MetadataObjects {
    QList<platform::ManagedObjectID> objects;
    QList<platform::ManagedObjectID> attachmentEntries;
};

// On the queue of `reader`.
MetadataObjects metadataObjectsOf(const QList<QMSearchMetadataResult>& hits, platform::ManagedObjectContext& reader)
{
    MetadataObjects metadata;
    QList<platform::ManagedObject*> objects;
    QList<QMEntry*> entries;
    for (const QMSearchMetadataResult& hit : hits)
        objects.append(QMSearchMetadataObjects(hit, reader, entries));
    metadata.objects = idsOf(objects);
    metadata.attachmentEntries = idsOf(entries);
    return metadata;
}

// The newest matches, then, when they are all of them, the entries of
// attachment hits, up to `wanted`.
QList<platform::ManagedObjectID> firstPageOf(const QList<platform::ManagedObjectID>& newest,
    const QList<platform::ManagedObjectID>& attachmentEntries, bool complete, int wanted)
{
    QList<platform::ManagedObjectID> firstPage = newest.mid(0, wanted);
    if (complete && firstPage.size() < wanted)
        firstPage.append(attachmentEntries.mid(0, wanted - firstPage.size()));
    return firstPage;
}

// Kept behind the rows already reported, so a hit is listed once whatever
// order equal dates come in.
void appendUnreported(QList<platform::ManagedObjectID>& shown, const QList<platform::ManagedObjectID>& reported,
    const QList<platform::ManagedObjectID>& candidates)
{
    const QSet<platform::ManagedObjectID> reportedSet(reported.cbegin(), reported.cend());
    for (const platform::ManagedObjectID& id : candidates) {
        if (!reportedSet.contains(id))
            shown.append(id);
    }
}

} // namespace

bool QMEntrySearchOperation::stopped() const
{
    return isCancelled() || QMStoreWork::ending();
}

void QMEntrySearchOperation::main()
{
    // The store's end waits for the run, which reads it until it returns.
    const QMStoreWork::Hold hold = QMStoreWork::hold();
    if (stopped() || !m_coordinator)
        return;

    const std::optional<platform::ManagedObjectID> restrictTo = journalID();
    QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(m_coordinator);
    const int wanted = pageSize();
    // A short prefix's page may come from the newest rows before the
    // index's read of every match, which then follows the page.
    const std::optional<WalkedPage> walked = walkedFirstPage(restrictTo, wanted);
    if (stopped())
        return;
    const std::function<bool()> stop = [this] { return stopped(); };
    IndexHits hits;
    if (walked) {
        hits.uuids = walked->uuids;
        hits.metadata = searchIndexMetadata(m_searchQueue, m_searchString);
    } else {
        hits = searchIndexHits(m_searchQueue, m_searchString, stop);
    }
    const QStringList& uuids = hits.uuids;
    setUnmappedMetadataResults(hits.metadata);
    if (stopped())
        return;
    // A journal gone from the store matches no entry: only the entries of
    // attachment hits remain. The first page needs only the newest matches;
    // the rest are ordered after it is reported.
    MetadataObjects metadata;
    QList<platform::ManagedObjectID> newest;
    bool complete = false;
    bool dense = false;
    QSet<QString> matched(uuids.cbegin(), uuids.cend());
    QList<platform::ManagedObjectID> firstPage;
    QStringList firstPageIdentifiers;
    qsizetype listedUpTo = 0;
    reader.performAndWait([&] {
        metadata = metadataObjectsOf(hits.metadata, reader);
        if (stopped())
            return;
        if (walked) {
            newest = walked->newest;
            listedUpTo = walked->listedUpTo;
            complete = walked->complete;
        } else if (hits.undated) {
            newest = newestMatches(uuids, matched, restrictTo, reader, wanted, complete, dense);
        } else {
            newest = firstOfListed(uuids, restrictTo, reader, wanted, listedUpTo);
            complete = listedUpTo >= uuids.size();
        }
        firstPage = firstPageOf(newest, metadata.attachmentEntries, complete, wanted);
        if (!stopped())
            firstPageIdentifiers = identifiersOf(firstPage, reader);
    });
    if (stopped())
        return;
    const QList<platform::ManagedObjectID>& attachmentEntries = metadata.attachmentEntries;
    std::function<void()> firstPageBlock;
    {
        std::lock_guard lock(m_mutex);
        m_metadataResults = metadata.objects;
        m_firstPage = std::move(firstPage);
        m_firstPageIdentifiers = std::move(firstPageIdentifiers);
        firstPageBlock = m_firstPageBlock;
        m_countStoreReads = false;
    }
    if (firstPageBlock)
        firstPageBlock();
    // A newer search typed while the page was shown needs none of the rest.
    if (stopped())
        return;
    if (walked && !complete) {
        IndexHits whole = searchIndexHits(m_searchQueue, m_searchString, stop, false);
        if (stopped())
            return;
        // Written to since the walk: the list is read again from its start,
        // each hit kept once behind the page.
        if (whole.undated || whole.uuids.mid(0, listedUpTo) != walked->uuids.mid(0, listedUpTo))
            listedUpTo = 0;
        hits.uuids = std::move(whole.uuids);
        hits.undated = whole.undated;
        matched = QSet<QString>(uuids.cbegin(), uuids.cend());
    }

    QList<platform::ManagedObjectID> shown = newest;
    QList<platform::ManagedObjectID> all;
    QList<platform::ManagedObjectID> addressIDs;
    QList<platform::ManagedObjectID> cityIDs;
    reader.performAndWait([&] {
        // Every journal's matches in one pass; a journal's are those of
        // them it holds, in the same order.
        int read = 0;
        if (!hits.undated && (!complete || restrictTo)) {
            // Without a journal the first page's entries are every
            // journal's; within one the list is read again for them all.
            all = restOfListed(uuids, restrictTo ? 0 : listedUpTo, reader);
            if (!restrictTo) {
                QList<platform::ManagedObjectID> rest;
                appendUnreported(rest, newest, all);
                all = newest + rest;
            }
        } else if ((!complete || restrictTo) && dense) {
            all = newestRowMatches(matched, reader, 0, read);
        } else if (!complete || restrictTo) {
            all = orderedMatches(uuids, std::nullopt, reader);
        }
        if (isCancelled())
            return;
        if (!complete) {
            appendUnreported(shown, newest, restrictTo ? inJournal(all, *restrictTo, reader) : all);
        }
        if (!restrictTo)
            all = shown;
        if (isCancelled())
            return;
        addressIDs = idsOf(searchLocationsByAddress(reader));
        cityIDs = idsOf(searchLocationsByLocalityName(reader));
    });
    if (stopped())
        return;
    shown.append(attachmentEntries);
    std::lock_guard lock(m_mutex);
    m_entryResults = std::move(shown);
    m_allEntriesResults = std::move(all);
    m_addresses = std::move(addressIDs);
    m_cities = std::move(cityIDs);
}

// ---- places ----

QList<QMLocation*> QMEntrySearchOperation::searchLocationsByLocalityName(platform::ManagedObjectContext& reader)
{
    return searchLocations(QMLocationAttributes::localityName(), reader);
}

QList<QMLocation*> QMEntrySearchOperation::searchLocationsByAddress(platform::ManagedObjectContext& reader)
{
    return searchLocations(QMLocationAttributes::address(), reader);
}

QList<QMLocation*> QMEntrySearchOperation::searchLocations(
    const QString& attribute, platform::ManagedObjectContext& reader)
{
    QString term = m_searchString;
    if (term.endsWith(QLatin1Char('*')))
        term.chop(1);

    QList<QMLocation*> kept;
    QStringList keptTexts;
    const QHash<QMLocation*, qint64> locations = QMLocation::locationsWithPrefix(term, attribute, reader);
    for (auto it = locations.cbegin(); it != locations.cend(); ++it) {
        const QVariant value = it.key()->valueForKey(attribute);
        if (!value.isValid() || value.isNull())
            continue;
        const QString text = value.toString();
        if (keptTexts.contains(text))
            continue;
        keptTexts.append(text);
        kept.append(it.key());
    }
    return kept;
}
