// Routing Qt's and the platform libraries' messages into the system's loggers at their matching
// levels.
#include "core/foundation/Logging/QMQtMessages.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/logging/Log.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Atomic because passOn reads it on whichever thread is logging, without taking
// g_qtMessageHandlerMutex.
std::atomic<QtMessageHandler> g_previousHandler { nullptr };
// One flag per thread, so a message being bridged on one thread does not divert those of the
// others.
thread_local bool t_insideBridge = false;
std::mutex g_qtMessageHandlerMutex;
bool g_qtMessageHandlerInstalled = false;

unsigned long flagForType(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QMLogFlagDebug;
    case QtInfoMsg:
        return QMLogFlagInfo;
    case QtWarningMsg:
        return QMLogFlagWarning;
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    return QMLogFlagError;
}

QString lineFor(const QMessageLogContext& context, const QString& text)
{
    // Qt's own categories ("qt.network.ssl") say where a message comes from;
    // the default category says nothing.
    if (context.category && std::strcmp(context.category, "default") != 0)
        return QString::fromUtf8(context.category) + QStringLiteral(": ") + text;
    return text;
}

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (const QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, text);
}

void bridge(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (t_insideBridge || platform::Log::isLoggingThread() || platform::Log::allLoggers().empty()) {
        passOn(type, context, text);
        return;
    }
    // Set before QMLog runs: a Qt message raised on this thread during the call enters bridge
    // again and goes to passOn instead of recursing.
    t_insideBridge = true;
    const unsigned long flag = flagForType(type);
    // The third argument is false for errors alone. Qt ends the process once the handler for a
    // fatal message returns, so that line cannot be left for later.
    QMLog(QMLogContext, flag, flag != QMLogFlagError, lineFor(context, text));
    t_insideBridge = false;
}

} // namespace

void QMInstallQtMessageHandler()
{
    const std::lock_guard lock(g_qtMessageHandlerMutex);
    // A second installation would get bridge itself back as the previous handler, and passOn would
    // then call bridge without end.
    if (g_qtMessageHandlerInstalled)
        return;
    g_previousHandler.store(qInstallMessageHandler(bridge));
    g_qtMessageHandlerInstalled = true;
}

void QMRemoveQtMessageHandler()
{
    const std::lock_guard lock(g_qtMessageHandlerMutex);
    if (!g_qtMessageHandlerInstalled)
        return;
    // A null handler makes Qt return to its default one. The stored pointer is kept, so a bridge
    // call still running on another thread can pass its message on.
    qInstallMessageHandler(g_previousHandler.load());
    g_qtMessageHandlerInstalled = false;
}
