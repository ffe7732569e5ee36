// The entry's weather request on an all-day change, and the replacement requester that observes or
// redirects it.
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"

#include "core/entities/Entries/Entry/QMEntry.h"

namespace {

QMEntryModelExtensions::WeatherRequester& weatherRequester()
{
    static QMEntryModelExtensions::WeatherRequester requester;
    return requester;
}

} // namespace

void QMEntryModelExtensions::fetchWeatherIfPossible(QMEntry& entry)
{
    if (const WeatherRequester& requester = weatherRequester())
        requester(entry);
    else
        entry.fetchWeatherIfPossible(nullptr, {});
}

void QMEntryModelExtensions::setWeatherRequester(WeatherRequester requester)
{
    weatherRequester() = std::move(requester);
}
