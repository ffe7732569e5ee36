// The visit processor's operation that reverse geocodes a visit's coordinate-only location and
// saves the result.
#include "core/entities/Places/Geocoding/QMVisitReverseGeoOperation.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Scheduling/QMOnceCallback.h"

// Looks up the details of a visit's location under a time limit and stores them on the visit, as
// one asynchronous operation. Control hops from main to the visit context's queue, then to
// whichever thread brings the answer or the time-out, and back to that queue to write. Each way
// out after the lookup is set up passes through finishWithSave, so the serial queue behind it can
// go on.
void QMFetchLocationDetailsWithin(QMLocation* location, const std::shared_ptr<QMClock>& clock, double seconds,
    std::function<void(QMDetachedObject location)> completion)
{
    auto once = std::make_shared<QMOnceCallback<QMDetachedObject>>(
        std::move(completion), std::tuple<QMDetachedObject>(nullptr));
    const auto limit = std::chrono::duration_cast<QMClock::TimePoint::duration>(std::chrono::duration<double>(seconds));
    // The time-out holds the callback weakly: a clock keeps its blocks (and
    // what they hold) until they are due, and an answered lookup should let
    // go of what its completion holds.
    const std::weak_ptr<QMOnceCallback<QMDetachedObject>> weakOnce = once;
    clock->schedule(clock->monotonicNow() + limit, [weakOnce] {
        if (const auto pending = weakOnce.lock())
            (*pending)(nullptr);
    });
    // Once this function returns, the lookup's completion holds the strong reference; while it is
    // pending, the time-out can still lock its weak one.
    location->fetchDetailsWithCompletion([once](QMDetachedObject found) { (*once)(std::move(found)); });
}

QMVisitReverseGeoOperation::QMVisitReverseGeoOperation(
    QMManagedObject* visit, platform::ManagedObjectContext& context, std::shared_ptr<QMClock> clock)
    : m_visit(visit)
    , m_context(context)
    , m_clock(std::move(clock))
{
}

void QMVisitReverseGeoOperation::finishWithSave()
{
    // The block captures the context and not the operation, so the context must stay alive until
    // the block has run, which may be after markFinished.
    platform::ManagedObjectContext& context = m_context;
    context.perform([&context] { saveThrottled(context); });
    markFinished();
}

void QMVisitReverseGeoOperation::main()
{
    // An operation cancelled before it starts still has to be marked finished, but saves nothing.
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();
    platform::ManagedObjectContext* visitContext = m_visit->managedObjectContext();
    if (!visitContext) {
        finishWithSave();
        return;
    }
    const auto self = std::static_pointer_cast<QMVisitReverseGeoOperation>(shared_from_this());
    // The lookup can take up to a minute, so the context is held weakly meanwhile and locked again
    // when the answer comes.
    const platform::ManagedObjectContext::WeakRef weakVisitContext = visitContext->weakRef();
    visitContext->perform([self, weakVisitContext] {
        auto* location = self->m_visit->getValueViaOriginalCoreDataMethodForKey(QStringLiteral("location"))
                             .value<platform::ManagedObject*>();
        auto* stored = dynamic_cast<QMLocation*>(location);
        // The cast gives null both for a visit without a location and for an object of another
        // type.
        if (!stored) {
            self->finishWithSave();
            return;
        }
        QMFetchLocationDetailsWithin(
            stored, self->m_clock, QMLocationDetailsTimeLimitSeconds, [self, weakVisitContext](QMDetachedObject found) {
                auto* detailed = dynamic_cast<QMLocation*>(found.get());
                // An empty lock stands for "nothing found" as well, so a time-out and a vanished
                // context share the exit below.
                const auto pinned
                    = detailed ? weakVisitContext.lock() : platform::ManagedObjectContext::WeakRef::Lock();
                if (!pinned) {
                    self->finishWithSave();
                    return;
                }
                pinned->perform([self, found] {
                    // The dynamic_cast above has already proved the type of this same object.
                    auto* details = static_cast<QMLocation*>(found.get());
                    // A location that came back without details leaves the visit's present one in
                    // place.
                    if (details->hasDetails())
                        self->m_visit->setPossiblyDetachedValue(details, QStringLiteral("location"));
                    self->finishWithSave();
                });
            });
    });
}
