// The recording of QMVisitProcessor (Places/Positioning/QMVisitProcessor.h): it lives
// here because it runs the visit queries.

#include "core/entities/Places/Positioning/QMVisitProcessor.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/EntryContext/QMVisitData.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMVisitReverseGeoOperation.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"
#include "core/foundation/Scheduling/QMBackgroundTask.h"

#include "platform/dispatch/Operation.h"

namespace {

// Turns reported stays into stored visits. recordVisitData turns away a report without dates,
// otherwise it opens a background task and passes the data to storeVisit on the context's queue.
// storeVisit updates or creates the visit, ends older open ones, saves, and completes at once or
// after reverse geocoding. recordVisits wraps each report in an operation and calls back once
// after all of them. A callback may therefore run on the caller's thread, the context's queue or
// an operation queue.
QString visitDateOrNull(const std::optional<QDateTime>& date)
{
    return date ? date->toString(Qt::ISODate) : QStringLiteral("(null)");
}

QString visitTextOrNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("null") : text;
}

// Stores one record of recordVisits and finishes once it is recorded.
class QMVisitDataRecordOperation : public QMAsynchronousOperation {
public:
    // The record is kept by value but the processor by reference, so the processor must outlive
    // the operations it has queued.
    QMVisitDataRecordOperation(QMVisitData data, QMVisitProcessor& processor)
        : m_data(std::move(data))
        , m_processor(processor)
    {
    }
    const char* typeName() const override { return "QMVisitDataRecordOperation"; }

protected:
    void main() override
    {
        // Even a cancelled operation marks itself finished, because the closing operation of
        // recordVisits waits for each record.
        if (isCancelled()) {
            markFinished();
            return;
        }
        markExecuting();
        // Storing goes on after main returns. The callback holds this shared pointer, which keeps
        // the operation alive until it can be marked finished.
        const auto self = std::static_pointer_cast<QMVisitDataRecordOperation>(shared_from_this());
        m_processor.recordVisitData(m_data, [self](QMVisit*, const std::optional<QMError>&) { self->markFinished(); });
    }

private:
    QMVisitData m_data;
    QMVisitProcessor& m_processor;
};

} // namespace

// True means the report was accepted, not that it is stored yet; the callback tells when that is
// done. For a report without dates the callback runs before this returns, with a null visit and no
// error.
bool QMVisitProcessor::recordVisitData(const QMVisitData& data, VisitCallback callback)
{
    QMLogInfo("Processing visit: %@ - %@  (%0.2f, %0.2f)", visitDateOrNull(data.arrivalDate),
        visitDateOrNull(data.departureDate), data.latitude, data.longitude);
    if (!data.arrivalDate && !data.departureDate) {
        if (callback)
            callback(nullptr, std::nullopt);
        return false;
    }
    // The task begins before the work is queued, so it also covers the wait for the context. Only
    // `finish` ends it, so each path through storeVisit has to call its completion exactly once.
    std::shared_ptr<QMBackgroundTask> task
        = QMBackgroundTask::beginBackgroundTask(QStringLiteral("QMVisitProcessor recordVisitData"));
    auto finish = [task, callback = std::move(callback)](QMVisit* visit) {
        task->endTask();
        if (callback)
            callback(visit, std::nullopt);
    };
    // The data is captured by copy because the caller's reference may be gone when the block runs.
    m_context.perform([this, data, finish] { storeVisit(data, finish); });
    return true;
}

// Must run on the context's queue with at least one of the two dates present: without an arrival
// the departure is read unchecked.
void QMVisitProcessor::storeVisit(const QMVisitData& data, const std::function<void(QMVisit*)>& completion)
{
    platform::ManagedObjectContext* context = &m_context;
    QMVisit* visit = nullptr;
    if (data.arrivalDate) {
        // A stay is often reported twice, on arrival and again on departure, and the second report
        // should update the same visit. With 10:00:00 stored, an arrival of 10:00:20 matches and
        // one of 10:00:31 creates a new visit. No device is given, so a visit from another device
        // can match too. A report with only a departure skips this search.
        visit = QMVisit::existingVisitWithApproximateArrivalDate(*data.arrivalDate, std::nullopt, context);
        if (visit)
            QMLogInfo("We found an existing visit to update: %@. Arrival date: %@", QMManagedObjectDescription(visit),
                *data.arrivalDate);
    }
    if (!visit) {
        visit = QMVisit::insertInManagedObjectContext(context);
        visit->assignNewIdentity();
        QMLogInfo("Created a new visit with identifier: %@. Device identifier: %@", visitTextOrNull(visit->uuid()),
            visitTextOrNull(visit->deviceIdentifier()));
    }
    // A stay reported only by its end began, as far as we know, a minute
    // before it.
    const QDateTime arrival = data.arrivalDate ? *data.arrivalDate : data.departureDate->addSecs(-60);

    visit->setArrivalDate(arrival);
    // An invalid date stands for no departure, which marks the visit as still running.
    visit->setDepartureDate(data.departureDate ? *data.departureDate : QDateTime());
    visit->setHorizontalAccuracy(data.horizontalAccuracy);
    const QMDetachedObject location
        = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(data.latitude, data.longitude));
    visit->setPossiblyDetachedValue(location.get(), QMVisitRelationships::location());
    visit->setTimestamp(data.timestamp);

    // The query takes only arrivals strictly before this one, so the visit just filled in is not
    // ended by its own arrival. A stay of this device open since 08:00 gets 09:15 as its departure
    // when the new one arrives at 09:15.
    for (QMVisit* open : QMVisit::unterminatedVisitsBefore(arrival, true, context)) {
        const QDateTime openArrival = open->arrivalDate();
        QMLogInfo("Forcibly terminating previous visit (%@) because a new one arrived at (%@)",
            openArrival.isValid() ? openArrival.toString(Qt::ISODate) : QStringLiteral("(null)"),
            arrival.toString(Qt::ISODate));
        open->setDepartureDate(arrival);
    }
    // Saving comes after the loop so that the new visit and the departures just set go into the
    // same save.
    saveThrottled(m_context);

    if (!m_waitForReverseGeo) {
        completion(visit);
        return;
    }
    auto geocode = std::make_shared<QMVisitReverseGeoOperation>(visit, m_context, m_clock);
    auto done = platform::BlockOperation::create([visit, completion] { completion(visit); });
    // The dependency is set before either operation is queued; otherwise the completion could run
    // ahead of the geocoding.
    done->addDependency(geocode);
    operationQueue().addOperation(geocode);
    operationQueue().addOperation(done);
}

// The callback reports that all records have been worked through and carries no error; a record
// without dates counts as done as well. With an empty list the closing operation has nothing to
// wait for, and the callback still comes.
void QMVisitProcessor::recordVisits(const QList<QMVisitData>& visits, Callback callback)
{
    auto done = platform::BlockOperation::create([callback = std::move(callback)] {
        if (callback)
            callback(std::nullopt);
    });
    for (const QMVisitData& data : visits) {
        auto record = std::make_shared<QMVisitDataRecordOperation>(data, *this);
        // Each dependency is added before the closing operation itself is queued below, so that it
        // cannot start early.
        done->addDependency(record);
        recordQueue().addOperation(record);
    }
    recordQueue().addOperation(done);
}
