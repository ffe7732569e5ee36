// The CSV record: its columns, the record of an entry, and the fields of a
// row in both directions.

#include "core/services/Import/QMCSVEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/services/Import/QMCSVError.h"
#include "core/services/Import/QMCSVText.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Sharing/QMParticipant.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <limits>

namespace {

// Carries journal entries to and from CSV rows through a record that holds one optional, typed
// value per column. On export the constructor gathers the values from an entry and its related
// objects, and encodedFields() turns them into texts in column order. On import
// positionsOfHeader() must run first, because decode() needs its result to find each column's
// field in a row. Both directions share the column table below, which is indexed by the Column
// values, so its rows have to stay in the same order as that enumeration. An absent value is
// written as an empty field, and an empty field is read as absent.
struct ColumnDescription {
    // The header text of the column, matched exactly when a file is read.
    const char* name;
    // Chooses the parser when a field is read. Writing goes by the type the value holds instead,
    // so the code that fills a record should store the type this kind decodes to.
    QMCSVEntry::Kind kind;
};

using CSVKind = QMCSVEntry::Kind;

// In column order.
constexpr ColumnDescription kColumns[QMCSVEntry::columnCount] = {
    { "date", CSVKind::date },
    { "text", CSVKind::text },
    { "uuid", CSVKind::text },
    { "duration", CSVKind::integer },
    { "starred", CSVKind::boolean },
    { "isPinned", CSVKind::boolean },
    { "editingTime", CSVKind::doubleNumber },
    { "modifiedDate", CSVKind::date },
    { "creationDevice", CSVKind::text },
    { "timeZoneIdentifier", CSVKind::text },
    { "authorName", CSVKind::text },
    { "conditionsDescription", CSVKind::text },
    { "moonPhase", CSVKind::doubleNumber },
    { "moonPhaseCode", CSVKind::text },
    { "pressureMB", CSVKind::floatNumber },
    { "relativeHumidity", CSVKind::floatNumber },
    { "sunriseDate", CSVKind::date },
    { "sunsetDate", CSVKind::date },
    { "temperatureCelsius", CSVKind::floatNumber },
    { "visibilityKM", CSVKind::floatNumber },
    { "weatherCode", CSVKind::text },
    { "weatherServiceName", CSVKind::text },
    { "windBearing", CSVKind::floatNumber },
    { "windChillCelsius", CSVKind::floatNumber },
    { "windSpeedKPH", CSVKind::floatNumber },
    { "address", CSVKind::text },
    { "administrativeArea", CSVKind::text },
    { "altitude", CSVKind::doubleNumber },
    { "country", CSVKind::text },
    { "floorLevel", CSVKind::smallInteger },
    { "foursquareID", CSVKind::text },
    { "heading", CSVKind::doubleNumber },
    { "latitude", CSVKind::floatNumber },
    { "localityName", CSVKind::text },
    { "longitude", CSVKind::floatNumber },
    { "placeName", CSVKind::text },
    { "speed", CSVKind::doubleNumber },
    { "locationTimeZoneName", CSVKind::text },
    { "locationUserLabel", CSVKind::text },
    { "locationUserType", CSVKind::text },
    { "regionCenterLatitude", CSVKind::doubleNumber },
    { "regionCenterLongitude", CSVKind::doubleNumber },
    { "regionRadius", CSVKind::doubleNumber },
    { "activityName", CSVKind::text },
    { "ignoreStepCount", CSVKind::boolean },
    { "stepCount", CSVKind::integer },
    { "mediaMD5s", CSVKind::text },
};

// A stored text as a value: the store's null string is absent.
std::optional<QMCSVEntry::Value> csvTextOf(const QString& text)
{
    // Only null counts as absent; a text that is empty but not null is still stored as a value.
    if (text.isNull())
        return std::nullopt;
    return QMCSVEntry::Value(text);
}

std::optional<QMCSVEntry::Value> csvDateOf(const QDateTime& date)
{
    // An invalid date is dropped here, so encoding never has to find a text for one that came
    // through this helper.
    if (!date.isValid())
        return std::nullopt;
    return QMCSVEntry::Value(date);
}

// Runs only for an entry that has weather; for the others these columns keep their absent state.
// Texts and dates pass through the helpers that turn null or invalid into absent, while the
// numbers are handed over as the weather object returns them.
void fillWeather(QMCSVEntry& record, QMWeather& weather)
{
    using C = QMCSVEntry::Column;
    record.setValue(C::conditionsDescription, csvTextOf(weather.conditionsDescription()));
    record.setValue(C::moonPhaseCode, csvTextOf(weather.moonPhaseCode()));
    record.setValue(C::weatherCode, csvTextOf(weather.weatherCode()));
    record.setValue(C::weatherServiceName, csvTextOf(weather.weatherServiceName()));
    record.setValue(C::sunriseDate, csvDateOf(weather.sunriseDate()));
    record.setValue(C::sunsetDate, csvDateOf(weather.sunsetDate()));
    record.setValue(C::moonPhase, weather.moonPhaseValue());
    record.setValue(C::pressureMB, weather.pressureMBValue());
    record.setValue(C::relativeHumidity, weather.relativeHumidityValue());
    record.setValue(C::temperatureCelsius, weather.temperatureCelsiusValue());
    record.setValue(C::visibilityKM, weather.visibilityKMValue());
    record.setValue(C::windBearing, weather.windBearingValue());
    record.setValue(C::windChillCelsius, weather.windChillCelsiusValue());
    record.setValue(C::windSpeedKPH, weather.windSpeedKPHValue());
}

void fillLocation(QMCSVEntry& record, QMLocation& location)
{
    using C = QMCSVEntry::Column;
    record.setValue(C::address, csvTextOf(location.address()));
    record.setValue(C::administrativeArea, csvTextOf(location.administrativeArea()));
    record.setValue(C::country, csvTextOf(location.country()));
    record.setValue(C::localityName, csvTextOf(location.localityName()));
    record.setValue(C::placeName, csvTextOf(location.placeName()));
    record.setValue(C::locationTimeZoneName, csvTextOf(location.timeZoneName()));
    record.setValue(C::locationUserLabel, csvTextOf(location.userLabel()));
    record.setValue(C::locationUserType, csvTextOf(location.userType()));
    record.setValue(C::altitude, location.altitudeValue());
    // Whole numbers are held as qint64 in a record, whatever their stored width. On reading, the
    // column's kind limits this one to the qint16 range.
    record.setValue(C::floorLevel, qint64(location.floorLevelValue()));
    record.setValue(C::heading, location.headingValue());
    // Both coordinates are narrowed to float, about seven significant digits, because their
    // columns are of the float kind and decode to float as well. The region's centre below is
    // passed on without such a cast.
    record.setValue(C::latitude, float(location.latitudeValue()));
    record.setValue(C::longitude, float(location.longitudeValue()));
    record.setValue(C::speed, location.speedValue());
    // The region is fetched as a generic value by its key, so its type is checked before it is
    // unpacked. Its three columns are set together or not at all.
    const QVariant stored = location.valueForKey(QMLocationAttributes::region());
    if (stored.isValid() && stored.canConvert<CLCircularRegion>()) {
        const CLCircularRegion region = stored.value<CLCircularRegion>();
        record.setValue(C::regionCenterLatitude, region.latitude());
        record.setValue(C::regionCenterLongitude, region.longitude());
        record.setValue(C::regionRadius, region.radius());
    }
}

// An empty optional means that the value has no text form; encodedFields() reports such a column
// by name. An empty string, in contrast, is a valid result.
std::optional<QString> encodeValue(const QMCSVEntry::Value& value)
{
    return std::visit(
        [](const auto& held) -> std::optional<QString> {
            using T = std::decay_t<decltype(held)>;
            // The type was stripped of const and reference above, since is_same_v would match none
            // of the branches otherwise. The last branch takes what remains, which is bool, so a
            // type added to Value needs a branch of its own before it.
            if constexpr (std::is_same_v<T, QString>)
                return QMCSVText::guardText(held);
            else if constexpr (std::is_same_v<T, QDateTime>)
                return QMCSVText::formatDate(held);
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(held);
            else if constexpr (std::is_same_v<T, double>)
                return QMCSVText::formatDouble(held);
            else if constexpr (std::is_same_v<T, float>)
                return QMCSVText::formatFloat(held);
            else
                return held ? QStringLiteral("true") : QStringLiteral("false");
        },
        value);
}

// An empty result means that the field does not fit the column's kind, which decode() turns into
// an error. Empty fields do not get here, because decode() skips them first. Text is the one kind
// without a failing path.
std::optional<QMCSVEntry::Value> decodeCSVValue(QMCSVEntry::Kind kind, const QString& field)
{
    switch (kind) {
    case CSVKind::text:
        return QMCSVEntry::Value(QMCSVText::unguardText(field));
    case CSVKind::date:
        if (std::optional<QDateTime> date = QMCSVText::parseDate(field))
            return QMCSVEntry::Value(*date);
        return std::nullopt;
    case CSVKind::integer:
        if (std::optional<qint64> number
            = QMCSVText::parseInteger(field, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()))
            return QMCSVEntry::Value(*number);
        return std::nullopt;
    // The same parser as for integer with narrower bounds, 40000 being outside them as qint16 ends
    // at 32767. The accepted number is still stored as qint64.
    case CSVKind::smallInteger:
        if (std::optional<qint64> number
            = QMCSVText::parseInteger(field, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()))
            return QMCSVEntry::Value(*number);
        return std::nullopt;
    case CSVKind::doubleNumber:
        if (std::optional<double> number = QMCSVText::parseDouble(field))
            return QMCSVEntry::Value(*number);
        return std::nullopt;
    case CSVKind::floatNumber:
        if (std::optional<float> number = QMCSVText::parseFloat(field))
            return QMCSVEntry::Value(*number);
        return std::nullopt;
    case CSVKind::boolean:
        if (std::optional<bool> flag = QMCSVText::parseBool(field))
            return QMCSVEntry::Value(*flag);
        return std::nullopt;
    }
    // Reached only by a kind that matches none of the cases; it is then treated like a field that
    // cannot be parsed.
    return std::nullopt;
}

} // namespace

const QString& QMCSVEntry::mediaSeparator()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for callers that hold on to it.
    static const QString separator = QStringLiteral(", ");
    return separator;
}

const QStringList& QMCSVEntry::columnNames()
{
    // Made once from the column table, so a name's index in the list is its Column value. The
    // other methods rely on this when they look up a name by column number.
    static const QStringList names = [] {
        QStringList all;
        for (const ColumnDescription& column : kColumns)
            all.append(QString::fromLatin1(column.name));
        return all;
    }();
    return names;
}

QMCSVEntry::Kind QMCSVEntry::kind(Column column)
{
    // There is no range check: the column must be below columnCount.
    return kColumns[column].kind;
}

QMCSVEntry::QMCSVEntry(QMEntry* entry)
{
    // A null entry gives a record with no values set, the same as a default one.
    if (!entry)
        return;
    // The bare names in these calls are Column values, while the calls on the entry read its
    // attributes. The text goes in without the null check that csvTextOf() gives the other texts.
    setValue(text, entry->plainText());
    setValue(date, csvDateOf(entry->creationDate()));
    setValue(duration, entry->durationValue());
    setValue(starred, entry->starredValue());
    setValue(isPinned, entry->isPinnedValue());
    setValue(editingTime, entry->editingTimeValue());
    setValue(modifiedDate, csvDateOf(entry->modifiedDate()));
    setValue(creationDevice, csvTextOf(entry->creationDevice()));
    setValue(uuid, csvTextOf(entry->uuid()));
    // An invalid zone has no usable identifier, so the column is left absent.
    if (const QTimeZone zone = entry->timeZone(); zone.isValid())
        setValue(timeZoneIdentifier, QString::fromUtf8(zone.id()));
    if (QMParticipant* creator = entry->creatorParticipant())
        setValue(authorName, csvTextOf(creator->name()));
    // Weather, like the creator, the location and the activity, may be missing from an entry; the
    // columns belonging to it then stay absent instead of being filled with zeros.
    if (QMWeather* weather = entry->weather())
        fillWeather(*this, *weather);
    if (QMLocation* location = entry->location())
        fillLocation(*this, *location);
    if (QMUserActivity* activity = entry->userActivity()) {
        setValue(activityName, csvTextOf(activity->activityName()));
        setValue(ignoreStepCount, activity->ignoreStepCountValue());
        setValue(stepCount, activity->stepCountValue());
    }
    const QList<QMAttachment*> attachments = entry->attachments();
    // The column is set only for an entry with attachments. Attachments without a digest are
    // passed over, so the list can be shorter than the number of attachments. Digests "a1" and
    // "b2" give "a1, b2", in the order of the attachments.
    if (!attachments.isEmpty()) {
        QStringList digests;
        for (QMAttachment* attachment : attachments) {
            if (const QString digest = attachment->md5(); !digest.isEmpty())
                digests.append(digest);
        }
        setValue(mediaMD5s, digests.join(mediaSeparator()));
    }
}

// Returns exactly columnCount fields, whatever the record holds, so a row lines up with
// columnNames().
QStringList QMCSVEntry::encodedFields(QStringList* unwritable) const
{
    QStringList fields;
    fields.reserve(columnCount);
    for (int column = 0; column < columnCount; ++column) {
        const std::optional<Value>& stored = m_values[column];
        // Two kinds of empty meet here. An absent value becomes an optional that holds an empty
        // string, a normal field; an optional that holds nothing comes only from encodeValue() and
        // marks a value that cannot be written.
        std::optional<QString> field = stored ? encodeValue(*stored) : QString();
        if (!field) {
            if (unwritable)
                unwritable->append(columnNames()[column]);
            // The unwritable value still takes up a field, since leaving it out would shift every
            // later column one place to the left. The caller may pass null when the names are of
            // no interest.
            field = QString();
        }
        fields.append(*field);
    }
    return fields;
}

// Walks over the known columns, not over the fields of the row, so extra fields under unknown
// headings are ignored. The first field that cannot be parsed ends the work with an error, and no
// partial record is returned. The row index serves only to name the row in that error.
QMResult<QMCSVEntry> QMCSVEntry::decode(const QStringList& row, const ColumnPositions& positions, qint64 rowIndex)
{
    QMCSVEntry record;
    for (int column = 0; column < columnCount; ++column) {
        const int position = positions[column];
        // A position of -1 means the header lacks the column, and a row may be shorter than the
        // header. With a position of 7 in a row of 5 fields the value is left absent, just as for
        // an empty field, and neither is an error.
        if (position < 0 || position >= row.size() || row[position].isEmpty())
            continue;
        std::optional<Value> value = decodeCSVValue(kColumns[column].kind, row[position]);
        if (!value) {
            const QString name = columnNames()[column];
            // A bad date is reported with an error of its own; the other kinds share typeMismatch.
            // Both carry the row index and the column name.
            if (kColumns[column].kind == CSVKind::date)
                return QMCSVDataFormatError(rowIndex, name);
            return QMCSVFormatErrorMake(QMCSVFormatError::typeMismatch,
                { { QMCSVErrorEntryIndexKey, rowIndex }, { QMCSVErrorColumnKey, name } });
        }
        record.m_values[column] = std::move(value);
    }
    return record;
}

// Lets a file have its columns in any order. The header "text", "date", "extra" puts 0 at the text
// column and 1 at the date column, ignores "extra" and leaves the others at -1. No column is
// required here, so a header with no known name also succeeds.
QMResult<QMCSVEntry::ColumnPositions> QMCSVEntry::positionsOfHeader(const QStringList& header)
{
    static const QHash<QString, int> columnOfName = [] {
        QHash<QString, int> map;
        for (int column = 0; column < columnCount; ++column)
            map.insert(columnNames()[column], column);
        return map;
    }();
    ColumnPositions positions;
    // The fill is needed because -1 is what decode() takes for a missing column; a 0 left in its
    // place would make it read the first field of each row.
    positions.fill(-1);
    QSet<QString> seen;
    for (int position = 0; position < header.size(); ++position) {
        const QString& name = header[position];
        // The check comes before the lookup, so a repeated heading is refused even when it is not
        // a known column. Names are compared exactly, so "Text" and "text" count as different.
        if (seen.contains(name))
            return QMCSVFormatErrorMake(QMCSVFormatError::duplicateColumn, { { QMCSVErrorColumnKey, name } });
        seen.insert(name);
        if (const auto found = columnOfName.constFind(name); found != columnOfName.constEnd())
            positions[*found] = position;
    }
    return positions;
}
