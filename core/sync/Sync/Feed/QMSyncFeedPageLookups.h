#pragma once
// The entries, remote entries, entry tombstones and waiting comments that
// the revisions of one feed page name, looked up for the whole page with one
// fetch of each (`uuid IN …`) when the first of its advances runs, and
// entered into each advance's lookup cache: a page of N revisions costs four
// queries instead of 4N, each of which also checked every unsaved insert of
// the context. The visits that date new entries are read once too, when an
// advance first needs them, and the system time zone their new entries take
// at each fetch.
//
// Two rules keep the answers true:
// - An identifier is answered once, for the first advance of the page that
//   names it. A later revision of the same entry in the page looks for
//   itself, since the advance before it may have made the entry (it would
//   otherwise be made twice) or deleted it.
// - Answers hold only while the sync queue has started nothing but the
//   page's own operations (its advances and the saves after them) since
//   they were fetched. After any other operation they are fetched again,
//   for the identifiers not yet answered.
// An object found is handed over only while the context still holds it
// undeleted; otherwise the advance looks for itself.
//
// Used on the sync queue, inside the advances' performs on the context.

#include "qmcoresync_export.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "platform/dispatch/Operation.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
}
class QMCachedSyncEntitiesProvider;

class QMCORESYNC_TESTING_EXPORT QMSyncFeedPageLookups {
public:
    // `entryUUIDs`: the entries the page's revisions name, in the page's
    // journal (by its sync identifier).
    QMSyncFeedPageLookups(QString journalID, const QStringList& entryUUIDs);

    // An operation of the page that is not an advance (the saves between
    // them); kept to know where it ran on the queue.
    void addOwnOperation(std::shared_ptr<platform::Operation> operation);

    // Called by each advance of the page as it runs (`advance` itself), on
    // the context's queue: enters the page's answers for the cache's
    // identifier, unless it was answered before or cannot be trusted.
    // Whether it entered them.
    bool enterAnswers(QMCachedSyncEntitiesProvider& cache, const platform::Operation& advance);

    // The context's visits by date, read on first use after the last fetch;
    // for the advance that enterAnswers() just answered, while it runs.
    const QMVisitDateLookup& visitsByDate(platform::ManagedObjectContext& context);
    // The system time zone read at the last fetch: the zone of the entries
    // the page makes.
    const QTimeZone& systemTimeZone() const { return m_systemTimeZone; }

    // Fetches made so far (tests read it).
    int fetchCount() const { return m_fetchCount; }

private:
    using Candidates = QList<std::pair<platform::ManagedObject*, platform::ManagedObjectID>>;

    bool onlyOwnOperationsRanBetween(quint64 from, quint64 to) const;
    void fetch(platform::ManagedObjectContext& context, quint64 number);
    // The objects found for `uuid` that the context still holds undeleted;
    // false when one of them it no longer does.
    static bool liveObjects(
        platform::ManagedObjectContext& context, const Candidates& found, QList<platform::ManagedObject*>& live);

    QString m_journalID;
    QSet<QString> m_unanswered;
    // The page's operations are added on the feed's thread while the
    // first advances may already run.
    mutable std::mutex m_operationsMutex;
    // Where the page's own operations ran on the queue.
    std::vector<std::shared_ptr<platform::Operation>> m_ownOperations;
    std::vector<quint64> m_advanceNumbers;
    // The queue's start number of the advance that fetched; 0: not fetched.
    quint64 m_fetchedAt = 0;
    int m_fetchCount = 0;
    // What the last fetch found by identifier, each object with its object
    // identifier then: whether the context still holds it is asked by that,
    // never through the pointer.
    QHash<QString, Candidates> m_entries;
    QHash<QString, Candidates> m_remoteEntries;
    QHash<QString, Candidates> m_tombstones;
    QHash<QString, Candidates> m_comments;
    std::optional<QMVisitDateLookup> m_visits;
    QTimeZone m_systemTimeZone;
};
