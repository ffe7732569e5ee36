#pragma once
// The conversions the Reminders pane's fields use: a reminder's hour and
// minute to a time of today and back, and tag names to "a, b" and back.

#include "core/entities/Reminders/QMReminder.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class QMXTimeComponentsToDateValueTransformer {
public:
    // Today at that hour and minute in the current calendar.
    static std::optional<QDateTime> transformedValue(const std::optional<QMReminderDateComponents>& components);
    // Only the hour and minute of the date, as the current calendar reads it.
    static std::optional<QMReminderDateComponents> reverseTransformedValue(const std::optional<QDateTime>& date);
};

class QMXCommaSeparatedValuesTransformer {
public:
    // The texts joined by ", ".
    static std::optional<QString> transformedValue(const std::optional<QStringList>& values);
    // The pieces between the commas, each trimmed; empty pieces stay.
    static std::optional<QStringList> reverseTransformedValue(const std::optional<QString>& text);
};
