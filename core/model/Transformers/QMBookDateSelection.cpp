// A printed book's dates: years or date ranges, archive names, reference seconds and matching
// entries' normalised dates.
#include "core/model/Transformers/QMBookDateSelection.h"

#include "core/foundation/Dates/QMTimeZoneGMT.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/predicate/Expression.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::Expression;
using platform::Predicate;

namespace {

// The archive key that encode() writes and the unarchiver constructor reads; both must use the
// same text, or stored selections no longer decode.
const QString kValue = QStringLiteral("value");
constexpr const char* kYears = "years";
constexpr const char* kRanges = "ranges";
constexpr const char* kStart = "start";
constexpr const char* kEnd = "end";
// Read directly on an entry by entryPredicate() and through the subquery variable by
// entryTagsPredicate(), so both match on the same attribute.
const QString kNormalizedDate = QStringLiteral("normalizedGMTDate");

// Iterating a JSON object visits its values, not its keys. An empty object passes, so callers
// check separately that the keys they need are present.
bool allValuesAreNumbers(const nlohmann::json& object)
{
    return std::all_of(object.begin(), object.end(), [](const nlohmann::json& value) { return value.is_number(); });
}

// One unsuitable element refuses the whole list: [2019, 2020.0] gives 2019 and 2020, while [2019,
// 2020.5] gives none. An empty array gives an empty list, which differs from none.
std::optional<QList<qint64>> integerList(const nlohmann::json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<qint64> integers;
    for (const nlohmann::json& item : value) {
        if (!item.is_number())
            return std::nullopt;
        const double number = item.get<double>();
        // Infinity equals its own floor, so the finite test is needed to keep it from reaching the
        // integer conversion below.
        if (!std::isfinite(number) || std::floor(number) != number)
            return std::nullopt;
        integers.append(qint64(number));
    }
    return integers;
}

// A list whose elements are objects of numbers only.
std::optional<QList<QMBookDateSelection::DateRange>> rangeList(const nlohmann::json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<QMBookDateSelection::DateRange> ranges;
    for (const nlohmann::json& range : value) {
        // A text or null value under any key refuses the whole list, while extra numeric keys are
        // ignored.
        if (!range.is_object() || !allValuesAreNumbers(range))
            return std::nullopt;
        // An element lacking either end is left out.
        if (range.contains(kStart) && range.contains(kEnd))
            ranges.append({ range[kStart].get<double>(), range[kEnd].get<double>() });
    }
    return ranges;
}

} // namespace

QMBookDateSelection::QMBookDateSelection(double startDate, double endDate)
    : m_kind(Kind::Ranges)
    , m_ranges { DateRange { startDate, endDate } }
{
}

// Converts both ends first, so m_ranges holds reference seconds whichever constructor was used.
QMBookDateSelection::QMBookDateSelection(const QDateTime& startDate, const QDateTime& endDate)
    : QMBookDateSelection(referenceSecondsFromDate(startDate), referenceSecondsFromDate(endDate))
{
}

QMBookDateSelection::QMBookDateSelection(QList<DateRange> ranges)
    : m_kind(Kind::Ranges)
    , m_ranges(std::move(ranges))
{
}

std::optional<QMBookDateSelection> QMBookDateSelection::withYears(const QList<qint64>& years)
{
    if (years.isEmpty())
        return std::nullopt;
    QMBookDateSelection selection;
    selection.m_kind = Kind::Years;
    selection.m_years = years;
    return selection;
}

QMBookDateSelection::QMBookDateSelection(platform::KeyedUnarchiver& unarchiver)
{
    const std::optional<QMBookDateSelection> decoded = fromJSONData(unarchiver.decodeData(kValue));
    if (!decoded) {
        // A constructor has no result to return, so the failure goes through the unarchiver and
        // this object stays at Kind::None.
        unarchiver.failWithError(QMError::withDescription(
            QMCocoaErrorDomain, QMCoderReadCorruptError, QStringLiteral("The date selection's value is malformed")));
        return;
    }
    *this = *decoded;
}

void QMBookDateSelection::registerArchiveNames()
{
    // The flag is shared by all calls and threads; a caller that arrives during the first
    // registration waits until both names are in place.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::KeyedArchive::registerClass<QMBookDateSelection>(archivedClassName);
        platform::KeyedArchive::registerClass<QMBookDateSelection>(qualifiedArchivedClassName);
    });
}

QDateTime QMBookDateSelection::dateFromReferenceSeconds(double seconds)
{
    // Moves the origin from 2001 to 1970 before scaling: 0 seconds becomes 978307200000 ms, which
    // is 2001-01-01 00:00 UTC. Rounding to the nearest millisecond, not truncating, keeps a double
    // that lies just below a whole millisecond from losing one.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + referenceDateOffset) * 1000.0)), Qt::UTC);
}

double QMBookDateSelection::referenceSecondsFromDate(const QDateTime& date)
{
    // The inverse of dateFromReferenceSeconds(). Milliseconds since the epoch name an instant, so
    // the zone the date is expressed in does not affect the result.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

QMBookDateSelection::DateRange QMBookDateSelection::yearRange(qint64 year)
{
    const QTimeZone& gmt = QMTimeZone::gmt();
    // The zone is given explicitly because a QDateTime built without one uses local time, which
    // would shift the year's edges. Taking the end from the calendar also accounts for leap years:
    // 2001 gives 0 to 31536000, which is 365 days.
    const QDateTime start(QDate(int(year), 1, 1), QTime(0, 0), gmt);
    const QDateTime end(QDate(int(year + 1), 1, 1), QTime(0, 0), gmt);
    return { referenceSecondsFromDate(start), referenceSecondsFromDate(end) };
}

// Used for the predicates, where the order of the conditions does not change what an OR matches.
// Kind::None falls into the first branch and returns its empty m_ranges; a repeated year gives a
// repeated range.
QList<QMBookDateSelection::DateRange> QMBookDateSelection::storedOrderRanges() const
{
    if (m_kind != Kind::Years)
        return m_ranges;
    QList<DateRange> ranges;
    ranges.reserve(m_years.size());
    for (qint64 year : m_years)
        ranges.append(yearRange(year));
    return ranges;
}

// Looks at m_ranges alone, which is empty for a selection of years, so callers deal with
// Kind::Years first. It sorts a copy, leaving the stored order for jsonData() and operator==.
QList<QMBookDateSelection::DateRange> QMBookDateSelection::sortedRanges() const
{
    QList<DateRange> ranges = m_ranges;
    // Stability matters for ranges with equal starts: they keep their stored order, which decides
    // whose end latestDate() returns.
    std::stable_sort(
        ranges.begin(), ranges.end(), [](const DateRange& a, const DateRange& b) { return a.startDate < b.startDate; });
    return ranges;
}

std::optional<QDateTime> QMBookDateSelection::earliestDate() const
{
    if (m_kind == Kind::Years) {
        // An empty list of years can come from fromJSONData(), and min_element would then return
        // the end iterator, which must not be dereferenced.
        if (m_years.isEmpty())
            return std::nullopt;
        return dateFromReferenceSeconds(yearRange(*std::min_element(m_years.begin(), m_years.end())).startDate);
    }
    const QList<DateRange> ranges = sortedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    return dateFromReferenceSeconds(ranges.first().startDate);
}

std::optional<QDateTime> QMBookDateSelection::latestDate() const
{
    if (m_kind == Kind::Years) {
        if (m_years.isEmpty())
            return std::nullopt;
        // The end of a year is the first instant of the next, so for 2019 and 2020 this is
        // 2021-01-01 00:00 GMT.
        return dateFromReferenceSeconds(yearRange(*std::max_element(m_years.begin(), m_years.end())).endDate);
    }
    const QList<DateRange> ranges = sortedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    // With ranges 0 to 100 and 10 to 20, the second starts last, so the result is 20 and not 100.
    return dateFromReferenceSeconds(ranges.last().endDate);
}

bool QMBookDateSelection::containsYear(qint64 year) const
{
    // Ranges are not examined, so even a range spanning the whole of 2019 does not make this true
    // for 2019.
    return m_kind == Kind::Years && m_years.contains(year);
}

QString QMBookDateSelection::summaryString(const QLocale& locale) const
{
    QStringList pieces;
    if (m_kind == Kind::Years) {
        QList<qint64> years = m_years;
        std::sort(years.begin(), years.end());
        // QString::number ignores the locale, so a year reads 2019 without a group separator.
        // Repeated years are listed repeatedly.
        for (qint64 year : years)
            pieces.append(QString::number(year));
    } else {
        const auto shortDate = [&](double seconds) {
            // The calendar day is taken in GMT, so the text names the same days on every device. A
            // range from 0 to 86400 shows 1 January and 2 January 2001, as its end instant falls
            // on the second day.
            return locale.toString(
                dateFromReferenceSeconds(seconds).toTimeZone(QMTimeZone::gmt()).date(), QLocale::ShortFormat);
        };
        for (const DateRange& range : sortedRanges())
            pieces.append(shortDate(range.startDate) + QStringLiteral(" - ") + shortDate(range.endDate));
    }
    return pieces.join(QStringLiteral(", "));
}

Predicate QMBookDateSelection::datePredicate(const QString& dateKeyPath) const
{
    const Expression date = Expression::keyPath(dateKeyPath);
    QList<Predicate> each;
    // With the years 2019 and 2020, an entry dated exactly 2020-01-01 00:00 matches through 2020
    // alone. A stored range with that instant as its end would match it too.
    for (const DateRange& range : storedOrderRanges()) {
        const QDateTime start = dateFromReferenceSeconds(range.startDate);
        const QDateTime end = dateFromReferenceSeconds(range.endDate);
        // A year ends where the next begins, so its end is exclusive.
        each.append(date.greaterThanOrEqualTo(start)
            && (m_kind == Kind::Years ? date.lessThan(end) : date.lessThanOrEqualTo(end)));
    }
    return Predicate::orPredicate(each);
}

Predicate QMBookDateSelection::entryPredicate() const
{
    return datePredicate(kNormalizedDate);
}

Predicate QMBookDateSelection::entryTagsPredicate(const QList<platform::ManagedObjectID>& journals) const
{
    // The variable name must equal the one passed to the subquery below, since that is what binds
    // it to each of the tag's entries.
    const Expression entryDate = Expression::variable(QStringLiteral("x")).valueForKeyPath(kNormalizedDate);
    QList<Predicate> inRanges;
    for (const DateRange& range : storedOrderRanges()) {
        inRanges.append(entryDate.greaterThanOrEqualTo(dateFromReferenceSeconds(range.startDate))
            && entryDate.lessThan(dateFromReferenceSeconds(range.endDate)));
    }
    // Without ranges no entry qualifies, so no tag does.
    if (inRanges.isEmpty())
        return Predicate::andPredicate({ Predicate::falsePredicate() });
    // Date and journal are tested on the same entry. A tag with one entry in range but in another
    // journal, and a second in a chosen journal but out of range, does not qualify.
    const Predicate usedEntry = Predicate::orPredicate(inRanges)
        && Expression::variable(QStringLiteral("x")).valueForKeyPath(QStringLiteral("journal")).in(journals);
    const Predicate anyEntry
        = Expression::subquery(Expression::keyPath(QStringLiteral("entries")), QStringLiteral("x"), usedEntry)
              .count()
              .greaterThan(0);
    return Predicate::andPredicate({ anyEntry });
}

QMBookDateSelection QMBookDateSelection::partialDateSelection(double start, std::optional<double> truncated) const
{
    // A cut before the start leaves no window, so the result is empty for either kind. A cut equal
    // to the start passes and can give a range of zero length.
    if (truncated && *truncated < start)
        return QMBookDateSelection(QList<DateRange> {});
    // The conversion returns kind Ranges, so this recursion goes one level deep. From here on a
    // year's end is treated as inclusive, like that of any other range.
    if (m_kind == Kind::Years)
        return convertToRangesStorageType().partialDateSelection(start, truncated);

    const auto contains
        = [](const DateRange& range, double instant) { return range.startDate <= instant && instant <= range.endDate; };
    QList<DateRange> result;
    for (const DateRange& range : sortedRanges()) {
        // Returning here also drops the pieces already collected. Ranges are visited by ascending
        // start, so an inverted range is met only if no earlier range ended the loop.
        if (range.endDate < range.startDate)
            return QMBookDateSelection(QList<DateRange> {});
        if (!truncated) {
            if (range.startDate >= start) {
                result.append(range);
                continue;
            }
        } else if (range.startDate >= start && range.endDate <= *truncated) {
            result.append(range);
            continue;
        }
        // This range covers the whole window, so the window is the full answer and any piece
        // collected earlier already lies inside it. Range 0 to 100 with start 20 and cut 50 gives
        // 20 to 50.
        if (truncated && range.startDate <= start && contains(range, *truncated))
            return QMBookDateSelection(QList<DateRange> { { start, *truncated } });
        // The range overlaps one edge of the window. With start 20 and cut 150, range 0 to 100
        // gives 20 to 100, and range 60 to 200 gives 60 to 150. A range ending before the start or
        // beginning after the cut adds nothing; one ending exactly at the start adds a range of
        // zero length, because contains() includes both ends.
        if (contains(range, start))
            result.append({ start, range.endDate });
        else if (truncated && contains(range, *truncated))
            result.append({ range.startDate, *truncated });
    }
    return QMBookDateSelection(result);
}

QMBookDateSelection QMBookDateSelection::partialDateSelection(
    const QDateTime& start, const std::optional<QDateTime>& truncated) const
{
    // An absent cut must stay absent, as any number put in its place would limit the result.
    return partialDateSelection(referenceSecondsFromDate(start),
        truncated ? std::optional<double>(referenceSecondsFromDate(*truncated)) : std::nullopt);
}

QMBookDateSelection QMBookDateSelection::convertToRangesStorageType() const
{
    // Kind::None also returns here and keeps its kind.
    if (m_kind != Kind::Years)
        return *this;
    QList<qint64> years = m_years;
    std::sort(years.begin(), years.end());
    QList<DateRange> ranges;
    // Neighbouring years are not merged and repeats are kept: 2020, 2019 becomes two ranges, where
    // the end of the first equals the start of the second.
    for (qint64 year : years)
        ranges.append(yearRange(year));
    return QMBookDateSelection(ranges);
}

QByteArray QMBookDateSelection::jsonData() const
{
    nlohmann::json object = nlohmann::json::object();
    if (m_kind == Kind::Years) {
        nlohmann::json years = nlohmann::json::array();
        for (qint64 year : m_years)
            years.push_back(year);
        object[kYears] = std::move(years);
    } else if (m_kind == Kind::Ranges) {
        // In nlohmann::json, a braced list of pairs that each begin with a string becomes an
        // object, so each push adds one object with a start and an end. Stored order is kept,
        // which lets equality survive a round trip.
        nlohmann::json ranges = nlohmann::json::array();
        for (const DateRange& range : m_ranges)
            ranges.push_back({ { kStart, range.startDate }, { kEnd, range.endDate } });
        object[kRanges] = std::move(ranges);
    } else {
        return {};
    }
    return qm_CompactJSONText(object);
}

std::optional<QMBookDateSelection> QMBookDateSelection::fromJSONData(const QByteArray& data)
{
    const QMResult<nlohmann::json> document = qm_ParseJSON(data);
    if (!document || !document->is_object())
        return std::nullopt;
    const nlohmann::json& object = *document;
    // The contains() test must come first, because operator[] on a const JSON object requires the
    // key to exist. A malformed years list does not fail at once; the forms below are still tried.
    if (object.contains(kYears)) {
        if (const std::optional<QList<qint64>> years = integerList(object[kYears])) {
            // An archive may hold an empty list, which the constructor refuses.
            QMBookDateSelection selection;
            selection.m_kind = Kind::Years;
            selection.m_years = *years;
            return selection;
        }
    }
    if (object.contains(kRanges)) {
        if (const std::optional<QList<DateRange>> ranges = rangeList(object[kRanges]))
            return QMBookDateSelection(*ranges);
    }
    // Accepts a single range written at the top level, such as {"start": 0, "end": 86400}, a form
    // jsonData() does not write. Any non-numeric value in the object rules it out.
    if (allValuesAreNumbers(object) && object.contains(kStart) && object.contains(kEnd))
        return QMBookDateSelection(object[kStart].get<double>(), object[kEnd].get<double>());
    return std::nullopt;
}

void QMBookDateSelection::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(kValue, jsonData());
}
