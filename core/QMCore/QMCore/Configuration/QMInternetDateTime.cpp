/*
 * Turns one internet date-time string into a UTC QDateTime. A regular expression fixes the layout
 * first, then the captured numbers are range-checked before the Qt types are built from them.
 * Every refusal returns nothing, so a partly parsed time never gets out.
 */
#include "QMCore/Configuration/QMInternetDateTime.h"

#include <QRegularExpression>
#include <QTimeZone>

std::optional<QDateTime> QMParseInternetDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:"
                                                           "\\.(\\d{1,9}))?(?:(Z)|([+-])(\\d{2}):(\\d{2}))\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;

    int milliseconds = 0;
    if (match.hasCaptured(7)) {
        // Padding before cutting makes the digits count as thousandths: ".5" becomes "500", or 500
        // ms, while ".123456789" keeps "123".
        const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
        milliseconds = fraction.toInt();
    }
    const int hour = number(4), minute = number(5), second = number(6);
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, milliseconds);

    int offsetSeconds = 0;
    // Without a Z, groups 9 to 11 hold the offset: -05:30 gives -19800 seconds.
    if (!match.hasCaptured(8)) {
        const int offsetHours = number(10), offsetMinutes = number(11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
        if (match.capturedView(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    // Also catches offsets that QTimeZone cannot represent, as its range is narrower than 23:59.
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}
