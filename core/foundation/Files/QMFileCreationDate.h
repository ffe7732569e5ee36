#pragma once
// When a file came into being: its birth time where the file system records
// one (statx), else its modification time; none when the item cannot be
// examined. The date of a symbolic link is its target's. Nanoseconds are
// kept: files made in one burst lie closer together than a millisecond.

#include "qmcorefoundation_export.h"
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

QMCOREFOUNDATION_EXPORT std::optional<std::chrono::system_clock::time_point> QMFileCreationDate(const QString& path);
// The same as a date (to the millisecond).
QMCOREFOUNDATION_EXPORT std::optional<QDateTime> QMFileCreationDateTime(const QString& path);
