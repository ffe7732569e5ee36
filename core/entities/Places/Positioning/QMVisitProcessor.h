#pragma once
// Turns reported stays (QMVisitData) into stored visits: finds the visit a
// report describes again (arrival within 30 seconds, any device) or inserts
// one, gives it a location from the report's coordinate, closes this
// device's visits still open before it, saves, and then refines the
// location by reverse geocoding on the process-wide serial queue that the
// missing-metadata fetcher shares.
//
// The recording itself is in EntryContext/QMVisitProcessorRecording.cpp,
// beside the visit queries it uses.

#include "qmcoreentities_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <memory>
#include <optional>

class QMVisit;
class QMVisitData;

class QMCOREENTITIES_EXPORT QMVisitProcessor {
public:
    using VisitCallback = std::function<void(QMVisit* visit, const std::optional<QMError>& error)>;
    using Callback = std::function<void(const std::optional<QMError>& error)>;

    // Visits are read and written in `context`, which must outlive the
    // processor's work.
    explicit QMVisitProcessor(platform::ManagedObjectContext& context);

    platform::ManagedObjectContext& context() const { return m_context; }
    // When true (the default) a recording completes once its visit's
    // location has been reverse geocoded; when false nothing is geocoded.
    bool waitForReverseGeo() const { return m_waitForReverseGeo; }
    void setWaitForReverseGeo(bool wait) { m_waitForReverseGeo = wait; }
    // The clock of the geocoding time limit (tests move their own).
    void setClock(std::shared_ptr<QMClock> clock) { m_clock = std::move(clock); }
    const std::shared_ptr<QMClock>& clock() const { return m_clock; }

    // False, with `callback` already called (no visit, no error), when the
    // record has neither arrival nor departure. Otherwise true; `callback`
    // is then called exactly once later with the stored visit.
    bool recordVisitData(const QMVisitData& data, VisitCallback callback);
    // Records each of `visits` as recordVisitData does (up to five at once),
    // then calls `callback` once with no error.
    void recordVisits(const QList<QMVisitData>& visits, Callback callback);

    // The process-wide queue of visit processing: one operation at a time,
    // utility quality of service.
    static platform::OperationQueue& operationQueue();
    // The queue of recordVisits' operations: up to five at a time.
    static platform::OperationQueue& recordQueue();

private:
    void storeVisit(const QMVisitData& data, const std::function<void(QMVisit*)>& completion);

    platform::ManagedObjectContext& m_context;
    bool m_waitForReverseGeo = true;
    std::shared_ptr<QMClock> m_clock = QMClock::system();
};
