#pragma once
// The dates a printed book covers: a list of calendar years or a list of
// date ranges. Immutable value; any thread.
//
// Entries are matched on their normalised date (the local wall-clock time
// read as a GMT instant), so every calendar computation here runs in GMT,
// never in the device's zone. Instants are seconds since 2001-01-01 00:00:00
// GMT (the reference date), the unit of the stored form.
//
// Stored form: a keyed archive of class "QMBookDateSelection" with one key,
// "value", holding the UTF-8 JSON text {"years": [2019, 2020]} or
// {"ranges": [{"start": S, "end": E}, ...]}. Archives that name the class
// "QMCore.QMBookDateSelection" decode too.

#include "qmcoremodel_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>

#include <optional>

class QMCOREMODEL_EXPORT QMBookDateSelection : public platform::Codable {
public:
    static inline const QString archivedClassName = QStringLiteral("QMBookDateSelection");
    // The module-qualified name older archives carry.
    static inline const QString qualifiedArchivedClassName = QStringLiteral("QMCore.QMBookDateSelection");
    // Seconds from 1970-01-01 to the reference date 2001-01-01 (GMT).
    static constexpr double referenceDateOffset = 978307200.0;

    // Both ends as given; nothing checks that start <= end.
    struct DateRange {
        double startDate = 0;
        double endDate = 0;
        bool operator==(const DateRange&) const = default;
    };

    enum class Kind { None, Years, Ranges };

    // No selection: the value of an unset stored attribute. Every query on
    // it answers as for an empty list of ranges.
    QMBookDateSelection() = default;
    // One range.
    QMBookDateSelection(double startDate, double endDate);
    QMBookDateSelection(const QDateTime& startDate, const QDateTime& endDate);
    // The ranges as given (order and duplicates kept).
    explicit QMBookDateSelection(QList<DateRange> ranges);
    // The years as given (order and duplicates kept); none for an empty list.
    static std::optional<QMBookDateSelection> withYears(const QList<qint64>& years);
    // From the archive's "value"; a malformed archive fails the unarchiver.
    explicit QMBookDateSelection(platform::KeyedUnarchiver& unarchiver);
    QMBookDateSelection(const QMBookDateSelection&) = default;
    QMBookDateSelection& operator=(const QMBookDateSelection&) = default;

    // Registers both archived class names with the keyed archive. Once per
    // process is enough; later calls change nothing. Thread-safe.
    static void registerArchiveNames();

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    const QList<qint64>& years() const { return m_years; }
    const QList<DateRange>& ranges() const { return m_ranges; }

    static QDateTime dateFromReferenceSeconds(double seconds);
    static double referenceSecondsFromDate(const QDateTime& date);
    // [1 January Y, 1 January Y+1) in GMT.
    static DateRange yearRange(qint64 year);

    // The start of the earliest range (by start), or of the smallest year;
    // none without ranges or years.
    std::optional<QDateTime> earliestDate() const;
    // The end of the range that starts last (not the largest end), or the
    // start of the year after the largest year; none without either.
    std::optional<QDateTime> latestDate() const;
    // False for ranges.
    bool containsYear(qint64 year) const;
    // Years sorted and joined with ", "; ranges sorted by start, each as
    // "<start> - <end>" in the locale's short date form (GMT), joined with ", ".
    QString summaryString(const QLocale& locale = QLocale()) const;

    // The OR of one condition per range on `dateKeyPath`: both ends
    // inclusive for ranges, the end exclusive for years. No range: FALSE.
    platform::Predicate datePredicate(const QString& dateKeyPath) const;
    // datePredicate on the entry's "normalizedGMTDate".
    platform::Predicate entryPredicate() const;
    // Tags used by at least one entry of `journals` dated within a range
    // (ends exclusive for both kinds); FALSE without ranges.
    platform::Predicate entryTagsPredicate(const QList<platform::ManagedObjectID>& journals) const;

    // The part from `start` on, cut at `truncated` when given; always of
    // kind Ranges. An inverted range met on the way empties the result.
    QMBookDateSelection partialDateSelection(double start, std::optional<double> truncated) const;
    QMBookDateSelection partialDateSelection(const QDateTime& start, const std::optional<QDateTime>& truncated) const;
    // Ranges unchanged; years as their ranges, ascending.
    QMBookDateSelection convertToRangesStorageType() const;

    // The JSON text of the stored form; empty for no selection.
    QByteArray jsonData() const;
    // Reads the JSON text; none for text that does not parse or has an
    // unexpected shape.
    static std::optional<QMBookDateSelection> fromJSONData(const QByteArray& data);

    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

    bool operator==(const QMBookDateSelection& other) const
    {
        return m_kind == other.m_kind && m_years == other.m_years && m_ranges == other.m_ranges;
    }

private:
    // The ranges of either kind in stored order.
    QList<DateRange> storedOrderRanges() const;
    QList<DateRange> sortedRanges() const;

    Kind m_kind = Kind::None;
    QList<qint64> m_years;
    QList<DateRange> m_ranges;
};

Q_DECLARE_METATYPE(QMBookDateSelection)
