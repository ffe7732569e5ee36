#pragma once
// Day strings of the daily-prompt data: "yyyy-MM-dd" in the Gregorian
// calendar, POSIX locale, in the device's current time zone. One formatter
// serves the whole system (the manager, the prompt entities, the widget).

#include "qmcoreentities_export.h"
#include "core/foundation/Dates/QMDateFormatter.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QMCOREENTITIES_TESTING_EXPORT QMPromptDay {
public:
    QMPromptDay() = delete;

    // The shared formatter: "yyyy-MM-dd", "en_US_POSIX", no zone of its own.
    static const QMDateFormatter& formatter();

    // The day string of the day that holds `date` (the start of that day in
    // the current calendar, formatted).
    static QString dayString(const QDateTime& date);
    // The start (local midnight) of the day `dayString` names; nothing when
    // it does not parse.
    static std::optional<QDateTime> date(const QString& dayString);
};
