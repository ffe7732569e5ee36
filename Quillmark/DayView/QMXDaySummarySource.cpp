// The day page's data from the core's day-summary builder, built on its queue and converted on the
// main one.
#include "Quillmark/DayView/QMXDaySummarySource.h"

#include "core/entities/Entries/Days/QMDaySummaryBuilder.h"
#include "core/entities/EntryContext/QMDaySummary.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// The summary behind a day's data, kept apart from other sources' objects.
struct SummaryHolder {
    std::shared_ptr<QMDaySummary> summary;
};

} // namespace

std::shared_ptr<void> QMXDaySummarySource::build(const QDateTime& date, const std::optional<QSet<QMJournal*>>& journals,
    platform::ManagedObjectContext* context, Completion completion)
{
    if (!context)
        return nullptr;
    std::optional<QList<QMJournal*>> chosen;
    if (journals)
        chosen = QList<QMJournal*>(journals->begin(), journals->end());
    const QMDaySummaryBuilder builder(date, QSize(400, 400), chosen, context);
    return builder.buildDaySummary([completion](const std::shared_ptr<QMDaySummary>& summary) {
        platform::DispatchQueue::main().async([completion, summary] { completion(dataFrom(summary)); });
    });
}

std::shared_ptr<const QMXIndividualDayData> QMXDaySummarySource::dataFrom(const std::shared_ptr<QMDaySummary>& summary)
{
    auto data = std::make_shared<QMXIndividualDayData>();
    if (!summary)
        return data;
    data->entries = summary->entries;
    data->mediaCount = int(summary->mediaAssets.size());
    data->onThisDayEntries = summary->onThisDayEntries;
    std::weak_ptr<QMDaySummary> weak = summary;
    data->onImagesLoaded = [weak](std::function<void(const QList<QImage>&)> handler) {
        if (const auto held = weak.lock())
            held->onImagesLoaded(std::move(handler));
    };
    const QMLocationFormatter formatter;
    for (QMVisit* visit : summary->visits) {
        QMXDayPagePlace place;
        if (QMLocation* location = visit->storedLocation()) {
            if (!location->isNullIsland() && location->latitude() && location->longitude())
                place.coordinate = QMXCoordinate { *location->latitude(), *location->longitude() };
            place.addressText = formatter.addressStringForLocation(
                location, QMLocationFormatterComponentPlaceName | QMLocationFormatterComponentLocality);
        }
        const QDateTime arrival = visit->arrivalDate();
        if (arrival.isValid())
            place.arrivalDate = arrival;
        data->visits.append(place);
    }
    for (const platform::CalendarEvent& event : summary->events)
        data->events.append(
            { event.title, event.startDate.isValid() ? std::optional(event.startDate) : std::nullopt, event.isAllDay });
    data->source = std::make_shared<SummaryHolder>(SummaryHolder { summary });
    data->isDaySummary = true;
    return data;
}

std::shared_ptr<QMDaySummary> QMXDaySummarySource::summaryOf(const QMXIndividualDayData& data)
{
    if (!data.source || !data.isDaySummary)
        return nullptr;
    return std::static_pointer_cast<SummaryHolder>(data.source)->summary;
}
