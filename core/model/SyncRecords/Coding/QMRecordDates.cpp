// Record-sync content dates in "yyyy-MM-dd'T'HH:mm:ss.SSSZ" GMT and the shorter "yyyy-MM-
// dd'T'HH:mm".
#include "core/model/SyncRecords/Coding/QMRecordDates.h"

#include "core/foundation/Support/QMISO8601.h"

namespace QMRecordDates {

std::optional<QDateTime> contentfulDate(const QString& text)
{
    if (std::optional<QDateTime> date = QMISO8601Parse(text, QMISO8601MillisecondsOffset))
        return date;
    return QMISO8601Parse(text, QMISO8601HoursMinutes);
}

QString contentfulDateError(const QString& text)
{
    return QStringLiteral("Cannot decode date string ") + text;
}

} // namespace QMRecordDates
