/*
 * Gives the analytics tests a service whose surroundings they control. The dependencies point a
 * real HTTP client at the fake server, hold the clock still and switch off the timer and the
 * network watcher, so a batch goes out when the test asks for it. The log capture swaps the
 * process-wide logging delegate for one that keeps each message, and puts the former one back when
 * it is destroyed, so captures must be nested and not overlap.
 */
#pragma once
// Small fixtures for the analytics tests: a temporary event store, a
// recording logging delegate, and a fake analytics service on 127.0.0.1.

#include "core/services/Analytics/Pathlog/PathlogContextManager.h"
#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/services/Analytics/Pathlog/PathlogService.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include "platform/testsupport/CallRecorder.h"

#include <QStringList>
#include <QTemporaryDir>

// Stores each message as its level letter, a colon, a space and the text, so logWarning("x")
// becomes "W: x". Tests compare whole lines or use count().
class RecordingPathlogDelegate : public PathlogLoggingDelegate {
public:
    void logError(const QString& m) override { add('E', m); }
    void logWarning(const QString& m) override { add('W', m); }
    void logInfo(const QString& m) override { add('I', m); }
    void logDebug(const QString& m) override { add('D', m); }
    void logVerbose(const QString& m) override { add('V', m); }
    QStringList lines() const { return m_lines.calls(); }
    int count(char level, const QString& fragment) const
    {
        // && binds tighter than ?:, so a line adds 1 when it has both the level letter in front
        // and the fragment somewhere in it, however often the fragment occurs.
        int n = 0;
        for (const QString& line : lines())
            n += line.startsWith(QLatin1Char(level)) && line.contains(fragment) ? 1 : 0;
        return n;
    }

private:
    void add(char level, const QString& m) { m_lines.record(QLatin1Char(level) + QStringLiteral(": ") + m); }
    testsupport::CallRecorder<QString> m_lines;
};

// Installs a recording delegate for the life of the object.
class PathlogLogCapture {
public:
    // Members are initialised in the order they are declared, so the former delegate is read
    // before the new one is installed in the body. The other way round, the destructor would put
    // the recorder back.
    PathlogLogCapture()
        : m_saved(PathlogLogging::delegate())
        , m_delegate(std::make_shared<RecordingPathlogDelegate>())
    {
        PathlogLogging::setDelegate(m_delegate);
    }
    ~PathlogLogCapture() { PathlogLogging::setDelegate(m_saved); }
    RecordingPathlogDelegate& operator*() const { return *m_delegate; }
    RecordingPathlogDelegate* operator->() const { return m_delegate.get(); }

private:
    std::shared_ptr<PathlogLoggingDelegate> m_saved;
    std::shared_ptr<RecordingPathlogDelegate> m_delegate;
};

// Ends in 123 milliseconds, so a timestamp cut to whole seconds would show up in the tests.
inline const QDateTime kPathlogTestNow = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

// Dependencies that talk to `server` with a fixed clock and no timer.
inline PathlogService::Dependencies pathlogTestDependencies(const testsupport::FakeHTTPServer& server)
{
    PathlogService::Dependencies dependencies;
    dependencies.httpClient = std::make_shared<QMNetworkHTTPClient>();
    // Read once, here, so the server must already have its address when this is called.
    dependencies.baseURL = server.baseURL();
    dependencies.now = [] { return kPathlogTestNow; };
    dependencies.timerEnabled = false;
    // The machine's own network must not change the device facts in the middle of a test; tests
    // report changes through networkPathChanged.
    dependencies.watchNetwork = false;
    return dependencies;
}
