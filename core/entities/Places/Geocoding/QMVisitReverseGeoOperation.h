#pragma once
// Refines a visit's coordinate-only location by reverse geocoding, as one
// operation of the visit processor's serial queue.
//
// The geocoding service may never answer (or answer with nothing at all);
// the lookup is given a time limit so that the operation always finishes
// and the queue, with every later visit behind it, goes on.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/model/ManagedObjects/QMManagedObject.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <memory>

class QMLocation;

// How long a details lookup may take before it counts as having found
// nothing.
inline constexpr double QMLocationDetailsTimeLimitSeconds = 60;

// Asks `location` for its details (QMLocation::fetchDetailsWithCompletion)
// and calls `completion` exactly once: with the answer, or with none once
// `seconds` have passed on `clock` without one. The answer comes on the
// location's context queue; the time-out on a thread of the clock's.
QMCOREENTITIES_TESTING_EXPORT void QMFetchLocationDetailsWithin(QMLocation* location,
    const std::shared_ptr<QMClock>& clock, double seconds, std::function<void(QMDetachedObject location)> completion);

class QMCOREENTITIES_TESTING_EXPORT QMVisitReverseGeoOperation : public QMAsynchronousOperation {
public:
    // `visit` is a "Visit" object; `context` is saved (throttled) when the
    // operation ends. Both must outlive the operation's run.
    QMVisitReverseGeoOperation(QMManagedObject* visit, platform::ManagedObjectContext& context,
        std::shared_ptr<QMClock> clock = QMClock::system());

    QMManagedObject* visit() const { return m_visit; }
    platform::ManagedObjectContext& context() const { return m_context; }
    const char* typeName() const override { return "QMVisitReverseGeoOperation"; }

protected:
    void main() override;

private:
    // Schedules the throttled save of the operation's context and finishes.
    void finishWithSave();

    QMManagedObject* m_visit;
    platform::ManagedObjectContext& m_context;
    std::shared_ptr<QMClock> m_clock;
};
