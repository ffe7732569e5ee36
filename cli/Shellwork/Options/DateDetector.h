#pragma once
// Finds the first date in free text: "2015-06-01", "2015-06-01 15:53[:10]",
// with an optional AM/PM, "12/30/2016" (month first), and relative phrases
// ("today", "yesterday", "tomorrow", "now", "[last|next|this] Tuesday"),
// each with an optional time ("at 9:30 pm"). The text around the date is
// ignored. Dates are read as wall-clock time in one time zone (the system's
// unless given) through ICU's Gregorian calendar; a date without a time is
// read as noon; relative phrases count from the moment given to firstDate.

#include "shellwork_export.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class TimeZone;
U_NAMESPACE_END

namespace shellwork {

// A detector that could not be made: ICU's status as the code, or the
// detector's own codes below.
enum DateDetectorErrorCode : int;
inline const QMErrorDomainOf<DateDetectorErrorCode> kDateDetectorErrorDomain
    = QStringLiteral("QMDateDetectorErrorDomain");
enum DateDetectorErrorCode : int {
    DateDetectorUnknownTimeZoneError = 1,
};

class SHELLWORK_TESTING_EXPORT DateDetector {
public:
    // The system's time zone, as ICU detects it from the host (TZ first).
    static QMResult<std::shared_ptr<DateDetector>> create();
    // An IANA zone name or a "GMT" offset; an unknown name is an error.
    static QMResult<std::shared_ptr<DateDetector>> createInZone(const QString& zoneID);
    ~DateDetector();

    // With `refusal` (empty on the call), why the first date refused for
    // its time was refused: "2027-03-14 02:30 does not exist in time zone
    // America/New_York: the clocks skip it"; left empty otherwise.
    std::optional<QDateTime> firstDate(const QString& text, const QDateTime& now, QString* refusal = nullptr) const;

private:
    explicit DateDetector(std::unique_ptr<icu::Calendar> calendar);
    // Adopts the zone.
    static QMResult<std::shared_ptr<DateDetector>> withZone(icu::TimeZone* zone);
    std::unique_ptr<icu::Calendar> m_calendar;
};

} // namespace shellwork
