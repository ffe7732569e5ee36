/*
 * Carries a visit's dates, position and accuracy to a JSON object and back, and reads whole arrays
 * of such objects. Writing and reading share the key constants below, so the two stay in step.
 * Reading is all or nothing: one bad field rejects its visit, and one rejected visit empties the
 * list.
 */
#include "QMCore/EntryContext/QMVisitData.h"

#include "QMCore/Support/QMISO8601.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kArrivalKey = QStringLiteral("arrivalDate");
const QString kDepartureKey = QStringLiteral("departureDate");
const QString kTimestampKey = QStringLiteral("timestamp");
const QString kLatitudeKey = QStringLiteral("latitude");
const QString kLongitudeKey = QStringLiteral("longitude");
const QString kAccuracyKey = QStringLiteral("horizontalAccuracy");

// None for anything but a string, which covers a missing key too, as that arrives as an undefined
// value.
std::optional<QDateTime> readVisitDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return QMISO8601Parse(value.toString(), QMISO8601AnyFraction);
}

} // namespace

QMVisitData::QMVisitData()
    : timestamp(QDateTime::currentDateTimeUtc())
{
}

// The timestamp prefers the departure, then the arrival, then now: a visit from 09:00 to 10:00
// gets 10:00, an open one 09:00. It reads the members because the parameters have already been
// moved from, so both dates must stay declared before timestamp in the class.
QMVisitData::QMVisitData(std::optional<QDateTime> arrival, std::optional<QDateTime> departure,
                         const QMLocationCoordinate2D& coordinate, double accuracy)
    : arrivalDate(std::move(arrival))
    , departureDate(std::move(departure))
    , timestamp(departureDate ? *departureDate : arrivalDate ? *arrivalDate : QDateTime::currentDateTimeUtc())
    , latitude(coordinate.latitude)
    , longitude(coordinate.longitude)
    , horizontalAccuracy(accuracy)
{
}

QJsonObject QMVisitData::jsonObject() const
{
    QJsonObject object;
    // A missing date leaves its key out instead of writing null; fromJSONObject reads either form
    // as no date.
    if (arrivalDate)
        object.insert(kArrivalKey, QMISO8601SecondsString(*arrivalDate));
    if (departureDate)
        object.insert(kDepartureKey, QMISO8601SecondsString(*departureDate));
    object.insert(kTimestampKey, QMISO8601SecondsString(timestamp));
    object.insert(kLatitudeKey, latitude);
    object.insert(kLongitudeKey, longitude);
    object.insert(kAccuracyKey, horizontalAccuracy);
    return object;
}

std::optional<QMVisitData> QMVisitData::fromJSONObject(const QJsonObject& object)
{
    QMVisitData visit;
    for (const auto& [key, field] : { std::pair { kArrivalKey, &visit.arrivalDate }, { kDepartureKey, &visit.departureDate } }) {
        const QJsonValue value = object.value(key);
        // Absent or null means the visit has no such date, which is allowed. A value that is
        // present but unreadable rejects the whole visit.
        if (value.isUndefined() || value.isNull())
            continue;
        *field = readVisitDate(value);
        if (!*field)
            return std::nullopt;
    }
    // Unlike the two dates above, the timestamp is required, so the current time set by the
    // default constructor never reaches the caller.
    const std::optional<QDateTime> timestamp = readVisitDate(object.value(kTimestampKey));
    if (!timestamp)
        return std::nullopt;
    visit.timestamp = *timestamp;
    for (const auto& [key, field] : { std::pair { kLatitudeKey, &visit.latitude },
                                      { kLongitudeKey, &visit.longitude },
                                      { kAccuracyKey, &visit.horizontalAccuracy } }) {
        // A missing key is not a double either, so all three numbers are required. A number
        // written as text, such as "8.5", is refused.
        const QJsonValue value = object.value(key);
        if (!value.isDouble())
            return std::nullopt;
        *field = value.toDouble();
    }
    return visit;
}

QList<QMVisitData> QMVisitData::visitsFromTestJSONData(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Malformed JSON yields a null document, which is not an array, so it gives the same empty
    // list as a top-level object.
    if (!document.isArray())
        return {};
    QList<QMVisitData> visits;
    for (const QJsonValue& element : document.array()) {
        // One bad element discards the visits already read: three elements with a faulty second
        // give an empty list, not two visits.
        const std::optional<QMVisitData> visit = element.isObject() ? fromJSONObject(element.toObject()) : std::nullopt;
        if (!visit)
            return {};
        visits.append(*visit);
    }
    return visits;
}
