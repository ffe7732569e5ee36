/*
 * Names log files after their file on disk, orders them by creation date and checks the form of
 * their ids. The ordering reads both dates from the file system at each comparison, so it follows
 * the files and not stored values.
 */
#include "QMCore/EncryptedLogs/LogFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

LogFile LogFile::fromExistingFile(const QUrl& url)
{
    return LogFile(url, QFileInfo(url.toLocalFile()).fileName());
}

bool operator<(const LogFile& left, const LogFile& right)
{
    const std::optional<LogFileDate> leftDate = logFileCreationDate(left.url.toLocalFile());
    const std::optional<LogFileDate> rightDate = logFileCreationDate(right.url.toLocalFile());
    return leftDate && rightDate && *leftDate < *rightDate;
}

std::optional<LogFileDate> logFileCreationDate(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx info {};
    const QByteArray native = path.toLocal8Bit();
    if (statx(AT_FDCWD, native.constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    const struct statx_timestamp* stamp = nullptr;
    // The mask tells which fields were really filled in. Not every file system records a birth
    // time, so the modification time stands in.
    if (info.stx_mask & STATX_BTIME)
        stamp = &info.stx_btime;
    else if (info.stx_mask & STATX_MTIME)
        stamp = &info.stx_mtime;
    if (!stamp)
        return std::nullopt;
    const auto sinceEpoch = std::chrono::seconds(stamp->tv_sec) + std::chrono::nanoseconds(stamp->tv_nsec);
    return LogFileDate(std::chrono::duration_cast<LogFileDate::duration>(sinceEpoch));
}

bool isCanonicalLogUUID(const QString& text)
{
    // 32 hex digits and 4 dashes make 36 characters, in groups of 8, 4, 4, 4 and 12. Both letter
    // cases pass, but braces do not.
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                       (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}
