#pragma once
// Dates of log lines and log file names, written and read digit by digit
// without QLocale: a background job may still log while the static objects
// (the default locale among them) are destroyed at exit.

#include "platform_logging_export.h"
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::log_stamp {

// `time`'s fields in `shape`, whose letters stand for them: y year (as many
// digits as there are y; with one y, the year as it is), M month, d day,
// H hour, m minute, s second, z millisecond; every other character is copied.
PLATFORM_LOGGING_EXPORT QString format(const QDateTime& time, QStringView shape);

// The date and time of `text` written in `shape` (one y for each year digit),
// as a time of `timeSpec`; nothing when a character is not where `shape` wants it
// or the fields name no real date.
PLATFORM_LOGGING_EXPORT std::optional<QDateTime> parse(QStringView text, QStringView shape, Qt::TimeSpec timeSpec);

} // namespace platform::log_stamp
