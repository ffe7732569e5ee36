// The process's crash-report client: the shared instance, the address, the reports folder, and
// starting the signal handlers.
#include "core/services/CrashReporting/FaultlineClient.h"

#include "core/services/CrashReporting/CrashReportDSN.h"
#include "core/services/CrashReporting/CrashReportSender.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Process/ProcessInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

// How long one request may take; the flush time-out bounds every wait.
constexpr std::chrono::seconds kFaultlineRequestTimeout(30);

// A report still waiting to be sent. An empty reportPath marks an ordinary event that exists only
// here, so nothing on disk has to be tidied up after it.
struct FaultlineQueuedEvent {
    FaultlineEvent event;
    QString reportPath; // a crash record, removed once accepted
};

} // namespace

// The mutex guards every field but sendQueue, which is used without it. Whenever the mutex is
// free, a non-empty queue implies that draining is true, so a drain is running or already
// scheduled for it. dsn is empty until the first successful start; deliver() queues nothing before
// that, which is why drain() may dereference it.
struct FaultlineClient::State {
    mutable std::mutex mutex;
    std::condition_variable idle;
    bool started = false;
    FaultlineOptions options;
    std::optional<platform::CrashReportDSN> dsn;
    std::shared_ptr<QMHTTPClient> http;
    std::optional<FaultlineUser> user;
    std::deque<FaultlineQueuedEvent> queue;
    // Paths of the crash records that are queued or being sent. A second start consults it so that
    // the same file does not go out twice.
    QSet<QString> queuedReports;
    bool draining = false;
    platform::DispatchQueue sendQueue = platform::DispatchQueue::serial(QStringLiteral("com.quillmarkapp.faultline"));
};

FaultlineClient& FaultlineClient::shared()
{
    // Allocated once and not deleted, so that work still on the send queue and calls made during
    // process exit find the state alive.
    static FaultlineClient* client = new FaultlineClient();
    return *client;
}

FaultlineClient::FaultlineClient()
    : m_state(std::make_unique<State>())
{
}

// Defined here rather than in the header because unique_ptr needs the complete State to destroy
// it.
FaultlineClient::~FaultlineClient() = default;

QMStatus FaultlineClient::parseDSN(const QString& text)
{
    const QMResult<platform::CrashReportDSN> dsn = platform::CrashReportDSN::parse(text);
    if (!dsn)
        return dsn.error();
    return {};
}

QString FaultlineClient::reportsDirectory()
{
    // When the support directory cannot be had, records go under the temporary directory instead.
    // The folder is created here because the signal handler needs an existing one: it cannot make
    // it while crashing.
    const QMResult<QString> support = platform::Container::processDirectory(
        platform::UserDefaults::standardDomainName(), platform::ProcessDirectory::ApplicationSupport, true);
    const QString path = QDir(support ? *support : QDir::tempPath()).filePath(QStringLiteral("CrashReports"));
    QDir().mkpath(path);
    return path;
}

QMStatus FaultlineClient::start(
    const std::function<void(FaultlineOptions&)>& configure, std::shared_ptr<QMHTTPClient> http)
{
    // configure must hold a function, as calling an empty std::function throws. It fills a local
    // copy, so a DSN that does not parse returns before the handlers or the running client's
    // options are touched.
    FaultlineOptions options;
    configure(options);
    const QMResult<platform::CrashReportDSN> dsn = platform::CrashReportDSN::parse(options.dsn);
    if (!dsn)
        return dsn.error();

    // The header is put together now because a signal handler may neither allocate nor convert
    // strings. A later start installs a new one with its own release and environment.
    const QByteArray header = "Quillmark crash report\nrelease: " + options.releaseName.toUtf8()
        + "\nenvironment: " + options.environment.toUtf8()
        + "\nprocess: " + platform::ProcessInfo::processInfo().processName().toUtf8() + "\n";
    const QString directory = reportsDirectory();
    // A failed installation is only logged: ordinary events and the records of earlier runs can
    // still be sent.
    if (const QMStatus installed = platform::CrashSignalHandler::install(directory, header); !installed)
        QMLogError("Crashes of this run cannot be recorded: %@", installed.error().description());

    {
        std::lock_guard lock(m_state->mutex);
        m_state->options = options;
        m_state->dsn = *dsn;
        // A start without a transport keeps the one already in use, so a client handed in at the
        // first start survives a restart. The network client is made only when there is none yet.
        if (http)
            m_state->http = std::move(http);
        else if (!m_state->http)
            m_state->http = std::make_shared<QMNetworkHTTPClient>();
        m_state->started = true;
    }

    // The crashes of earlier runs.
    for (const QString& path : platform::CrashReportSender::pendingReports(directory)) {
        {
            // The lock ends with this block because deliver() takes the same non-recursive mutex.
            // If one record is still queued from a first start, a second start finds its path here
            // and passes over it.
            std::lock_guard lock(m_state->mutex);
            if (m_state->queuedReports.contains(path))
                continue;
        }
        const QMResult<QByteArray> report = platform::AtomicFile::read(path);
        // An unreadable record stays on disk and does not keep the others from being delivered.
        if (!report) {
            QMLogError("Unable to read crash report %@: %@", path, report.error().description());
            continue;
        }
        deliver(platform::CrashReportSender::crashEvent(QFileInfo(path).fileName(), *report), path);
    }
    return {};
}

bool FaultlineClient::isStarted() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->started;
}

FaultlineOptions FaultlineClient::options() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->options;
}

void FaultlineClient::crash()
{
    // Raises SIGABRT, which the handler installed by start() turns into a record. Before a start
    // there is no such handler and the process just ends.
    std::abort();
}

void FaultlineClient::captureEvent(FaultlineEvent event)
{
    deliver(std::move(event), {});
}

void FaultlineClient::captureError(const QMError& error, const std::function<void(FaultlineScope&)>& configureScope)
{
    FaultlineScope scope;
    // Without a callback the scope keeps its defaults: level error and no extra data.
    if (configureScope)
        configureScope(scope);
    FaultlineEvent event;
    event.level = scope.level;
    event.extra = scope.extra;
    event.message = error.description();
    event.errorDomain = error.domain();
    event.errorCode = error.code();
    captureEvent(std::move(event));
}

// Common path of captured events and crash records. It completes the event, runs the filter on the
// calling thread and hands the result to the send queue; the network request itself happens later
// in drain().
void FaultlineClient::deliver(FaultlineEvent event, const QString& reportPath)
{
    std::function<std::optional<FaultlineEvent>(std::optional<FaultlineEvent>)> beforeSend;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->started)
            return;
        // Replaces whatever identifier the caller set. Id128 gives the 32 hexadecimal digits
        // without braces or hyphens.
        event.eventID = QUuid::createUuid().toString(QUuid::Id128);
        event.environment = m_state->options.environment;
        event.release = m_state->options.releaseName;
        if (!event.user)
            event.user = m_state->user;
        // The filter is copied out and called after the lock is released. It may then call back
        // into the client, for example user(), which would deadlock on this mutex otherwise.
        beforeSend = m_state->options.beforeSend;
    }
    if (!event.timestamp)
        event.timestamp = QMClock::currentDateUtc();

    std::optional<FaultlineEvent> filtered
        = beforeSend ? beforeSend(std::move(event)) : std::optional(std::move(event));
    if (!filtered) {
        // A dropped crash is not kept to be sent later behind the user's back.
        if (!reportPath.isEmpty())
            QFile::remove(reportPath);
        return;
    }
    bool startDrain = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue.push_back({ std::move(*filtered), reportPath });
        if (!reportPath.isEmpty())
            m_state->queuedReports.insert(reportPath);
        // Only the capture that finds no drain active schedules one. Of three quick captures, the
        // first sets the flag and starts the drain, while the other two just add to the queue it
        // is emptying.
        if (!m_state->draining) {
            m_state->draining = true;
            startDrain = true;
        }
    }
    if (startDrain)
        m_state->sendQueue.async([this] { drain(); });
}

// Runs on the serial send queue until no event is left. The lock is held only to take an event and
// to settle the bookkeeping, so captures do not wait for a request that may last up to 30 seconds.
void FaultlineClient::drain()
{
    for (;;) {
        FaultlineQueuedEvent next;
        std::shared_ptr<QMHTTPClient> http;
        platform::CrashReportDSN dsn;
        {
            std::lock_guard lock(m_state->mutex);
            // The empty check and the clearing of draining share one lock. Were they apart, an
            // event added in between would see draining still true, schedule nothing and stay
            // unsent until the next capture.
            if (m_state->queue.empty()) {
                m_state->draining = false;
                m_state->idle.notify_all();
                return;
            }
            next = std::move(m_state->queue.front());
            m_state->queue.pop_front();
            // Transport and address are fetched anew for each event, so a restart takes effect
            // from the next one on.
            http = m_state->http;
            dsn = *m_state->dsn;
        }
        platform::CrashReportSender sender(http, dsn, kFaultlineRequestTimeout);
        const platform::CrashReportSender::Outcome outcome = sender.send(next.event);
        if (!next.reportPath.isEmpty()) {
            // The file goes before its path leaves queuedReports. In the other order a start
            // running at that moment could queue an accepted record again. With any other outcome
            // the file stays, and a later start may pick it up.
            if (outcome == platform::CrashReportSender::Outcome::accepted && !QFile::remove(next.reportPath))
                QMLogError("Unable to remove the sent crash report %@", next.reportPath);
            std::lock_guard lock(m_state->mutex);
            m_state->queuedReports.remove(next.reportPath);
        }
        if (outcome == platform::CrashReportSender::Outcome::unreachable) {
            // Without a service the rest would wait out its time-out one by
            // one; crash records stay on disk for a later start.
            std::lock_guard lock(m_state->mutex);
            // The event just tried has already left the queue and is not counted: with four
            // waiting and the first unreachable, the log says 3.
            if (!m_state->queue.empty())
                QMLogError("%d crash-report events were dropped", static_cast<int>(m_state->queue.size()));
            // The loop goes on after this. Events captured in the meantime are still tried;
            // otherwise the next turn finds the queue empty and wakes flush().
            m_state->queue.clear();
            m_state->queuedReports.clear();
        }
    }
}

bool FaultlineClient::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    // An empty queue is not enough, because drain() removes an event before sending it: with one
    // request under way the queue holds 0 events but draining is true. Waiting releases the mutex,
    // and a time-out cancels nothing.
    return m_state->idle.wait_for(lock, timeout, [this] { return m_state->queue.empty() && !m_state->draining; });
}

void FaultlineClient::setUser(std::optional<FaultlineUser> user)
{
    std::lock_guard lock(m_state->mutex);
    m_state->user = std::move(user);
}

std::optional<FaultlineUser> FaultlineClient::user() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->user;
}

double FaultlineClient::sampleTrace() const
{
    std::function<double()> sampler;
    {
        std::lock_guard lock(m_state->mutex);
        // Copied out for the same reason as the filter in deliver(): the sampler may use the
        // client itself.
        sampler = m_state->options.tracesSampler;
    }
    return sampler ? sampler() : 0.0;
}

QString FaultlineLevelName(FaultlineLevel level)
{
    switch (level) {
    case FaultlineLevel::none:
        return QStringLiteral("none");
    case FaultlineLevel::debug:
        return QStringLiteral("debug");
    case FaultlineLevel::info:
        return QStringLiteral("info");
    case FaultlineLevel::warning:
        return QStringLiteral("warning");
    case FaultlineLevel::error:
        return QStringLiteral("error");
    case FaultlineLevel::fatal:
        return QStringLiteral("fatal");
    }
    // Reached only by a number outside the enumerators; a level of 7 gives "7".
    return QString::number(static_cast<int>(level));
}
