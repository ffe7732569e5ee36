// Weather for an entry's own place and date, and the current place and
// weather of a new entry, through the entry's metadata fetcher.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QLocale>

namespace {

// The shortest decimal that reads back to the same double, always with a
// fractional part ("0.0", "51.5").
QString shortestDecimal(double value)
{
    // Whole numbers come out without a point, so 51 becomes "51.0". Exponent forms such as "1e+20"
    // and the words "inf" and "nan" contain an e or n and are left unchanged.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// Noon at an offset of +02:00 prints as 10:00:00 +0000; an invalid date prints as "null".
QString utcDescription(const QDateTime& date)
{
    if (!date.isValid())
        return QStringLiteral("null");
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

// Reads what the request needs from the entry, then hands it to the metadata fetcher. Both early
// failures call the completion before this method returns, and an empty completion is allowed.
void QMEntry::fetchWeatherIfPossible(const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
    std::function<void(const std::optional<QMError>& error)> completion)
{
    // Holds the completion by reference, so it may be used only before the completion is moved
    // into the fetcher's callback below.
    auto fail = [&completion](const QMError& error) {
        if (completion)
            completion(error);
    };
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context) {
        fail(makeError(QMEntryWeatherOperationError::missingEntryManagedObjectContext));
        return;
    }
    bool allDay = false;
    QDateTime created;
    std::optional<QMLocationCoordinate2D> coordinate;
    QTimeZone zone;
    // The entry is read inside its context's block and copied into locals, so the code after the
    // block works on plain values.
    context->performAndWait([&] {
        allDay = isAllDayValue();
        created = creationDate();
        if (QMLocation* place = location())
            coordinate = place->coordinate();
        // An entry without a valid time zone takes the system's, which then decides which calendar
        // day an all-day entry falls on.
        zone = timeZone().isValid() ? timeZone() : QTimeZone::systemTimeZone();
    });
    if (!created.isValid() || !coordinate) {
        // A missing coordinate is logged as a default-constructed one; the request is still
        // refused.
        const QMLocationCoordinate2D logged = coordinate.value_or(QMLocationCoordinate2D {});
        const QString message
            = QStringLiteral(
                  "Unable to fetch weather because we are missing a creation date or a location coordiante. Date: ")
            + utcDescription(created) + QStringLiteral("). Location coord: ") + shortestDecimal(logged.latitude)
            + QStringLiteral(", ") + shortestDecimal(logged.longitude);
        QMLogError("%@", message);
        fail(makeError(QMEntryWeatherOperationError::entryMissingInformationForWeatherUpdate));
        return;
    }
    // Timed entries use the creation date as it is, and so do all-day entries if no valid
    // afternoon can be computed.
    QDateTime weatherDate = created;
    if (allDay) {
        // 14:00 of the entry's day in the entry's own zone.
        // Start of the day plus 14 hours, as elapsed time.
        const QDateTime afternoon = created.toTimeZone(zone).date().startOfDay(zone).addSecs(14 * 3600);
        if (afternoon.isValid())
            weatherDate = afternoon;
    }
    metadataFetcher()->fetchWeatherFromCoordinate(*coordinate, weatherDate, serviceClient,
        [completion = std::move(completion)](const std::optional<QMError>& error) {
            // The error is logged here and still passed on, so the completion sees both outcomes.
            if (error)
                QMLogError("%@", QStringLiteral("Error fetching weather: ") + error->description());
            if (completion)
                completion(error);
        });
}

// Shorthand that preserves the wall clock time.
void QMEntry::fetchCurrentLocationAndWeather(const QDateTime& date, std::function<void()> callback)
{
    fetchCurrentLocationAndWeather(date, true, std::move(callback));
}

void QMEntry::fetchCurrentLocationAndWeather(
    const QDateTime& date, bool preservingWallClockTime, std::function<void()> callback)
{
    // Without a fetcher nothing is started and the callback is not called.
    if (QMEntryMetadataFetcher* fetcher = metadataFetcher())
        fetcher->fetchCurrentLocationAndWeather(date, preservingWallClockTime, std::move(callback));
}
