// A file's creation date: the birth time from statx, else the modification time, to the nanosecond.
#include "core/foundation/Files/QMFileCreationDate.h"

#include <QFile>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

// Asks statx for the birth and modification times in one call and keeps the better one as a
// system_clock time point. The QDateTime variant builds on that result and passes an absent date
// through.
std::optional<std::chrono::system_clock::time_point> QMFileCreationDate(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx info { };
    const QByteArray native = QFile::encodeName(path);
    if (statx(AT_FDCWD, native.constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    const struct statx_timestamp* stamp = nullptr;
    // statx can succeed without knowing the birth time. The mask tells which fields were filled
    // in; reading an unfilled one would yield a false date in 1970.
    if (info.stx_mask & STATX_BTIME)
        stamp = &info.stx_btime;
    else if (info.stx_mask & STATX_MTIME)
        stamp = &info.stx_mtime;
    if (!stamp)
        return std::nullopt;
    const auto sinceEpoch = std::chrono::seconds(stamp->tv_sec) + std::chrono::nanoseconds(stamp->tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

std::optional<QDateTime> QMFileCreationDateTime(const QString& path)
{
    const std::optional<std::chrono::system_clock::time_point> date = QMFileCreationDate(path);
    if (!date)
        return std::nullopt;
    // Whatever is finer than a millisecond is dropped here.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), QTimeZone::utc());
}
