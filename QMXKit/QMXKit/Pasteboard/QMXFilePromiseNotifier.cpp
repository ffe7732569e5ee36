// Waiting with inotify, up to a limit, for promised files to appear in a directory, then reporting
// them.
#include "QMXKit/Pasteboard/QMXFilePromiseNotifier.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/dispatch/DispatchTimer.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// One watch: the inotify descriptor, the thread that waits on it, the
// time limit, and the report that ends it once.
class QMXFilePromiseNotifier::Watch : public std::enable_shared_from_this<Watch> {
public:
    // The watch holds the notifier strongly, but the notifier keeps no pointer back, so they form
    // no cycle. Each watch has a serial queue of its own.
    Watch(std::shared_ptr<QMXFilePromiseNotifier> notifier, Handler handler)
        : m_notifier(std::move(notifier))
        , m_handler(std::move(handler))
        , m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmarkapp.file-promise-waiting")))
    {
    }
    // Runs only after the waiting thread and the queued blocks have dropped their references, so
    // no descriptor is closed while poll() is still using it.
    ~Watch()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (m_wakeFds[0] >= 0) {
            ::close(m_wakeFds[0]);
            ::close(m_wakeFds[1]);
        }
    }

    void start(double timeoutSeconds)
    {
        const QByteArray path = QFile::encodeName(m_notifier->m_directoryURL.toLocalFile());
        // Non-blocking, because the thread reads until nothing is left; a blocking descriptor
        // would hang on the last read and miss the wake-up.
        m_descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_descriptor >= 0)
            inotify_add_watch(m_descriptor, path.constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
        // Without the pipe the watch still works: the thread then polls one descriptor and notices
        // the end at its next timeout.
        if (::pipe2(m_wakeFds, O_CLOEXEC) != 0)
            m_wakeFds[0] = m_wakeFds[1] = -1;
        const std::shared_ptr<Watch> self = shared_from_this();
        // The watch owns the timer, so the timer holds it only weakly; a strong reference would
        // keep both alive in a circle. The limit is cut to whole milliseconds: 2.5 s becomes 2500.
        m_timer = std::make_unique<platform::DispatchTimer>(platform::DispatchTimer::oneShot(
            m_queue, std::chrono::milliseconds(qint64(timeoutSeconds * 1000)), [weak = std::weak_ptr<Watch>(self)] {
                if (const std::shared_ptr<Watch> watch = weak.lock()) {
                    // One last look, so that files which came in without a check since are part of
                    // the report. Its result doesn't matter, as the watch ends either way.
                    watch->m_notifier->checkForPromisedURLs();
                    watch->cancel();
                }
            }));
        m_timer->start();
        // The thread's own reference keeps the watch alive, since the caller drops its pointer as
        // soon as start() returns. It is detached because a thread that is still joinable must not
        // be destroyed.
        m_thread = std::thread([self] { self->waitForEvents(); });
        m_thread.detach();
    }

private:
    void waitForEvents()
    {
        const std::shared_ptr<Watch> self = shared_from_this();
        while (!m_cancelled.load()) {
            pollfd fds[2] = { { m_descriptor, POLLIN, 0 }, { m_wakeFds[0], POLLIN, 0 } };
            // Waits a second at most, then looks at the cancel flag again; timeouts and errors
            // both take this path. poll() ignores a negative descriptor, so if inotify could not
            // be set up, the time limit ends the watch.
            if (::poll(fds, m_wakeFds[0] >= 0 ? 2 : 1, 1000) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                char buffer[4096];
                // The events are read only to empty the descriptor, or poll() would return at once
                // again. Their names aren't used, since the check lists the whole directory.
                while (::read(m_descriptor, buffer, sizeof buffer) > 0) { }
                // Checks after events share the serial queue with the timer's block, so the two
                // never run at the same time.
                m_queue.async([self] {
                    if (self->m_notifier->checkForPromisedURLs())
                        self->cancel();
                });
            }
        }
    }

    // Runs on the watch's queue; the first call reports.
    void cancel()
    {
        // The last file and the time limit can both lead here; the exchange lets just the first
        // caller go on, so the handler gets one report.
        if (m_cancelled.exchange(true))
            return;
        if (m_wakeFds[1] >= 0) {
            const char wake = 1;
            // Wakes the thread from poll() at once. A failed write may be ignored, because the
            // one-second timeout gets the thread out as well.
            [[maybe_unused]] const ssize_t written = ::write(m_wakeFds[1], &wake, 1);
        }
        const QSet<QUrl> found = m_notifier->foundURLs();
        // The list is made from a set, so its order is arbitrary and need not follow the promised
        // names.
        const QList<QUrl> urls(found.begin(), found.end());
        const Handler handler = m_handler;
        // The timer may be the caller: it goes elsewhere, later.
        std::shared_ptr<platform::DispatchTimer> timer(std::move(m_timer));
        // The empty block owns the timer now and destroys it on a global queue, outside the
        // timer's own callback.
        platform::DispatchQueue::global().async([timer = std::move(timer)] {});
        const std::shared_ptr<Watch> self = shared_from_this();
        // Holding the watch, and through it the notifier, until the handler has run lets a caller
        // drop its own pointer in the meantime.
        auto report = [self, handler, urls] { handler(urls); };
        if (m_notifier->handlerQueue)
            m_notifier->handlerQueue->async(report);
        else
            report();
    }

    std::shared_ptr<QMXFilePromiseNotifier> m_notifier;
    Handler m_handler;
    platform::DispatchQueue m_queue;
    std::unique_ptr<platform::DispatchTimer> m_timer;
    std::thread m_thread;
    std::atomic<bool> m_cancelled { false };
    int m_descriptor = -1;
    int m_wakeFds[2] = { -1, -1 };
};

QMXFilePromiseNotifier::QMXFilePromiseNotifier(QSet<QString> names, QUrl directory)
    : m_directoryURL(std::move(directory))
    , m_promisedNames(std::move(names))
{
}

std::shared_ptr<QMXFilePromiseNotifier> QMXFilePromiseNotifier::make(
    const QStringList& promisedFileNames, const QUrl& directoryURL)
{
    if (directoryURL.isEmpty())
        return nullptr;
    // The constructor is private, which rules out std::make_shared. The set merges repeated names,
    // so promising "a.txt" twice waits for one file.
    return std::shared_ptr<QMXFilePromiseNotifier>(
        new QMXFilePromiseNotifier(QSet<QString>(promisedFileNames.begin(), promisedFileNames.end()), directoryURL));
}

QSet<QUrl> QMXFilePromiseNotifier::foundURLs() const
{
    // Returns a copy made under the lock, since a watch may add to the set on its queue at the
    // same moment.
    std::lock_guard guard(m_lock);
    return m_foundURLs;
}

bool QMXFilePromiseNotifier::checkForPromisedURLs()
{
    const QDir directory(m_directoryURL.toLocalFile());
    if (!directory.exists()) {
        QMXLogError("%@",
            QStringLiteral("Error listing directory contents (%1) while waiting for file promise. "
                           "Maybe it disappeared? %2")
                .arg(m_directoryURL.toString(), QStringLiteral("No such directory")));
        // A missing directory counts as not complete, so a running watch goes on until its time
        // limit.
        return false;
    }
    QSet<QString> present;
    // Hidden and system entries are listed too, so a promised name that begins with a dot is
    // found. Names must match exactly, including case.
    for (const QString& name :
        directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (m_promisedNames.contains(name))
            present.insert(name);
    // The directory is listed before the lock is taken, so readers of the found set don't wait for
    // the disk.
    std::lock_guard guard(m_lock);
    for (const QString& name : present)
        m_foundURLs.insert(QUrl::fromLocalFile(directory.filePath(name)));
    // Only this look decides the result, while the found set keeps growing. With a and b promised
    // and only a there, a is added and the result is false. With no names promised, an existing
    // directory gives true at once.
    return present == m_promisedNames;
}

void QMXFilePromiseNotifier::watchForPromisedFiles(double timeoutSeconds, Handler handler)
{
    if (checkForPromisedURLs()) {
        QMXLogInfo("%@", QStringLiteral("Found them already!"));
        const QSet<QUrl> found = foundURLs();
        handler(QList<QUrl>(found.begin(), found.end()));
        return;
    }
    // Needs a notifier owned by a shared pointer, which make() sees to. The temporary pointer may
    // go at the end of the line because start() has handed a reference to the thread.
    std::make_shared<Watch>(shared_from_this(), std::move(handler))->start(timeoutSeconds);
}
