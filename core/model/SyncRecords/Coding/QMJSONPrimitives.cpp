// Dates as the coders' milliseconds since 1970.
#include "core/model/SyncRecords/Coding/QMJSONPrimitives.h"

#include <cmath>

// Screens out numbers the cast could not take, then truncates: 1500.9 gives 1500 ms and -1.5 gives
// -1 ms.
std::optional<QDateTime> QMJSONDateFromMilliseconds(double milliseconds)
{
    // The upper bound is exclusive because 2^63 itself does not fit qint64.
    if (!std::isfinite(milliseconds) || milliseconds < -9223372036854775808.0 || milliseconds >= 9223372036854775808.0)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::trunc(milliseconds)), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
