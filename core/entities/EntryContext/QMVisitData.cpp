// Reported stays: arrival, departure and place, their JSON form, and visit lists from test
// documents.
#include "core/entities/EntryContext/QMVisitData.h"

#include "core/foundation/JSON/QMJSONMember.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMISO8601.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace {

// Turns one reported stay into a JSON object and back, and reads whole arrays of them for tests.
// Both directions share the six keys below, so a key changed here changes the written and the read
// form together. Reading starts from a default record and fills it field by field; the first field
// that fails gives up the whole record, and visitsFromTestJSONData passes that strictness on to
// the list.
constexpr const char* kArrivalKey = "arrivalDate";
constexpr const char* kDepartureKey = "departureDate";
constexpr const char* kTimestampKey = "timestamp";
constexpr const char* kLatitudeKey = "latitude";
constexpr const char* kLongitudeKey = "longitude";
constexpr const char* kAccuracyKey = "horizontalAccuracy";

// The type is checked first because get<std::string>() throws on a value that is not a string. A
// null therefore reads as no date, which the caller must tell apart from bad text where the date
// is optional.
std::optional<QDateTime> readVisitDate(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return QMISO8601Parse(QString::fromStdString(value.get<std::string>()), QMISO8601AnyFraction);
}

std::string dateText(const QDateTime& date)
{
    return QMISO8601SecondsString(date).toStdString();
}

} // namespace

QMVisitData::QMVisitData()
    : timestamp(QMClock::currentDateUtc())
{
}

// The timestamp is worked out from the members, not from the parameters, which have been moved
// from by then. This needs arrivalDate and departureDate to stay declared before timestamp in the
// class, since members are initialised in that order. An arrival at 10:00 without a departure
// gives a timestamp of 10:00.
QMVisitData::QMVisitData(std::optional<QDateTime> arrival, std::optional<QDateTime> departure,
    const QMLocationCoordinate2D& coordinate, double accuracy)
    : arrivalDate(std::move(arrival))
    , departureDate(std::move(departure))
    , timestamp(departureDate ? *departureDate
              : arrivalDate   ? *arrivalDate
                              : QMClock::currentDateUtc())
    , latitude(coordinate.latitude)
    , longitude(coordinate.longitude)
    , horizontalAccuracy(accuracy)
{
}

nlohmann::json QMVisitData::jsonObject() const
{
    nlohmann::json object = nlohmann::json::object();
    // An absent date leaves its key out instead of writing null; fromJSONObject takes either form
    // as absent.
    if (arrivalDate)
        object[kArrivalKey] = dateText(*arrivalDate);
    if (departureDate)
        object[kDepartureKey] = dateText(*departureDate);
    object[kTimestampKey] = dateText(timestamp);
    object[kLatitudeKey] = latitude;
    object[kLongitudeKey] = longitude;
    object[kAccuracyKey] = horizontalAccuracy;
    return object;
}

std::optional<QMVisitData> QMVisitData::fromJSONObject(const nlohmann::json& object)
{
    if (!object.is_object())
        return std::nullopt;
    QMVisitData visit;
    // Each key is paired with a pointer to its field, so both optional dates follow one rule: null
    // is skipped, while a value that is present but unreadable rejects the record.
    for (const auto& [key, field] :
        { std::pair { kArrivalKey, &visit.arrivalDate }, { kDepartureKey, &visit.departureDate } }) {
        const nlohmann::json& value = QMJSONMember(object, key);
        if (value.is_null())
            continue;
        *field = readVisitDate(value);
        if (!*field)
            return std::nullopt;
    }
    // Unlike the two dates above, the timestamp is required, so the current time set by the
    // default constructor does not survive into a record that was read successfully.
    const std::optional<QDateTime> timestamp = readVisitDate(QMJSONMember(object, kTimestampKey));
    if (!timestamp)
        return std::nullopt;
    visit.timestamp = *timestamp;
    for (const auto& [key, field] : { std::pair { kLatitudeKey, &visit.latitude }, { kLongitudeKey, &visit.longitude },
             { kAccuracyKey, &visit.horizontalAccuracy } }) {
        const nlohmann::json& value = QMJSONMember(object, key);
        // Whole numbers pass as well as fractions, so 12 reads as 12.0; a number written as text
        // is refused.
        if (!value.is_number())
            return std::nullopt;
        *field = value.get<double>();
    }
    return visit;
}

QList<QMVisitData> QMVisitData::visitsFromTestJSONData(const QByteArray& data)
{
    const QMResult<nlohmann::json> document = qm_ParseJSON(data);
    if (!document || !document->is_array())
        return {};
    QList<QMVisitData> visits;
    for (const nlohmann::json& element : *document) {
        const std::optional<QMVisitData> visit = fromJSONObject(element);
        // Records already decoded are dropped too: with three elements and a bad third, the result
        // is empty, not two visits.
        if (!visit)
            return {};
        visits.append(*visit);
    }
    return visits;
}
