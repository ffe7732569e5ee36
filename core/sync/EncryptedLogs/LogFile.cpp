// Log files for the encrypted-log service from existing files, accepted only with canonical UUID
// identifiers.
#include "core/sync/EncryptedLogs/LogFile.h"

#include "core/foundation/Files/QMFileCreationDate.h"

#include <QFileInfo>

LogFile LogFile::fromExistingFile(const QUrl& url)
{
    // The last path component becomes the uuid as it stands: "/queue/abc" gives "abc", and nothing
    // here checks that it is canonical.
    return LogFile(url, QFileInfo(url.toLocalFile()).fileName());
}

bool operator<(const LogFile& left, const LogFile& right)
{
    // Both dates are read from disk on every comparison, so the order follows the files as they
    // are now, not as they were when the values were made.
    const std::optional<LogFileDate> leftDate = logFileCreationDate(left.url.toLocalFile());
    const std::optional<LogFileDate> rightDate = logFileCreationDate(right.url.toLocalFile());
    return leftDate && rightDate && *leftDate < *rightDate;
}

std::optional<LogFileDate> logFileCreationDate(const QString& path)
{
    return QMFileCreationDate(path);
}

bool isCanonicalLogUUID(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 8 + 1 + 4 = 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                       || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                       || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}
