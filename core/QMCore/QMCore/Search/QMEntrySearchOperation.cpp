/*
 * Runs one search and publishes its results through fields guarded by a mutex. The run first asks
 * the search index for entry UUIDs and metadata hits, then resolves them to entries, places and
 * metadata objects inside the object context. Cancellation is checked before the index search,
 * after it and on entering the context block. Results are stored one field at a time, so a reader
 * during the run can see new places beside old entries.
 */
#include "QMCore/Search/QMEntrySearchOperation.h"

#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Entries/Queries/QMEntryQueries.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Places/Records/QMLocation.h"
#include "QMCore/Search/QMSearchIndexQueue.h"
#include "QMCore/Search/QMSearchMetadataObjects.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

QMEntrySearchOperation::QMEntrySearchOperation(const QString& searchString, platform::ManagedObjectContext& context,
                                               QMSearchIndexQueue& searchQueue)
    : m_searchString(searchString), m_context(context), m_searchQueue(searchQueue)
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
    std::lock_guard lock(m_mutex);
    m_journal = journal;
}

QList<QMEntry*> QMEntrySearchOperation::entryResults() const
{
    // The list is copied under the lock, so a caller's copy does not change when the run stores
    // new results. The lock covers the list, not the entries it points to.
    std::lock_guard lock(m_mutex);
    return m_entryResults;
}

void QMEntrySearchOperation::setEntryResults(const QList<QMEntry*>& results)
{
    std::lock_guard lock(m_mutex);
    m_entryResults = results;
}

QList<platform::ManagedObject*> QMEntrySearchOperation::metadataResults() const
{
    std::lock_guard lock(m_mutex);
    return m_metadataResults;
}

void QMEntrySearchOperation::setMetadataResults(const QList<platform::ManagedObject*>& results)
{
    std::lock_guard lock(m_mutex);
    m_metadataResults = results;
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

QList<QMEntry*> QMEntrySearchOperation::allEntriesResults() const
{
    std::lock_guard lock(m_mutex);
    return m_allEntriesResults;
}

void QMEntrySearchOperation::setAllEntriesResults(const QList<QMEntry*>& results)
{
    std::lock_guard lock(m_mutex);
    m_allEntriesResults = results;
}

QList<QMLocation*> QMEntrySearchOperation::addresses() const
{
    std::lock_guard lock(m_mutex);
    return m_addresses;
}

void QMEntrySearchOperation::setAddresses(const QList<QMLocation*>& results)
{
    std::lock_guard lock(m_mutex);
    m_addresses = results;
}

QList<QMLocation*> QMEntrySearchOperation::cities() const
{
    std::lock_guard lock(m_mutex);
    return m_cities;
}

void QMEntrySearchOperation::setCities(const QList<QMLocation*>& results)
{
    std::lock_guard lock(m_mutex);
    m_cities = results;
}

// ---- the run ----

void QMEntrySearchOperation::main()
{
    if (isCancelled())
        return;

    // Filled by the block below through references, so the block has to be finished before they
    // are read. Without an index both stay empty and the run goes on, since places are searched in
    // the object context.
    QStringList uuids;
    QList<QMSearchMetadataResult> unmapped;
    m_searchQueue.inSearchIndex([&](QMSearchIndex* index) {
        if (!index)
            return;
        uuids = index->uuidsForSearchString(m_searchString);
        unmapped = index->metadataForSearchString(m_searchString);
    });
    // Stored before the context work, so these hits stay available even if the run is cancelled at
    // the next check.
    setUnmappedMetadataResults(unmapped);

    if (isCancelled())
        return;

    // Read once, so a journal set later does not change this run halfway.
    QMJournal* const restrictTo = journal();
    m_context.performAndWait([&] {
        // A cancellation may have come while the block waited for its turn; past this point the
        // run goes through to the end.
        if (isCancelled())
            return;
        setAddresses(searchLocationsByAddress());
        setCities(searchLocationsByLocalityName());

        const QList<QMEntry*> allEntries = QMEntryQueries::entriesForUUIDs(uuids, m_context).value_or(QList<QMEntry*>{});
        setAllEntriesResults(allEntries);

        // Starting from the stored results means that they stay as they were when the journal
        // cannot be found in this context.
        QList<QMEntry*> entries = entryResults();
        if (restrictTo) {
            // The journal is looked up again by its object ID, so that the query works with this
            // context's own object.
            const QMResult<platform::ManagedObject*> found =
                m_context.existingObjectWithID(restrictTo->platform::ManagedObject::objectID());
            if (found) {
                if (auto* journalHere = dynamic_cast<QMJournal*>(*found))
                    entries = QMEntryQueries::entriesForUUIDs(uuids, journalHere).value_or(QList<QMEntry*>{});
            }
        } else {
            entries = allEntries;
        }

        QList<platform::ManagedObject*> objects;
        // Built after the entries are settled, because the metadata objects are made with the
        // entry list, already narrowed to the journal if one is set.
        for (const QMSearchMetadataResult& hit : unmapped)
            objects.append(QMSearchMetadataObjects(hit, m_context, entries));
        setEntryResults(entries);
        setMetadataResults(objects);
    });
}

// ---- places ----

QList<QMLocation*> QMEntrySearchOperation::searchLocationsByLocalityName()
{
    return searchLocations(QMLocationAttributes::localityName());
}

QList<QMLocation*> QMEntrySearchOperation::searchLocationsByAddress()
{
    return searchLocations(QMLocationAttributes::address());
}

QList<QMLocation*> QMEntrySearchOperation::searchLocations(const QString& attribute)
{
    // The prefix lookup takes plain text, so one trailing wildcard is removed: "par*" searches for
    // "par".
    QString term = m_searchString;
    if (term.endsWith(QLatin1Char('*')))
        term.chop(1);

    QList<QMLocation*> kept;
    QStringList keptTexts;
    // The hash has no defined order, so neither the order of the results nor which of several
    // places with the same text is kept can be relied on.
    const QHash<QMLocation*, qint64> locations = QMLocation::locationsWithPrefix(term, attribute, m_context);
    for (auto it = locations.cbegin(); it != locations.cend(); ++it) {
        const QVariant value = it.key()->valueForKey(attribute);
        if (!value.isValid() || value.isNull())
            continue;
        const QString text = value.toString();
        // Places are told apart by their exact text, case included: two places named "Paris" give
        // one result, while "Paris" and "paris" give two.
        if (keptTexts.contains(text))
            continue;
        keptTexts.append(text);
        kept.append(it.key());
    }
    return kept;
}
