// The first date in free text: fixed forms and relative phrases with optional times, read in one
// time zone through ICU.
#include "Shellwork/Options/DateDetector.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>
#include <mutex>

namespace shellwork {

namespace {

// The numbers are kept as written, month from 1 and unchecked: a month 13 gets this far and is
// left for the strict calendar to refuse.
struct DetectedDay {
    // Either a calendar day, or a day relative to today.
    int year = 0, month = 0, day = 0;
    bool relative = false;
    int dayOffset = 0;
    // Set for a bare "now": firstDate() then returns the given moment itself, with no calendar
    // work.
    bool currentMoment = false;
};

// The defaults make a date without a time mean noon, 12:00:00.
struct DetectedTime {
    // Tells a written time from the default noon, which the hour alone cannot show.
    bool present = false;
    int hour = 12, minute = 0, second = 0;
};

// The span covers the day and its time suffix, counted in QString positions, so that firstDate()
// can quote it or blank it out whole.
struct DateCandidate {
    qsizetype start = -1;
    qsizetype length = 0;
    DetectedDay day;
    DetectedTime time;
};

// The optional time after a date: " 15:53", "T15:53:10", " at 9:30 pm".
const QString kTimeSuffix
    = QStringLiteral(R"((?:(?:\s+at\s+|\s+|T)(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp][Mm])\b)?)?)");

// `first` is the group number of the hour; minute, second and am/pm follow it. The suffix adds
// four groups, so a finder passes the number of its own groups plus one. No time written gives the
// default noon, an impossible one gives none.
std::optional<DetectedTime> readTime(const QRegularExpressionMatch& match, int first)
{
    DetectedTime time;
    if (match.captured(first).isEmpty())
        return time;
    time.present = true;
    time.hour = match.captured(first).toInt();
    time.minute = match.captured(first + 1).toInt();
    time.second = match.captured(first + 2).isEmpty() ? 0 : match.captured(first + 2).toInt();
    const QString meridiem = match.captured(first + 3).toLower();
    if (!meridiem.isEmpty()) {
        if (time.hour < 1 || time.hour > 12)
            return std::nullopt;
        // Twelve becomes 0 before the afternoon is added: 12 am is 0, 12 pm is 12 and 9 pm is 21.
        time.hour %= 12;
        if (meridiem == QLatin1String("pm"))
            time.hour += 12;
    }
    // A time such as 25:10 makes the finders drop the whole candidate; its day is not kept with
    // noon instead.
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    return time;
}

// Returns 1 for Sunday to 7 for Saturday, the numbering of UCAL_DAY_OF_WEEK, so that
// findWeekdays() can subtract the two; 0 for any other word.
int weekdayIndex(const QString& name)
{
    static const std::array<const char*, 7> names
        = { "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday" };
    for (int index = 0; index < 7; ++index) {
        if (name.compare(QLatin1String(names[index]), Qt::CaseInsensitive) == 0)
            return index + 1; // ICU's UCAL_SUNDAY is 1
    }
    return 0;
}

// The earliest date found, the longest of those starting at one place.
class EarliestCandidate {
public:
    void consider(const DateCandidate& candidate)
    {
        // On an equal start and length the candidate offered first stays.
        if (!m_best || candidate.start < m_best->start
            || (candidate.start == m_best->start && candidate.length > m_best->length))
            m_best = candidate;
    }
    const std::optional<DateCandidate>& best() const { return m_best; }

private:
    std::optional<DateCandidate> m_best;
};

// Each finder runs one pattern over `text` and offers every date it reads.
void findIsoDays(const QString& text, EarliestCandidate& earliest)
{
    // The digit checks on both sides stop a match inside a longer number: neither 12024-05-01 nor
    // 2024-05-011 is read as a day.
    static const QRegularExpression isoDay(QStringLiteral(R"((?<!\d)(\d{4})-(\d{1,2})-(\d{1,2})(?!\d))") + kTimeSuffix);
    for (auto it = isoDay.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<DetectedTime> time = readTime(match, 4);
        if (!time)
            continue;
        DateCandidate candidate { match.capturedStart(), match.capturedLength(), {}, *time };
        candidate.day.year = match.captured(1).toInt();
        candidate.day.month = match.captured(2).toInt();
        candidate.day.day = match.captured(3).toInt();
        earliest.consider(candidate);
    }
}

// The month comes first: 3/4/2024 is 4 March.
void findSlashDays(const QString& text, EarliestCandidate& earliest)
{
    static const QRegularExpression slashDay(
        QStringLiteral(R"((?<!\d)(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?!\d))") + kTimeSuffix);
    for (auto it = slashDay.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<DetectedTime> time = readTime(match, 4);
        if (!time)
            continue;
        DateCandidate candidate { match.capturedStart(), match.capturedLength(), {}, *time };
        candidate.day.month = match.captured(1).toInt();
        candidate.day.day = match.captured(2).toInt();
        int year = match.captured(3).toInt();
        // Two digits are split at 70: 69 becomes 2069 and 70 becomes 1970. The count of digits
        // decides, not the value, so 0024 stays the year 24.
        if (match.captured(3).size() == 2)
            year += year < 70 ? 2000 : 1900;
        candidate.day.year = year;
        earliest.consider(candidate);
    }
}

void findNamedDays(const QString& text, EarliestCandidate& earliest)
{
    static const QRegularExpression namedDay(QStringLiteral(R"(\b(today|now|yesterday|tomorrow)\b)") + kTimeSuffix,
        QRegularExpression::PatternOptions(QRegularExpression::CaseInsensitiveOption));
    for (auto it = namedDay.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<DetectedTime> time = readTime(match, 2);
        if (!time)
            continue;
        DateCandidate candidate { match.capturedStart(), match.capturedLength(), {}, *time };
        const QString word = match.captured(1).toLower();
        candidate.day.relative = true;
        candidate.day.dayOffset = word == QLatin1String("yesterday") ? -1 : word == QLatin1String("tomorrow") ? 1 : 0;
        // With a time, "now" means today at that time: "now at 9:30" is today at 9:30.
        candidate.day.currentMoment = word == QLatin1String("now") && !time->present;
        earliest.consider(candidate);
    }
}

// `todayWeekday` must be the weekday in the detector's zone, or the offsets would be a day out
// near midnight.
void findWeekdays(const QString& text, int todayWeekday, EarliestCandidate& earliest)
{
    static const QRegularExpression weekday(
        QStringLiteral(R"(\b(?:(last|next|this)\s+)?(sunday|monday|tuesday|wednesday|thursday|friday|saturday)\b)")
            + kTimeSuffix,
        QRegularExpression::PatternOptions(QRegularExpression::CaseInsensitiveOption));
    for (auto it = weekday.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<DetectedTime> time = readTime(match, 3);
        if (!time)
            continue;
        DateCandidate candidate { match.capturedStart(), match.capturedLength(), {}, *time };
        const QString qualifier = match.captured(1).toLower();
        const int target = weekdayIndex(match.captured(2));
        // Adding 7 keeps the remainder from going negative: from Wednesday (4) to Monday (2) is (2
        // - 4 + 7) % 7 = 5 days ahead.
        const int ahead = (target - todayWeekday + 7) % 7; // 0 when today is that day
        candidate.day.relative = true;
        // On a Wednesday, "last Monday" is 5 - 7 = -2 days, and "last Wednesday" is a full week
        // back, not today.
        if (qualifier == QLatin1String("last"))
            candidate.day.dayOffset = ahead == 0 ? -7 : ahead - 7;
        else if (qualifier == QLatin1String("next"))
            candidate.day.dayOffset = ahead == 0 ? 7 : ahead;
        else
            candidate.day.dayOffset = ahead;
        earliest.consider(candidate);
    }
}

struct CalendarDay {
    int year = 0, month = 0, day = 0; // month from 0, as ICU counts
};

// Sets `calendar` to the wall time `candidate` names; the day it set.
CalendarDay setCandidate(icu::Calendar& calendar, const DateCandidate& candidate, const QDateTime& now)
{
    UErrorCode status = U_ZERO_ERROR;
    // Clearing drops old fields, milliseconds included, so the moment falls on a whole second.
    calendar.clear();
    CalendarDay set { candidate.day.year, candidate.day.month - 1, candidate.day.day };
    // Today is the day `now` falls on in the calendar's zone. The calendar does the adding, so 31
    // January plus one day reads back as 1 February.
    if (candidate.day.relative) {
        calendar.setTime(UDate(now.toMSecsSinceEpoch()), status);
        calendar.add(UCAL_DATE, candidate.day.dayOffset, status);
        const int era = calendar.get(UCAL_ERA, status);
        set = { calendar.get(UCAL_YEAR, status), calendar.get(UCAL_MONTH, status), calendar.get(UCAL_DATE, status) };
        // Drops the clock time of `now`, leaving only the day to be combined with the candidate's
        // time. The era is put back because the year read above counts within it.
        calendar.clear();
        calendar.set(UCAL_ERA, era);
    }
    calendar.set(set.year, set.month, set.day, candidate.time.hour, candidate.time.minute, candidate.time.second);
    return set;
}

// The moment `candidate` names on `calendar`; none when the calendar
// rejects the day (30 February) or the time (one the clocks skip).
std::optional<QDateTime> calendarMoment(icu::Calendar& calendar, const DateCandidate& candidate, const QDateTime& now)
{
    setCandidate(calendar, candidate, now);
    UErrorCode status = U_ZERO_ERROR;
    // Setting fields checks nothing; the strict calendar works out the instant here, and this is
    // where an impossible day or time fails.
    const UDate instant = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The wall time was read in the calendar's zone, but the result is expressed in UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(instant), Qt::UTC);
}

// Whether the strict `calendar` refused `candidate` for its time alone: a
// day that exists, at a time its zone's clocks skip (moved forward).
bool skippedByTheClocks(const icu::Calendar& calendar, const DateCandidate& candidate, const QDateTime& now)
{
    // Works on a copy, so the caller's calendar stays strict.
    std::unique_ptr<icu::Calendar> lenient(calendar.clone());
    lenient->setLenient(true);
    // A skipped time moves to the first valid one after the gap: where clocks jump from 2:00 to
    // 3:00, 2:30 becomes 3:00.
    lenient->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const CalendarDay asked = setCandidate(*lenient, candidate, now);
    UErrorCode status = U_ZERO_ERROR;
    lenient->getTime(status);
    const CalendarDay got { lenient->get(UCAL_YEAR, status), lenient->get(UCAL_MONTH, status),
        lenient->get(UCAL_DATE, status) };
    const int hour = lenient->get(UCAL_HOUR_OF_DAY, status);
    const int minute = lenient->get(UCAL_MINUTE, status);
    // The same day with another time means a gap. A lenient 30 February rolls into March, so its
    // day differs and the answer is false. Minutes count too, since a half-hour jump can turn 2:10
    // into 2:30 within the same hour.
    return U_SUCCESS(status) && got.year == asked.year && got.month == asked.month && got.day == asked.day
        && (hour != candidate.time.hour || minute != candidate.time.minute);
}

QString zoneName(const icu::Calendar& calendar)
{
    icu::UnicodeString id;
    calendar.getTimeZone().getID(id);
    // The buffer need not end in a null, so the length is passed; QString copies the characters
    // before `id` goes away.
    return QString(reinterpret_cast<const QChar*>(id.getBuffer()), id.length());
}

} // namespace

DateDetector::DateDetector(std::unique_ptr<icu::Calendar> calendar)
    : m_calendar(std::move(calendar))
{
}

// Defined where icu::Calendar is a complete type, which unique_ptr needs to delete it.
DateDetector::~DateDetector() = default;

QMResult<std::shared_ptr<DateDetector>> DateDetector::withZone(icu::TimeZone* zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, status); // adopts the zone
    if (U_FAILURE(status))
        return QMError::withDescription(kDateDetectorErrorDomain, DateDetectorErrorCode(status),
            QStringLiteral("The calendar could not be created (%1).").arg(QString::fromLatin1(u_errorName(status))));
    // Strictness is what firstDate() relies on: a lenient calendar would turn 30 February into a
    // day in March instead of refusing it.
    calendar->setLenient(false);
    return std::shared_ptr<DateDetector>(new DateDetector(std::move(calendar)));
}

QMResult<std::shared_ptr<DateDetector>> DateDetector::create()
{
    return withZone(icu::TimeZone::detectHostTimeZone());
}

QMResult<std::shared_ptr<DateDetector>> DateDetector::createInZone(const QString& zoneID)
{
    const std::u16string id(reinterpret_cast<const char16_t*>(zoneID.utf16()), size_t(zoneID.size()));
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString(id.data(), int32_t(id.size())));
    // ICU answers an unknown name with its unknown zone, which behaves like GMT, and not with
    // null. Without this comparison a mistyped zone would pass and shift the dates.
    if (*zone == icu::TimeZone::getUnknown()) {
        // Still owned here, since no calendar has adopted it.
        delete zone;
        return QMError::withDescription(kDateDetectorErrorDomain, DateDetectorUnknownTimeZoneError,
            QStringLiteral("Unknown time zone %1.").arg(zoneID));
    }
    return withZone(zone);
}

// Tries the earliest candidate and, if it is refused, calls itself on the text without it.
// `refusal` may be null; otherwise it should come in empty, as text already in it is kept.
std::optional<QDateTime> DateDetector::firstDate(const QString& text, const QDateTime& now, QString* refusal) const
{
    // The stored calendar is never changed; each call sets fields on its own copy.
    std::unique_ptr<icu::Calendar> calendar(m_calendar->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(UDate(now.toMSecsSinceEpoch()), status);
    // The weekday of `now` in the detector's zone, whatever zone `now` itself carries.
    const int todayWeekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return std::nullopt;

    EarliestCandidate earliest;
    findIsoDays(text, earliest);
    findSlashDays(text, earliest);
    findNamedDays(text, earliest);
    findWeekdays(text, todayWeekday, earliest);
    if (!earliest.best())
        return std::nullopt;

    // Earliest first; a candidate the calendar rejects gives way to the
    // next one.
    const DateCandidate candidate = *earliest.best();
    if (candidate.day.currentMoment)
        return now;
    if (std::optional<QDateTime> moment = calendarMoment(*calendar, candidate, now))
        return moment;
    // The first skipped time is the one reported, and the message stays even when a later date in
    // the text is then found.
    if (refusal && refusal->isEmpty() && skippedByTheClocks(*m_calendar, candidate, now)) {
        *refusal = QStringLiteral("%1 does not exist in time zone %2: the clocks skip it")
                       .arg(text.mid(candidate.start, candidate.length).trimmed(), zoneName(*m_calendar));
    }
    // Blank the rejected text so that no part of it is read again.
    QString rest = text;
    // In "2024-02-30 or 2024-03-01" the first ten characters become spaces, and the next round
    // finds 1 March at noon. Without the blanking the same candidate would be found again without
    // end.
    rest.replace(candidate.start, candidate.length, QString(candidate.length, QLatin1Char(' ')));
    return firstDate(rest, now, refusal);
}

} // namespace shellwork
