// The version-based migration blocks that reorganise journals, tags and locations, each completing
// exactly once.
#include "core/services/Migrations/QMJournalTagLocationRepairMigrations.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/QMRestrictedEntryInfo.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using platform::Expression;

namespace {

// In degrees; at the equator 0.00001 is about 1.1 metres. Only QMIsAtNullIsland uses it.
constexpr double nullIslandTolerance = 0.00001;
// Metres per degree of latitude (and of longitude at the equator) on the
// reference ellipsoid's equatorial circle.
constexpr double metresPerDegree = 2.0 * M_PI * 6378137.0 / 360.0;

// The entries with these uuids, newest first.
QList<QMEntry*> entriesForUUIDs(const QStringList& uuids, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryAttributes::uuid()).in(uuids);
    // The order decides which entry's journal is marked first. The marks are the same for each
    // journal, so the outcome does not depend on it.
    request.sortDescriptors = { { QMEntryAttributes::normalizedGMTDate(), false } };
    // A failed fetch reads as an empty list, so the caller takes its "none found" path and
    // completes without an error.
    return QMMigrationFetch<QMEntry>(context, request).valueOr({});
}

// The locations inside the region centred on 0,0 that spans 10 metres from
// north to south and from east to west.
platform::FetchRequest nullIslandLocationsRequest()
{
    // metresPerDegree is about 111319.5, so 10 metres are about 0.0000898 degrees and the half on
    // each side of zero about 0.0000449.
    const double halfSpan = 10.0 / metresPerDegree / 2.0;
    platform::FetchRequest request = QMLocation::fetchRequest();
    // The bounds are included, and all four must hold. A location at latitude 0 but longitude 10
    // fails the last one and is not fetched.
    request.predicate = Expression::keyPath(QMLocationAttributes::latitude()).greaterThanOrEqualTo(-halfSpan)
        && Expression::keyPath(QMLocationAttributes::latitude()).lessThanOrEqualTo(halfSpan)
        && Expression::keyPath(QMLocationAttributes::longitude()).greaterThanOrEqualTo(-halfSpan)
        && Expression::keyPath(QMLocationAttributes::longitude()).lessThanOrEqualTo(halfSpan);
    return request;
}

} // namespace

bool QMIsAtNullIsland(double latitude, double longitude)
{
    // fabs makes one comparison serve both signs: -0.00001 counts as at null island, 0.00002 does
    // not. A NaN coordinate fails the comparison and answers false.
    return std::fabs(latitude) <= nullIslandTolerance && std::fabs(longitude) <= nullIslandTolerance;
}

void QMMigrationRestrictJournalsIfNeeded(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    // An absent info is handed on as nullopt and not as an empty list. The function below then
    // completes at once, without touching the context.
    std::optional<QMRestrictedEntryInfo> info = QMRestrictedEntryInfo::make();
    QMMigrationRestrictJournals(
        info ? std::optional<QStringList>(info->allEntryIDs()) : std::nullopt, context, std::move(completion));
}

void QMMigrationRestrictJournals(const std::optional<QStringList>& restrictedEntryIDs, QMManagedObjectContext& context,
    QMDataModelMigration::Completion completion)
{
    if (!restrictedEntryIDs) {
        completion(std::nullopt);
        return;
    }
    // perform may return before the block runs, so the IDs and the completion are copied into it.
    // The context is held by reference: the migration operation keeps it alive until the
    // completion has been called.
    context.perform([&context, completion, ids = *restrictedEntryIDs] {
        const QList<QMEntry*> entries = entriesForUUIDs(ids, context);
        if (entries.isEmpty()) {
            QMLogInfo("No restricted entryIDs found. All is well!");
            completion(std::nullopt);
            return;
        }
        // Taken once, before the loop, so that all journals marked in this run share the same
        // expiration, 30 days from now.
        const QDateTime expiration = QMClock::currentDateLocal().addDays(30);
        QList<QMJournal*> marked;
        for (QMEntry* entry : entries) {
            QMJournal* journal = entry->journal();
            // Several restricted entries can sit in one journal. It is marked at the first of them
            // and skipped afterwards, which also keeps the logged count a count of journals.
            // Entries without a journal are passed over.
            if (!journal || marked.contains(journal))
                continue;
            journal->setRestrictedJournalExpirationDate(expiration);
            journal->setLocalOnlyValue(true);
            journal->setHiddenValue(true);
            marked.append(journal);
        }
        QMLogInfo("Marked %d journals as restricted. They will be deleted by %@ if not validated", int(marked.size()),
            expiration);
        // Saved before the completion, since completing lets the operation go on to write its
        // record through this same context.
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

void QMMigrationRemoveNullIslandLocations(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    const platform::FetchRequest request = nullIslandLocationsRequest();
    context.perform([&context, completion, request] {
        QMResult<QList<QMLocation*>> locations = QMMigrationFetch<QMLocation>(context, request);
        // The error is passed on, so the migration gets no record. The same holds for the list it
        // belongs to, which is then tried again.
        if (!locations) {
            QMLogDebug("%@",
                QStringLiteral("Migration error removing locations at null island: ")
                    + locations.error().description());
            completion(locations.error());
            return;
        }
        for (QMLocation* location : *locations) {
            for (QMEntry* entry : location->entries()) {
                QMLocation* replacement = nullptr;
                for (QMAttachment* attachment : entry->attachments()) {
                    QMLocation* candidate = attachment->location();
                    // The first attachment, in the order the entry gives them, whose location is
                    // not at null island wins. Attachments without a location are skipped.
                    if (candidate && !QMIsAtNullIsland(candidate->latitudeValue(), candidate->longitudeValue())) {
                        replacement = candidate;
                        break;
                    }
                }
                // Without a usable attachment the entry gets no new location; the one at null
                // island is deleted all the same.
                if (!replacement)
                    continue;
                QMLogInfo("Found entry %@ at null island. Replacing it with the location from one of its attachments",
                    entry->uuid());
                // The entry is moved to its replacement before the old location is deleted, while
                // that location can still list its entries.
                entry->resetLocation(replacement);
            }
            context.deleteObject(location);
        }
        // Counts the locations fetched and deleted, including those no entry used. It is not the
        // number of entries given a replacement.
        QMLogInfo("Cleared %d locations at null island", int(locations->size()));
        saveIfPossible(context);
        completion(std::nullopt);
    });
}

void QMMigrationTrimAndMergeTags(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    context.perform([&context, completion] {
        QMResult<QList<QMTag*>> tags = QMMigrationFetch<QMTag>(context, QMTag::fetchRequest());
        // Unlike the null island migration, a failed fetch here completes without an error, so
        // this migration counts as done.
        if (!tags) {
            completion(std::nullopt);
            return;
        }
        // QHash has no defined iteration order. This list keeps the names in the order first met,
        // so the merges below run in the order of the fetch.
        QList<QString> groupOrder;
        QHash<QString, QList<QMTag*>> groups;
        for (QMTag* tag : *tags) {
            // Names are compared after trimming but with their case kept: "Work " and "Work" share
            // a group, while "work" gets its own.
            const QString trimmed = tag->name().trimmed();
            // A missing name trims to an empty string too, so tags with no name and tags of blanks
            // only are both deleted and never join a group.
            if (trimmed.isEmpty()) {
                context.deleteObject(tag);
                continue;
            }
            if (!groups.contains(trimmed))
                groupOrder.append(trimmed);
            groups[trimmed].append(tag);
        }
        for (const QString& name : groupOrder) {
            const QList<QMTag*>& group = groups[name];
            // Only groups of two or more are merged and renamed. A tag alone in its group keeps
            // its stored name.
            if (group.size() < 2)
                continue;
            // A sorted copy, largest number of entries first. The sort is stable, so a tie goes to
            // the tag fetched earlier: with 2, 5 and 5 entries the second tag survives.
            QList<QMTag*> byEntries = group;
            std::stable_sort(byEntries.begin(), byEntries.end(),
                [](QMTag* a, QMTag* b) { return a->entries().size() > b->entries().size(); });
            QMTag* survivor = byEntries.first();
            // The survivor was picked by its entries, so its own name may be the one with blanks
            // around it. Both name fields are therefore set from the trimmed name.
            survivor->setName(name);
            survivor->setNormalizedName(name.toLower());
            // Each duplicate hands its books, entries and excluded books to the survivor before it
            // is deleted. Deleting first would risk losing those links.
            for (QMTag* other : group) {
                if (other == survivor)
                    continue;
                if (const QList<QMBook*> books = other->books(); !books.isEmpty())
                    survivor->addBooks(books);
                if (const QList<QMEntry*> entries = other->entries(); !entries.isEmpty())
                    survivor->addEntries(entries);
                if (const QList<QMBook*> books = other->excludeBooks(); !books.isEmpty())
                    survivor->addExcludeBooks(books);
                context.deleteObject(other);
            }
        }
        saveIfPossible(context);
        completion(std::nullopt);
    });
}
