#pragma once
// One log file handed to the encrypted-log service: its identifier and where
// its bytes are. The identifier names the queued copy and is written verbatim
// into the envelope, so the service accepts only canonical UUID text for it.

#include "qmcoresync_export.h"
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

struct QMCORESYNC_EXPORT LogFile {
    LogFile(QUrl url, QString uuid)
        : uuid(std::move(uuid))
        , url(std::move(url))
    {
    }

    // A value for a file that is already in place; its name is the uuid.
    static LogFile fromExistingFile(const QUrl& url);

    const QString& fileName() const { return uuid; }

    bool operator==(const LogFile& other) const = default;

    QString uuid;
    QUrl url;
};

// Earlier creation first. False when either file's date cannot be read, so
// such a value is neither less nor greater than any other.
QMCORESYNC_EXPORT bool operator<(const LogFile& left, const LogFile& right);
inline bool operator>(const LogFile& left, const LogFile& right)
{
    return right < left;
}
inline bool operator<=(const LogFile& left, const LogFile& right)
{
    return !(right < left);
}
inline bool operator>=(const LogFile& left, const LogFile& right)
{
    return !(left < right);
}

// Nanoseconds matter: copies queued in one burst lie closer together than
// a millisecond, and the queue orders them by this date.
using LogFileDate = std::chrono::system_clock::time_point;

// The file's birth time where the file system records one, else its
// modification time; none when the item cannot be examined. The date of a
// symbolic link is its target's.
QMCORESYNC_EXPORT std::optional<LogFileDate> logFileCreationDate(const QString& path);

// 8-4-4-4-12 hexadecimal digits (either case), nothing else.
QMCORESYNC_EXPORT bool isCanonicalLogUUID(const QString& text);
