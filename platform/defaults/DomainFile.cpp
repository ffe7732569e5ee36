// One defaults domain file: reloads on changed identity, locked write-through merging only this
// process's keys, and external changes announced.
#include "platform/defaults/DomainFile.h"

#include "platform/defaults/DefaultsChangeThread.h"
#include "platform/defaults/DefaultsValues.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// The same types and values all the way down: only then may a write be
// left out (numbers of another type would read back differently).
bool identicalDefaultsValue(const QVariant& a, const QVariant& b)
{
    // The type test has to come before any comparison, because QVariant's == may call the integer
    // 1 and the double 1.0 equal, and skipping a write on that ground would keep the old type in
    // the file.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            const auto other = right.constFind(it.key());
            // Recursion applies the type test to nested values too, so {a: [1]} and {a: [1.0]} are
            // not identical.
            if (other == right.cend() || !identicalDefaultsValue(it.value(), other.value()))
                return false;
        }
        return true;
    }
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype index = 0; index < left.size(); ++index)
            if (!identicalDefaultsValue(left[index], right[index]))
                return false;
        return true;
    }
    return a == b;
}

// Long enough for any honest writer; a stuck lock holder must not hang us forever.
constexpr std::chrono::milliseconds kLockTimeout { 30000 };
// Readable and writable by the owner only; used for the lock file as well as the domain file.
constexpr mode_t kFileMode = 0600;

qint64 nanoseconds(const struct timespec& t)
{
    // Joins both parts into one number for comparison: 5 s and 20 ns give 5000000020. The seconds
    // are widened first, so the product is computed in 64 bits.
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

DomainFile::DomainFile(QString path)
    : m_path(std::move(path))
{
}

void DomainFile::setExternalChangeSink(std::function<void(const QStringList& keys)> sink)
{
    // The callbacks have a mutex of their own, so setting one does not wait for file reads or a
    // lock held elsewhere, which happen under the other mutex.
    std::lock_guard lock(m_observerMutex);
    m_externalSink = std::move(sink);
}

void DomainFile::setFallback(std::function<QVariant(const QString& key)> fallback)
{
    std::lock_guard lock(m_observerMutex);
    m_fallback = std::move(fallback);
}

// Describes the file now at the path, without opening it. Inode and change time are included
// because a file replaced by rename can have the same size and modification time. When stat fails,
// for instance because the file is missing, the result is a default stamp, the same one readFile()
// leaves for a missing file.
DomainFile::Stamp DomainFile::currentStamp() const
{
    struct stat st { };
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return {};
    return { true, st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim) };
}

DomainFile::Snapshot DomainFile::readFile() const
{
    Snapshot snapshot;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            qWarning("defaults: cannot open %s (errno %d); reading it as empty", qPrintable(m_path), errno);
        return snapshot;
    }
    struct stat st { };
    // Taken from the open descriptor, so the stamp belongs to the file whose bytes are read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0)
        snapshot.stamp = { true, st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim) };
    // The struct starts zeroed, so a failed fstat also ends here, since mode 0 is not a regular
    // file.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        qWarning("defaults: %s is not a regular file; reading it as empty", qPrintable(m_path));
        return snapshot;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);

    if (bytes.isEmpty()) {
        qWarning("defaults: %s is empty; reading it as an empty domain", qPrintable(m_path));
        // This return and the one after parsing keep the stamp with empty values. Unusable
        // contents are therefore parsed and reported once, not on each read, until the file
        // changes.
        return snapshot;
    }
    auto parsed = PropertyList::read(bytes);
    if (!parsed.ok() || parsed.value().typeId() != QMetaType::QVariantMap) {
        qWarning("defaults: %s is not a dictionary property list; reading it as empty until the next write",
            qPrintable(m_path));
        return snapshot;
    }
    snapshot.values = parsed.value().toMap();
    return snapshot;
}

// Lays this process's unwritten changes over a set of file values; the caller holds m_mutex. A
// change without a value is a removal. For example, {a: 1, b: 2} with pending a = 5 and b removed
// gives {a: 5}.
QVariantMap DomainFile::withPendingLocked(const QVariantMap& base) const
{
    QVariantMap result = base;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value())
            result.insert(it.key(), *it.value());
        else
            result.remove(it.key());
    }
    return result;
}

// Makes a snapshot the current state and returns the keys whose visible value changed; the caller
// holds m_mutex. Keys that are neither in localKeys nor pending are also added to externalKeys.
// With cached {a: 1, b: 2} and a file of {a: 1, b: 3, c: 4}, b and c are both changed and
// external. If b = 2 is pending, it hides the file's 3 and only c is reported.
QStringList DomainFile::adoptSnapshotLocked(
    const Snapshot& snapshot, QStringList& externalKeys, const Changes& localKeys)
{
    const QVariantMap next = withPendingLocked(snapshot.values);
    QStringList changed;
    // The first load has nothing to compare with, so it sets the baseline and reports no key.
    if (m_loaded) {
        QSet<QString> keys;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            keys.insert(it.key());
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            keys.insert(it.key());
        // Keys of both sides are needed: the old ones show removals, the new ones additions.
        for (const QString& key : keys) {
            const auto before = m_values.constFind(key);
            const auto after = next.constFind(key);
            const bool hadBefore = before != m_values.cend();
            const bool hasAfter = after != next.cend();
            if (hadBefore == hasAfter && (!hadBefore || defaults_values::equal(before.value(), after.value())))
                continue;
            changed.append(key);
            // A successful flush has already emptied m_pending when it gets here, so the keys it
            // wrote must come in through localKeys or they would be announced as another process's
            // work.
            if (!localKeys.contains(key) && !m_pending.contains(key))
                externalKeys.append(key);
        }
        changed.sort();
        externalKeys.sort();
    }
    // The plain file values are kept apart from the visible ones, so later pending changes can be
    // laid over them afresh.
    m_fileValues = snapshot.values;
    m_values = next;
    m_stamp = snapshot.stamp;
    m_loaded = true;
    return changed;
}

void DomainFile::refreshIfStaleLocked(QStringList& externalKeys)
{
    // A read normally costs one stat call. The file is opened only on the first use or when its
    // stamp differs, so a read can notice an outside change before the change thread does.
    if (m_loaded && currentStamp() == m_stamp)
        return;
    adoptSnapshotLocked(readFile(), externalKeys);
}

std::optional<QVariant> DomainFile::value(const QString& key)
{
    QStringList external;
    std::optional<QVariant> result;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
        auto it = m_values.constFind(key);
        if (it != m_values.cend())
            result = it.value();
    }
    // Announced after the block has released m_mutex; the sink and observers run later on the
    // change thread, not inside this read.
    announceExternal(external);
    return result;
}

QVariantMap DomainFile::values()
{
    QStringList external;
    QVariantMap result;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
        result = m_values;
    }
    announceExternal(external);
    return result;
}

// Writes the pending changes into the file, with m_mutex held by the caller. On failure m_pending
// is left as it is, so reads still show the changes and the next apply() or synchronize() tries
// again.
QMStatus DomainFile::flushLocked(QStringList& externalKeys)
{
    if (m_pending.isEmpty())
        return {};
    auto lock = FileLock::acquire(lockPath(), LockMode::Exclusive, LockWait::Block, kLockTimeout, kFileMode);
    if (!lock.ok()) {
        qWarning("defaults: cannot lock %s: %s", qPrintable(lockPath()), qPrintable(lock.error().description()));
        return lock.error();
    }
    // Re-read under the lock: the file may hold keys other processes wrote
    // after our last read, and only our own keys may change.
    const Snapshot current = readFile();
    // Starts from what the file holds now, not from the cache. If another process has just added b
    // = 2 to {a: 1} and a = 5 is pending here, the result is {a: 5, b: 2}; writing the cached
    // values would lose b.
    QVariantMap merged = current.values;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }
    if (identicalDefaultsValue(QVariant(merged), QVariant(current.values))) {
        // The file holds these values already: rewriting it would cost a
        // synced write (and wake every observer) for nothing.
        const Changes flushed = m_pending;
        m_pending.clear();
        adoptSnapshotLocked(current, externalKeys, flushed);
        return {};
    }
    auto bytes = PropertyList::write(QVariant(merged), PropertyListFormat::Binary);
    if (!bytes.ok()) {
        // The re-read may have brought in other processes' keys, so it is adopted even though the
        // write failed, with the pending changes still on top.
        adoptSnapshotLocked(current, externalKeys);
        return bytes.error();
    }
    if (QMStatus written = AtomicFile::write(m_path, bytes.value(), kFileMode); !written.ok()) {
        qWarning("defaults: cannot write %s: %s", qPrintable(m_path), qPrintable(written.error().description()));
        adoptSnapshotLocked(current, externalKeys);
        return written;
    }
    // Keep exactly what other processes will read back, so their copy and
    // ours never differ by a conversion.
    Snapshot written;
    auto reparsed = PropertyList::read(bytes.value());
    written.values = reparsed.ok() ? reparsed.value().toMap() : merged;
    written.stamp = currentStamp(); // still under the lock: nobody else replaced it
    const Changes flushed = m_pending;
    m_pending.clear();
    adoptSnapshotLocked(written, externalKeys, flushed);
    return {};
}

QStringList DomainFile::apply(const Changes& changes, QMStatus* status)
{
    QStringList external;
    QMStatus result;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
        // A later change to the same key replaces an earlier one that was not written, so only the
        // last value reaches the file.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            m_pending.insert(it.key(), it.value());
        // Must come before the flush. It shows the new values even when the lock cannot be had,
        // and the flush then compares against a state that already includes them.
        m_values = withPendingLocked(m_fileValues);
        result = flushLocked(external);
    }
    announceExternal(external);
    if (status)
        *status = result;
    // Returns each key passed in, whether or not its value differs from before, and also when the
    // write failed; the status tells the two apart.
    return changes.keys();
}

QStringList DomainFile::replaceAll(const QVariantMap& domain, QMStatus* status)
{
    QStringList external;
    QStringList changed;
    QMStatus result;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
        // Encoded before the lock is taken, so a domain that cannot be encoded leaves the file
        // untouched and makes no other process wait.
        auto bytes = PropertyList::write(QVariant(domain), PropertyListFormat::Binary);
        if (!bytes.ok()) {
            // The lock object is declared in the condition and lives to the end of the whole
            // if-else chain, so it still covers the write and the stamp taken in the last branch.
            result = bytes.error();
        } else if (auto fileLock
                   = FileLock::acquire(lockPath(), LockMode::Exclusive, LockWait::Block, kLockTimeout, kFileMode);
                   !fileLock.ok()) {
            result = fileLock.error();
        } else if (QMStatus written = AtomicFile::write(m_path, bytes.value(), kFileMode); !written.ok()) {
            result = written;
        } else {
            Snapshot snapshot;
            auto reparsed = PropertyList::read(bytes.value());
            snapshot.values = reparsed.ok() ? reparsed.value().toMap() : domain;
            snapshot.stamp = currentStamp();
            // Older unwritten changes belong to the domain being replaced. Left in place, they
            // would be laid over the new values by the adoption below.
            m_pending.clear();
            QStringList ignored;
            // Only the keys of this map are used; the empty values mean nothing here. Old and new
            // keys together mark the whole difference as local, so it comes back in the return
            // value and is not announced as external.
            Changes everything;
            for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
                everything.insert(it.key(), std::nullopt);
            for (auto it = domain.cbegin(); it != domain.cend(); ++it)
                everything.insert(it.key(), std::nullopt);
            changed = adoptSnapshotLocked(snapshot, ignored, everything);
        }
    }
    announceExternal(external);
    if (status)
        *status = result;
    return changed;
}

// Deletes the file and empties the cache, giving back the keys that disappeared. When the lock or
// the deletion fails, the values and pending changes stay and the returned list is empty.
QStringList DomainFile::removeAll(QMStatus* status)
{
    QStringList external;
    QStringList changed;
    QMStatus result;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
        auto fileLock = FileLock::acquire(lockPath(), LockMode::Exclusive, LockWait::Block, kLockTimeout, kFileMode);
        if (!fileLock.ok()) {
            // A file that is already gone counts as removed, so clearing an empty domain succeeds.
            result = fileLock.error();
        } else if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT) {
            result = QMError::fromErrno(errno, m_path);
        } else {
            m_pending.clear();
            Changes everything;
            for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
                everything.insert(it.key(), std::nullopt);
            QStringList ignored;
            // The default snapshot has no values and the stamp of a missing file, so the next read
            // does not open the path again unless a file has appeared.
            changed = adoptSnapshotLocked(Snapshot {}, ignored, everything);
        }
    }
    announceExternal(external);
    if (status)
        *status = result;
    return changed;
}

QMStatus DomainFile::synchronize()
{
    QStringList external;
    QMStatus result;
    {
        std::lock_guard lock(m_mutex);
        // Flushing comes first so that the read after it sees this process's changes in the file.
        // The read ignores the stamp, and it also happens when the flush failed; the returned
        // status is that of the flush.
        result = flushLocked(external);
        adoptSnapshotLocked(readFile(), external);
    }
    announceExternal(external);
    return result;
}

void DomainFile::reload()
{
    QStringList external;
    {
        std::lock_guard lock(m_mutex);
        // Events caused by this process's own writes end up here too. Their values are in the
        // cache already, so the comparison finds no difference and nothing is announced.
        adoptSnapshotLocked(readFile(), external);
    }
    announceExternal(external);
}

void DomainFile::announceExternal(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    // The task holds a shared pointer, so the object lives until the announcement has run. This
    // requires that the object is owned by a shared_ptr, as the registry creates it.
    DefaultsChangeThread::shared().post([self = shared_from_this(), keys] {
        std::function<void(const QStringList&)> sink;
        {
            std::lock_guard lock(self->m_observerMutex);
            sink = self->m_externalSink;
        }
        // The sink is called before the key observers, and on a copy, so it may replace itself
        // without blocking on m_observerMutex.
        if (sink)
            sink(keys);
        self->notifyKeyObservers(keys);
    });
}

// Gives the cached value without looking at the file, or the fallback's answer when the key is
// absent, as after a removal. The two mutexes are taken one after the other, not nested, and the
// fallback runs with neither held, so it may read this domain.
QVariant DomainFile::observedValue(const QString& key)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.constFind(key);
        if (it != m_values.cend())
            return it.value();
    }
    std::function<QVariant(const QString&)> fallback;
    {
        std::lock_guard lock(m_observerMutex);
        fallback = m_fallback;
    }
    return fallback ? fallback(key) : QVariant();
}

ObserverToken DomainFile::observeKey(const QString& key, Executor executor, KeyCallback callback)
{
    // Load first, so that what the file holds now is the baseline and is not
    // announced to this observer as a change.
    QStringList external;
    {
        std::lock_guard lock(m_mutex);
        refreshIfStaleLocked(external);
    }
    announceExternal(external);
    auto entry = std::make_shared<ObserverEntry>();
    entry->callback = std::move(callback);
    quint64 id = 0;
    {
        std::lock_guard lock(m_observerMutex);
        id = m_nextObserverId++;
        m_observers.push_back({ id, key, std::move(executor), entry });
    }
    // The token holds the file weakly, so an observer does not keep the domain alive.
    return ObserverToken(weak_from_this(), id);
}

void DomainFile::removeObserver(quint64 id)
{
    std::lock_guard lock(m_observerMutex);
    // Clearing the flag stops deliveries that were already copied or are waiting in an executor;
    // erasing the entry stops later ones.
    for (const KeyObserver& o : m_observers)
        if (o.id == id)
            o.entry->active.store(false);
    std::erase_if(m_observers, [id](const KeyObserver& o) { return o.id == id; });
}

void DomainFile::notifyKeyObservers(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    // Matching observers are copied so that callbacks run unlocked and may add or remove observers
    // during the loop.
    std::vector<KeyObserver> matching;
    {
        std::lock_guard lock(m_observerMutex);
        for (const KeyObserver& o : m_observers)
            if (keys.contains(o.key))
                matching.push_back(o);
    }
    for (const KeyObserver& o : matching) {
        // The value is fixed now, not when an executor gets round to the call. After changes to 1
        // and then 2, a slow executor can therefore still deliver both.
        const QVariant newValue = observedValue(o.key);
        auto deliver = [entry = o.entry, newValue] {
            // Tested at the moment of delivery, so a token reset while the call waited in an
            // executor suppresses it.
            if (entry->active.load())
                entry->callback(newValue);
        };
        if (o.executor)
            o.executor(std::move(deliver));
        else
            deliver();
    }
}

} // namespace platform::detail
