#pragma once
// The flat record of one entry in the CSV files of the CSV export and
// import: one optional value per column, 47 columns. The columns, in this
// order, are the header of every exported file; a column's header text is
// its name, compared exactly (letter case included) on import.
//
// The record carries dates, the body as plain text, flags, weather,
// location, user activity and the MD5 digests of the attachments; no tags,
// no rich text and no journal (the file is the journal).
//
// Value forms (QMCSVText.h): dates "2021-03-04T05:06:07.089Z" in UTC,
// numbers in their shortest round-trip form, booleans "true"/"false"
// ("yes"/"no" in any case read too), an absent value an empty field. A
// value that cannot be written (a NaN or infinite number) is written
// empty, so the entry still travels with everything else it holds.

#include "qmcoreservices_export.h"
#include "core/entities/Entries/Entry/QMEntryBodyUpdates.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace platform {
class ManagedObjectContext;
}
class QMAttachment;
class QMEntry;
class QMJournal;
class QMLocation;
class QMUserActivity;
class QMVisitDateLookup;
class QMWeather;

class QMCORESERVICES_EXPORT QMCSVEntry {
public:
    enum Column : int {
        date,
        text,
        uuid,
        duration,
        starred,
        isPinned,
        editingTime,
        modifiedDate,
        creationDevice,
        timeZoneIdentifier,
        authorName,
        conditionsDescription,
        moonPhase,
        moonPhaseCode,
        pressureMB,
        relativeHumidity,
        sunriseDate,
        sunsetDate,
        temperatureCelsius,
        visibilityKM,
        weatherCode,
        weatherServiceName,
        windBearing,
        windChillCelsius,
        windSpeedKPH,
        address,
        administrativeArea,
        altitude,
        country,
        floorLevel,
        foursquareID,
        heading,
        latitude,
        localityName,
        longitude,
        placeName,
        speed,
        locationTimeZoneName,
        locationUserLabel,
        locationUserType,
        regionCenterLatitude,
        regionCenterLongitude,
        regionRadius,
        activityName,
        ignoreStepCount,
        stepCount,
        mediaMD5s,
        columnCount
    };
    enum class Kind { text, date, integer, smallInteger, doubleNumber, floatNumber, boolean };
    // Integers of both sizes are held as qint64.
    using Value = std::variant<QString, QDateTime, qint64, double, float, bool>;
    // For each column, where it stands in a row being read; -1: missing.
    using ColumnPositions = std::array<int, columnCount>;

    // The 47 column names in column order.
    static const QStringList& columnNames();
    static Kind kind(Column column);
    // Between the digests of "mediaMD5s": ", ".
    static const QString& mediaSeparator();

    // The empty record: every value absent.
    QMCSVEntry() = default;
    // The record of `entry`; call on its context's queue.
    explicit QMCSVEntry(QMEntry* entry);

    const std::optional<Value>& value(Column column) const { return m_values[column]; }
    void setValue(Column column, std::optional<Value> value)
    {
        m_values[column] = std::move(value);
        if (column == text)
            m_preparedBody.reset();
    }
    std::optional<QString> textValue(Column column) const { return get<QString>(column); }
    std::optional<QDateTime> dateValue(Column column) const { return get<QDateTime>(column); }
    std::optional<qint64> integerValue(Column column) const { return get<qint64>(column); }
    std::optional<double> doubleValue(Column column) const { return get<double>(column); }
    std::optional<float> floatValue(Column column) const { return get<float>(column); }
    std::optional<bool> boolValue(Column column) const { return get<bool>(column); }

    // The fields of one row, in column order; `unwritable` (when given)
    // gets the names of columns whose value could not be written.
    QStringList encodedFields(QStringList* unwritable = nullptr) const;
    // The record of one data row (`rowIndex` 0 for the first after the
    // header). A number or boolean that does not parse fails with
    // QMCSVFormatError::typeMismatch, a date with QMCSVError::dataFormatError.
    static QMResult<QMCSVEntry> decode(const QStringList& row, const ColumnPositions& positions, qint64 rowIndex);
    // Positions of the known columns among `header`; a name twice fails
    // with QMCSVFormatError::duplicateColumn.
    static QMResult<ColumnPositions> positionsOfHeader(const QStringList& header);

    // ---- Making store objects (QMCSVEntryImport.cpp) ----

    // A new entry of `journal` in its context, with weather, location and
    // activity when the record holds them; not saved. Fails with
    // entryMissingDate or noJournalContext before inserting anything. Its
    // visit comes from `visits` when given (made on the journal's context),
    // else from a look-up of its own.
    QMResult<QMEntry*> makeEntry(QMJournal* journal, const QMVisitDateLookup* visits = nullptr) const;
    // Makes now what makeEntry() stores as a body of plain prose, so an
    // import can make its records' bodies on several threads, ahead of the
    // entries (the record is a value: any thread may prepare it).
    void prepareBody();
    // Cuts the text to `units` UTF-16 units, never inside a surrogate
    // pair; true when it was longer. The importer keeps no more than the
    // JSON import does: a 50 MB field took the program to 940 MB, and the
    // editor held the window for half a minute each time it opened it.
    bool cutText(qsizetype units);
    QMWeather* makeWeather(platform::ManagedObjectContext& context) const;
    QMLocation* makeLocation(platform::ManagedObjectContext& context) const;
    QMUserActivity* makeUserActivity(platform::ManagedObjectContext& context) const;
    // An attachment for each digest of "mediaMD5s" that names a file of
    // `files` (its name without extension), in digest order. A file is
    // taken only when it is a regular file whose bytes have that digest.
    // Each attachment imports its file later; `keepAlive` is held until
    // that import has reported, so the file's folder outlives it.
    QList<QMAttachment*> makeAttachments(const QList<QUrl>& files, platform::ManagedObjectContext& context,
        const std::shared_ptr<void>& keepAlive = {}) const;

private:
    template <class T> std::optional<T> get(Column column) const
    {
        const std::optional<Value>& stored = m_values[column];
        if (!stored)
            return std::nullopt;
        if (const T* held = std::get_if<T>(&*stored))
            return *held;
        return std::nullopt;
    }

    std::array<std::optional<Value>, columnCount> m_values;
    std::optional<QMEntryBodyUpdates::PlainBody> m_preparedBody;
};
