// The central log call: messages handed in order to the installed loggers on one queue, adding and
// removing loggers, and flushing.
#include "platform/logging/Log.h"

#include "platform/logging/SerialLogQueue.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct InstalledLogger {
    std::shared_ptr<Logger> logger;
    unsigned long levelMask;
};

// State shared by all calls. Created on first use and deliberately never
// destroyed: loggers may still run while other static objects are torn down.
struct LogCenter {
    SerialLogQueue queue;
    // Touched only on the queue, except for the snapshot under `mutex`.
    std::vector<InstalledLogger> loggers;
    std::mutex mutex;
};

LogCenter& center()
{
    static LogCenter* const instance = [] {
        auto* created = new LogCenter;
        // Pending asynchronous messages are written before the process ends.
        std::atexit([] { Log::flush(); });
        return created;
    }();
    return *instance;
}

void deliver(const LogMessage& message)
{
    LogCenter& c = center();
    // By index and by copy: a logger that adds or removes loggers while it
    // handles a message must not invalidate this loop.
    for (std::size_t i = 0; i < c.loggers.size(); ++i) {
        const InstalledLogger installed = c.loggers[i];
        if (message.flag & installed.levelMask)
            installed.logger->logMessage(message);
    }
}

} // namespace

QString boundedLogMessage(const QString& text)
{
    if (text.size() <= kLogMessageMaximumLength)
        return text;
    qsizetype kept = kLogMessageMaximumLength;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QStringLiteral(" [... cut: %1 more characters]").arg(text.size() - kept);
}

void Log::log(bool asynchronous, unsigned long level, unsigned long flag, long context, const char* file,
    const char* function, unsigned line, const QString& tag, const QString& message)
{
    LogMessage record;
    record.message = message;
    record.level = level;
    record.flag = flag;
    record.context = context;
    record.file = QString::fromUtf8(file ? file : "");
    record.function = QString::fromUtf8(function ? function : "");
    record.line = line;
    record.tag = tag;
    record.captureCallSite();
    logMessage(asynchronous, std::move(record));
}

void Log::logMessage(bool asynchronous, LogMessage message)
{
    if (message.message.size() > kLogMessageMaximumLength)
        message.message = boundedLogMessage(message.message);
    LogCenter& c = center();
    if (asynchronous)
        c.queue.async([message = std::move(message)] { deliver(message); });
    else
        c.queue.sync([&message] { deliver(message); });
}

void Log::addLogger(std::shared_ptr<Logger> logger, unsigned long levelMask)
{
    if (!logger)
        return;
    LogCenter& c = center();
    c.queue.sync([&] {
        for (const InstalledLogger& installed : c.loggers) {
            if (installed.logger == logger)
                return;
        }
        {
            std::lock_guard lock(c.mutex);
            c.loggers.push_back({ logger, levelMask });
        }
        logger->didAddLogger();
    });
}

void Log::removeLogger(const std::shared_ptr<Logger>& logger)
{
    LogCenter& c = center();
    c.queue.sync([&] {
        for (auto it = c.loggers.begin(); it != c.loggers.end(); ++it) {
            if (it->logger == logger) {
                it->logger->willRemoveLogger();
                std::lock_guard lock(c.mutex);
                c.loggers.erase(it);
                return;
            }
        }
    });
}

void Log::removeAllLoggers()
{
    LogCenter& c = center();
    c.queue.sync([&] {
        for (const InstalledLogger& installed : c.loggers)
            installed.logger->willRemoveLogger();
        std::lock_guard lock(c.mutex);
        c.loggers.clear();
    });
}

std::vector<std::shared_ptr<Logger>> Log::allLoggers()
{
    LogCenter& c = center();
    std::lock_guard lock(c.mutex);
    std::vector<std::shared_ptr<Logger>> result;
    result.reserve(c.loggers.size());
    for (const InstalledLogger& installed : c.loggers)
        result.push_back(installed.logger);
    return result;
}

void Log::flush()
{
    LogCenter& c = center();
    c.queue.sync([&] {
        for (const InstalledLogger& installed : c.loggers)
            installed.logger->flush();
    });
}

bool Log::isLoggingThread()
{
    return center().queue.isCurrent();
}

} // namespace platform
