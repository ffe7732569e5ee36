// The console logger: each formatted line written to standard error, filtered by its level mask.
#include "core/foundation/Logging/QMConsoleLogger.h"

#include <cerrno>
#include <unistd.h>

void QMConsoleLogger::logMessage(const platform::LogMessage& message)
{
    if ((message.flag & levelMask()) == 0)
        return;
    const std::optional<QString> line = lineForMessage(message);
    if (!line)
        return;
    const QByteArray bytes = line->toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n
            = ::write(STDERR_FILENO, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}
