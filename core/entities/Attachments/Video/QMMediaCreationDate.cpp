// Reading the creation time that sound and movie containers record.
#include "core/entities/Attachments/Video/QMMediaCreationDate.h"

#include <QRegularExpression>

// Checks the text's shape with an anchored pattern, drops fractions of a second, and lets Qt parse
// the rest.
std::optional<QDateTime> QMDateFromMediaCreationTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.\d+)?(Z|[+-]\d{2}:?\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Brings the zone to the form with a colon: "+0530" has five characters and becomes "+05:30".
    QString zone = match.captured(2);
    if (zone == QLatin1String("Z"))
        zone = QStringLiteral("+00:00");
    else if (zone.size() == 5)
        zone.insert(3, QLatin1Char(':'));
    // The pattern checks digits alone, so a month of 13 passes it and is refused by the validity
    // test below.
    const QDateTime date = QDateTime::fromString(match.captured(1) + zone, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
