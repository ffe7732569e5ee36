// The Reminders pane's conversions: hour and minute to a time of today, and tag names to "a, b".
#include "Quillmark/Preferences/QMXReminderValueTransformers.h"

#include "core/foundation/Scheduling/QMClock.h"

std::optional<QDateTime> QMXTimeComponentsToDateValueTransformer::transformedValue(
    const std::optional<QMReminderDateComponents>& components)
{
    if (!components)
        return std::nullopt;
    return QDateTime(QMClock::today(), QTime(int(components->hour), int(components->minute)));
}

std::optional<QMReminderDateComponents> QMXTimeComponentsToDateValueTransformer::reverseTransformedValue(
    const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    const QTime time = date->toLocalTime().time();
    return QMReminderDateComponents { time.hour(), time.minute() };
}

std::optional<QString> QMXCommaSeparatedValuesTransformer::transformedValue(const std::optional<QStringList>& values)
{
    if (!values)
        return std::nullopt;
    return values->join(QStringLiteral(", "));
}

std::optional<QStringList> QMXCommaSeparatedValuesTransformer::reverseTransformedValue(
    const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QStringList pieces;
    for (const QString& piece : text->split(QLatin1Char(',')))
        pieces.append(piece.trimmed());
    return pieces;
}
