#pragma once
// One persistent defaults domain: a dictionary kept in one binary property
// list that every process of the system may read and write.
//
// Contract:
// - Reads are served from memory. Before each read the file's identity
//   (device, inode, size, modification and change times) is compared with the
//   one last loaded; a difference reloads it. The change thread also reloads
//   on every inotify event, so changes are noticed even without reads.
// - Every local change is written through at once: under an exclusive lock on
//   "<file>.lock" the file is read again, only this process's changed keys
//   are applied (set or removed), and the result replaces the file
//   atomically. Keys written meanwhile by other processes therefore survive.
//   A change whose write fails stays in memory and is retried by the next
//   write or synchronize().
// - A file that is missing reads as empty; one that is not a dictionary
//   property list is logged, read as empty, and replaced by a clean file at
//   the next write.
// - Changes found in the file that this process did not make are announced
//   once, asynchronously, on the change thread: to the external-change sink
//   and to the key observers. Local changes are announced to key observers by
//   the writer, on its own thread, before the write call returns.
// All members are thread-safe.

#include "platform_defaults_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform::detail {

class PLATFORM_DEFAULTS_TESTING_EXPORT DomainFile : public ObserverRegistry,
                                                    public std::enable_shared_from_this<DomainFile> {
public:
    // Key to new value; nullopt removes the key.
    using Changes = QMap<QString, std::optional<QVariant>>;
    using KeyCallback = std::function<void(const QVariant& newValue)>;

    explicit DomainFile(QString path);

    const QString& path() const { return m_path; }
    QString lockPath() const { return m_path + QStringLiteral(".lock"); }

    // Where announcements of external changes go (called on the change thread).
    void setExternalChangeSink(std::function<void(const QStringList& keys)> sink);
    // Value reported to key observers when the domain lacks the key (the
    // registration domain of the defaults); none by default.
    void setFallback(std::function<QVariant(const QString& key)> fallback);

    std::optional<QVariant> value(const QString& key);
    QVariantMap values();

    // Applies `changes` (values must be normalized property-list values) and
    // writes them through. Returns the keys changed, whatever the write's
    // outcome, and the write's status in `status`.
    QStringList apply(const Changes& changes, QMStatus* status = nullptr);
    // Replaces the whole domain (an empty map leaves an empty file).
    QStringList replaceAll(const QVariantMap& domain, QMStatus* status = nullptr);
    // Deletes the file; the domain reads as empty afterwards.
    QStringList removeAll(QMStatus* status = nullptr);

    // Writes any pending change, then reloads the file.
    QMStatus synchronize();
    // Reads the file again and announces what others changed.
    void reload();

    // Calls `callback` with the key's new value whenever the key changes,
    // locally or in another process; through `executor` when given, else on
    // the thread that made or noticed the change.
    ObserverToken observeKey(const QString& key, Executor executor, KeyCallback callback);
    void removeObserver(quint64 id) override;
    // Delivers local changes of `keys` to the key observers (the writer
    // calls this after apply/replaceAll/removeAll, outside any lock).
    void notifyKeyObservers(const QStringList& keys);

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Snapshot {
        QVariantMap values;
        Stamp stamp;
    };
    struct ObserverEntry {
        KeyCallback callback;
        std::atomic<bool> active { true };
    };
    struct KeyObserver {
        quint64 id;
        QString key;
        Executor executor;
        std::shared_ptr<ObserverEntry> entry;
    };

    Snapshot readFile() const;
    Stamp currentStamp() const;
    void refreshIfStaleLocked(QStringList& externalKeys);
    // Makes `snapshot` the known file content; keys that differ from what was
    // visible before, other than those in `localKeys` and the pending ones,
    // are added to `externalKeys`. Returns every key whose visible value
    // changed.
    QStringList adoptSnapshotLocked(const Snapshot& snapshot, QStringList& externalKeys, const Changes& localKeys = {});
    QVariantMap withPendingLocked(const QVariantMap& base) const;
    QMStatus flushLocked(QStringList& externalKeys);
    void announceExternal(const QStringList& keys);
    QVariant observedValue(const QString& key);

    const QString m_path;
    std::mutex m_mutex; // guards the state below
    QVariantMap m_fileValues; // the file as last read or written
    Changes m_pending; // local changes not yet in the file
    QVariantMap m_values; // m_fileValues with m_pending applied
    Stamp m_stamp;
    bool m_loaded = false;

    std::mutex m_observerMutex; // guards the members below
    std::function<void(const QStringList&)> m_externalSink;
    std::function<QVariant(const QString&)> m_fallback;
    std::vector<KeyObserver> m_observers;
    quint64 m_nextObserverId = 1;
};

} // namespace platform::detail
