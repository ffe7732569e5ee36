// The analytics logging path: the process-wide delegate, setting it, and the default delegate's
// lines written to standard error.
#include "core/services/Analytics/Pathlog/PathlogLogging.h"

#include <cstdio>
#include <mutex>

namespace {

// A function-local static is built on first use, and the language makes that thread-safe, so
// logging works even from another file's static initialisers.
std::mutex& slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared pointer itself, so slotMutex() must be held while using it.
// It starts null, which means messages are dropped.
std::shared_ptr<PathlogLoggingDelegate>& slot()
{
    static std::shared_ptr<PathlogLoggingDelegate> delegate;
    return delegate;
}

void print(char level, const QString& message)
{
    // The line break joins the text before the write, so each message goes out in one fwrite call.
    const QByteArray line = DefaultPathlogLogging::lineFor(level, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// Returns a copy made under the lock. The copy keeps the delegate alive during a log call even if
// another thread replaces it, and the lock is already free when the delegate runs.
std::shared_ptr<PathlogLoggingDelegate> PathlogLogging::delegate()
{
    std::lock_guard lock(slotMutex());
    return slot();
}

void PathlogLogging::setDelegate(std::shared_ptr<PathlogLoggingDelegate> delegate)
{
    std::lock_guard lock(slotMutex());
    slot() = std::move(delegate);
}

// Level 'W' with "disk full" gives "Pathlog <W>: disk full".
QString DefaultPathlogLogging::lineFor(char level, const QString& message)
{
    return QStringLiteral("Pathlog <") + QLatin1Char(level) + QStringLiteral(">: ") + message;
}

void DefaultPathlogLogging::logError(const QString& message)
{
    print('E', message);
}
void DefaultPathlogLogging::logWarning(const QString& message)
{
    print('W', message);
}
void DefaultPathlogLogging::logInfo(const QString& message)
{
    print('I', message);
}
void DefaultPathlogLogging::logDebug(const QString& message)
{
    print('D', message);
}
void DefaultPathlogLogging::logVerbose(const QString& message)
{
    print('V', message);
}

// The formatted overload ends here after its own delegate check. If the delegate is removed in
// between, this second lookup finds null and drops the message.
void PathlogLogError(const QString& message)
{
    if (const auto delegate = PathlogLogging::delegate())
        delegate->logError(message);
}

void PathlogLogWarn(const QString& message)
{
    if (const auto delegate = PathlogLogging::delegate())
        delegate->logWarning(message);
}

void PathlogLogInfo(const QString& message)
{
    if (const auto delegate = PathlogLogging::delegate())
        delegate->logInfo(message);
}

void PathlogLogDebug(const QString& message)
{
    if (const auto delegate = PathlogLogging::delegate())
        delegate->logDebug(message);
}

void PathlogLogVerbose(const QString& message)
{
    if (const auto delegate = PathlogLogging::delegate())
        delegate->logVerbose(message);
}
