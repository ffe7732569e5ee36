// Noticing other writers' commits: the "-qmchanges" wake-up file announced, watched with inotify
// and a fallback, checked against data_version.
#include "platform/objectstore/store/RemoteChangeMonitor.h"

#include "platform/objectstore/store/HistoryTables.h"
#include "platform/objectstore/store/StoreConnection.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// The fallback check interval: the longest a change waits when every file
// event was lost.
constexpr int kFallbackIntervalMs = 1000;

// Walks the variable-length records of one read(). An overflow record counts as a match because
// the kernel dropped events there, and the wake-up file's may have been among them.
bool namesWakeUpFile(const QByteArray& wakeUpName, const char* events, size_t length)
{
    for (size_t at = 0; at + sizeof(inotify_event) <= length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_Q_OVERFLOW) != 0)
            return true;
        // The name is there only when len is above zero. It is padded with NULs, and the
        // comparison stops at the first one.
        if (event->len > 0 && wakeUpName == event->name)
            return true;
        // len includes the padding, so this lands on the next record.
        at += sizeof(inotify_event) + event->len;
    }
    return false;
}

} // namespace

// Filled by start() before the thread exists. From then on only the thread uses it, except for
// stopFd, which the destructor writes to, so there is no lock.
struct RemoteChangeMonitor::State {
    QString storePath;
    QByteArray wakeUpName;
    QString storeIdentifier;
    QString ownOrigin;
    Callback callback;
    int inotifyFd = -1;
    int stopFd = -1;
    std::unique_ptr<StoreConnection> connection;
    qint64 dataVersion = -1;
    // Highest Z_PK already looked at, the instance's own transactions included.
    qint64 lastSeen = 0;

    ~State()
    {
        if (inotifyFd >= 0)
            ::close(inotifyFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    QMResult<qint64> readDataVersion()
    {
        QMResult<QList<QVariantList>> rows = connection->query(QStringLiteral("PRAGMA data_version"));
        if (!rows)
            return rows.error();
        return rows->first().first().toLongLong();
    }

    void check()
    {
        QMResult<qint64> version = readDataVersion();
        if (!version) {
            qWarning().noquote() << "remote change check failed:" << version.error().description();
            return;
        }
        // This connection is the monitor's own, so saves of the monitored instance change the
        // value too. They are sorted out by origin below.
        if (*version == dataVersion)
            return;
        // Taken over before the rows are read: a commit landing in between changes the version
        // again and leads to one more check, so it is not missed.
        dataVersion = *version;
        QMResult<QList<QVariantList>> rows = connection->query(
            QStringLiteral("SELECT Z_PK, Z_ORIGIN FROM Z_TRANSACTION WHERE Z_PK > ?1 ORDER BY Z_PK"), { lastSeen });
        if (!rows) {
            // Look again at the next chance rather than lose the change.
            dataVersion = -1;
            qWarning().noquote() << "remote change check failed:" << rows.error().description();
            return;
        }
        // With lastSeen 10 and new rows 11 (own), 12 (another origin) and 13 (own), there is one
        // callback, with token 13. If all three were own, lastSeen would still move to 13,
        // silently.
        bool foreign = false;
        for (const QVariantList& row : *rows) {
            lastSeen = std::max(lastSeen, row.at(0).toLongLong());
            foreign = foreign || row.at(1).toString() != ownOrigin;
        }
        if (foreign)
            callback(PersistentHistoryToken(storeIdentifier, lastSeen));
    }
};

RemoteChangeMonitor::RemoteChangeMonitor(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

QString RemoteChangeMonitor::wakeUpFilePath(const QString& storePath)
{
    return storePath + QStringLiteral("-qmchanges");
}

void RemoteChangeMonitor::announce(const QString& storePath, qint64 transactionNumber)
{
    const QByteArray path = QFile::encodeName(wakeUpFilePath(storePath));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // The monitor never reads this number. Closing the written file is what raises the
    // IN_CLOSE_WRITE it waits for.
    const QByteArray text = QByteArray::number(transactionNumber) + '\n';
    (void)!::write(fd, text.constData(), size_t(text.size()));
    ::close(fd);
}

QMResult<std::unique_ptr<RemoteChangeMonitor>> RemoteChangeMonitor::start(
    const QString& storePath, const QString& storeIdentifier, const QString& ownOrigin, Callback callback)
{
    auto state = std::make_unique<State>();
    state->storePath = storePath;
    // Events on a watched directory carry the bare file name, so the path is cut off here.
    state->wakeUpName = QFile::encodeName(QFileInfo(wakeUpFilePath(storePath)).fileName());
    state->storeIdentifier = storeIdentifier;
    state->ownOrigin = ownOrigin;
    state->callback = std::move(callback);

    QMResult<std::unique_ptr<StoreConnection>> connection
        = StoreConnection::open(storePath, SQLiteConnection::OpenMode::ReadOnly);
    if (!connection)
        return connection.error();
    state->connection = std::move(*connection);
    // Must come before the last transaction number is read. The other way round, a commit between
    // the two would be in the version but not in lastSeen, and would wait unnoticed for the next
    // commit.
    QMResult<qint64> version = state->readDataVersion();
    if (!version)
        return version.error();
    state->dataVersion = *version;
    QMResult<qint64> last = HistoryTables::lastTransactionNumber(*state->connection);
    if (!last)
        return last.error();
    state->lastSeen = *last;

    state->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Fatal, unlike a missing inotify: without this descriptor the destructor could not wake the
    // thread to join it.
    if (state->stopFd < 0)
        return QMError::fromErrno(errno);
    if (state->inotifyFd >= 0) {
        // The directory is watched, not the file, which may not exist yet or may be replaced by a
        // rename.
        const QByteArray directory = QFile::encodeName(QFileInfo(storePath).absolutePath());
        // Only a finished rewrite of the wake-up file: modify events would
        // wake the thread for every page the store's own writer puts in the
        // WAL file beside it.
        if (::inotify_add_watch(state->inotifyFd, directory.constData(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            // Without inotify the fallback check alone keeps changes flowing.
            ::close(state->inotifyFd);
            state->inotifyFd = -1;
        }
    }
    std::unique_ptr<RemoteChangeMonitor> monitor(new RemoteChangeMonitor(std::move(state)));
    // The thread holds the State's heap address, which stays put when the monitor's pointer is
    // moved. The destructor joins before m_state goes.
    monitor->m_thread = std::thread([s = monitor->m_state.get()] { run(*s); });
    return monitor;
}

RemoteChangeMonitor::~RemoteChangeMonitor()
{
    // Makes stopFd readable, which ends run() at its next poll. A check already under way finishes
    // first, callback included.
    const quint64 one = 1;
    (void)!::write(m_state->stopFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

void RemoteChangeMonitor::run(State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto fallback = std::chrono::milliseconds(kFallbackIntervalMs);
    alignas(inotify_event) char buffer[4096];
    Clock::time_point nextFallback = Clock::now() + fallback;
    for (;;) {
        // Rounded up: with 0.4 ms left, rounding down would make poll() return at once, over and
        // over, until the deadline.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextFallback - Clock::now());
        pollfd fds[2] = { { state.stopFd, POLLIN, 0 }, { state.inotifyFd, POLLIN, 0 } };
        // Clamped because a negative timeout would wait without end.
        const int ready = ::poll(fds, state.inotifyFd >= 0 ? 2 : 1, int(std::max<qint64>(0, wait.count())));
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        // Events on other files of the directory are no news, but they must
        // not put the fallback check off either.
        bool hinted = Clock::now() >= nextFallback;
        if (ready > 0 && fds[1].revents != 0) {
            // Drain the queue; an event on the wake-up file (or an overflow)
            // is only a hint.
            ssize_t length;
            // Ends when the non-blocking descriptor is empty. A burst of announcements is thus
            // answered by one check.
            while ((length = ::read(state.inotifyFd, buffer, sizeof buffer)) > 0)
                hinted = namesWakeUpFile(state.wakeUpName, buffer, size_t(length)) || hinted;
        }
        if (hinted) {
            state.check();
            nextFallback = Clock::now() + fallback;
        }
    }
}

} // namespace platform
