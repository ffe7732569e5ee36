// The passes of QMMissingMetadataFetcher (Places/Positioning/QMMissingMetadataFetcher.h):
// they live here because they read the entries of locations and visits.

#include "core/entities/Places/Positioning/QMMissingMetadataFetcher.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMVisitReverseGeoOperation.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/predicate/Expression.h"

#include <algorithm>

namespace {

// Entries edited more recently than this are still being worked on.
constexpr qint64 kQuietSecondsBeforeGeocoding = 345600;

// True for an entry with no remote record, or one whose remote record names the current user as
// creator. The context and user checks come first, so an entry outside a context, or a context
// without a current user, gives false even when the entry has no remote record.
bool isUsersEntry(QMEntry* entry)
{
    platform::ManagedObjectContext* context = entry->managedObjectContext();
    if (!context)
        return false;
    QMUser* user = QMUser::currentUserInContext(*context);
    if (!user)
        return false;
    QMRemoteEntry* remote = entry->remoteEntry();
    if (!remote)
        return true;
    const QString creator = remote->creatorUserID();
    const QString userID = user->userID();
    // QString's == treats a null and an empty string as equal, so nulls are compared separately: a
    // null creator matches only a null user ID, never an empty one.
    if (creator.isNull() || userID.isNull())
        return creator.isNull() && userID.isNull();
    return creator == userID;
}

bool allEntriesAreUsers(const QList<QMEntry*>& entries)
{
    // An empty list gives true, so visits and locations without entries pass this test in both
    // passes.
    return std::all_of(entries.begin(), entries.end(), isUsersEntry);
}

// Claims `id` for a lookup; false when one is already out.
bool claimPending(QMMissingMetadataFetcher::State& state, const platform::ManagedObject* id)
{
    // The test and the insert share one lock; with separate locks two callers could both claim the
    // same object. The set holds addresses, which are compared and not followed.
    std::lock_guard lock(state.pendingLock);
    if (state.pending.contains(id))
        return false;
    state.pending.insert(id);
    return true;
}

void releasePending(QMMissingMetadataFetcher::State& state, const platform::ManagedObject* id)
{
    std::lock_guard lock(state.pendingLock);
    state.pending.remove(id);
}

// Points everything of `old` at `detailed` and deletes `old`. On the
// context's queue.
void moveToDetailedLocation(QMLocation* old, QMLocation* detailed, QMManagedObjectContext& context)
{
    // Needed only for the log line, and null when `old` has no entries.
    QMEntry* latest = old->mostRecentlyModifiedEntry();
    QMLogInfo("Fetching missing location metadata for entry %@", latest ? latest->uuid() : QStringLiteral("(null)"));
    for (QMEntry* entry : old->entries())
        entry->setLocation(detailed);
    for (QMVisit* visit : old->visits())
        visit->setPossiblyDetachedValue(detailed, QMVisitRelationships::location());
    if (QMAttachment* attachment = old->attachment())
        attachment->setLocation(detailed);
    // Deleting comes last because the loops above read the relationships of `old`, and by now its
    // entries, visits and attachment have been handed to `detailed`. One save then covers the
    // moves and the deletion.
    context.deleteObject(old);
    saveIfPossible(context);
}

} // namespace

// Works in two steps: on the context's queue it picks visits without a location, gives each a
// provisional one and claims both objects; then it queues one reverse-geocoding operation per
// visit. The claims last until the operation's completion block releases them.
void QMMissingMetadataFetcher::visitPass()
{
    QMManagedObjectContext& context = m_state->context;
    QList<QMVisit*> selected;
    context.performAndWait([&] {
        platform::FetchRequest request = QMVisit::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMVisitRelationships::location()).equalTo(nullptr);
        // Bounds the work of one pass. A visit that gets a location below no longer matches the
        // predicate.
        request.fetchLimit = 50;
        QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result)
            return;
        for (QMVisit* visit : objectsAs<QMVisit>(result->objects)) {
            const double latitude = visit->latitude().value_or(0);
            const double longitude = visit->longitude().value_or(0);
            QMLogInfo("Found visit without location: %@, Lat:%@, Long: %@", QMManagedObjectDescription(visit),
                QString::number(latitude), QString::number(longitude));
            // Tested before the deletion below, so a visit holding an entry of another user is
            // neither deleted nor geocoded.
            if (!allEntriesAreUsers(visit->entries()))
                continue;
            // An absent coordinate was read as 0, so a visit with neither value ends here as well.
            // Both must be 0: a visit at latitude 0, longitude 12.5 is kept.
            if (latitude == 0 && longitude == 0) {
                context.deleteObject(visit);
                continue;
            }
            if (!claimPending(*m_state, visit))
                continue;
            // The geocoding refines a location the visit has, so it first
            // gets one from its own coordinate; the location pass leaves
            // that one to the visit's operation.
            const QMDetachedObject location
                = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(latitude, longitude));
            visit->setPossiblyDetachedValue(location.get(), QMVisitRelationships::location());
            // The claim goes to the object the visit now holds, read back after the assignment.
            // locationPass claims from the same set and so skips this location while the operation
            // is out.
            if (QMLocation* given = visit->storedLocation())
                claimPending(*m_state, given);
            selected.append(visit);
        }
    });
    for (QMVisit* visit : selected) {
        auto operation = std::make_shared<QMVisitReverseGeoOperation>(visit, context, m_clock);
        const platform::ManagedObject* given = nullptr;
        // The location is read on the queue and its address kept, because the operation may have
        // replaced the visit's location by the time the claim has to be released.
        context.performAndWait([&] { given = visit->storedLocation(); });
        // The operation uses the context: the state (which owns it) lives
        // until the operation ends, also past the fetcher.
        operation->setCompletionBlock([state = m_state, visit, given] {
            // Both claims are dropped without looking at the operation's outcome, so a visit still
            // lacking a location can be picked again.
            releasePending(*state, visit);
            releasePending(*state, given);
        });
        m_visitQueue.addOperation(operation);
    }
}

// Selects locations that have coordinates but no place name, asks for the details of each, and in
// the callback swaps the location for a detailed copy through moveToDetailedLocation. The claim
// taken here is released in that callback.
void QMMissingMetadataFetcher::locationPass()
{
    QMManagedObjectContext& context = m_state->context;
    QList<QMLocation*> kept;
    context.performAndWait([&] {
        using platform::Expression;
        const platform::Predicate predicate = Expression::keyPath(QMLocationAttributes::placeName()).equalTo(nullptr)
            && Expression::keyPath(QMLocationAttributes::longitude()).notEqualTo(0)
            && Expression::keyPath(QMLocationAttributes::latitude()).notEqualTo(0);
        platform::FetchRequest request = QMLocation::fetchRequestWithPredicate(predicate);
        request.fetchLimit = 10;
        QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            QMLogWarn("Error fetching metadata for GPS-only location: %@", result.error().description());
            return;
        }
        const QDateTime now = m_clock->now();
        for (QMLocation* location : objectsAs<QMLocation>(result->objects)) {
            if (location->isNullIsland())
                continue;
            const QList<QMEntry*> entries = location->entries();
            // A location nothing uses any more (one a visit's geocoding
            // just replaced) goes at the next save; geocoding it is waste.
            if (entries.isEmpty() && location->visits().isEmpty() && !location->attachment())
                continue;
            if (!allEntriesAreUsers(entries))
                continue;
            QMEntry* latest = location->mostRecentlyModifiedEntry();
            const QDateTime modified = latest ? latest->modifiedDate() : QDateTime();
            // With 345600 seconds (four days), a location whose latest entry was edited three days
            // ago (259200) waits, and one at exactly four days goes ahead. Without an entry
            // `modified` is invalid and there is no wait.
            if (modified.isValid() && modified.secsTo(now) < kQuietSecondsBeforeGeocoding)
                continue;
            // Claiming is the last test, so a location skipped above never holds a claim that
            // nothing would release.
            if (claimPending(*m_state, location))
                kept.append(location);
        }
    });
    // Unlike the visit operations, a pending lookup does not keep the state alive. If the state is
    // gone when the answer comes, the callback returns before touching `location`, whose context
    // went with it.
    const std::weak_ptr<State> weakState = m_state;
    for (QMLocation* location : kept) {
        context.performAndWait([&] {
            QMFetchLocationDetailsWithin(
                location, m_clock, QMLocationDetailsTimeLimitSeconds, [weakState, location](QMDetachedObject found) {
                    const std::shared_ptr<State> state = weakState.lock();
                    if (!state)
                        return;
                    state->context.performAndWait([&] {
                        // Released ahead of the early return below, so a lookup that found nothing
                        // leaves the location free for a later pass.
                        releasePending(*state, location);
                        // The cast also yields null for an empty `found`. The location is checked
                        // again because it may have been deleted while the lookup was out.
                        if (!dynamic_cast<QMLocation*>(found.get()) || location->isDeleted())
                            return;
                        // The found object is detached, so a copy is inserted into this context
                        // before entries and visits are pointed at it.
                        auto* detailed
                            = static_cast<QMLocation*>(QMManagedObject::insertedCopy(found.get(), &state->context));
                        moveToDetailedLocation(location, detailed, state->context);
                    });
                });
        });
    }
}
