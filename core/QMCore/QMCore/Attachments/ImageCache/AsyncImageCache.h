#pragma once
// Image bytes fetched from web addresses, kept in memory and in the folder
// "AsyncImageCache" of the process's caches directory, so an image fetched
// once is shown again without network traffic, also after a restart.
//
// The memory level is keyed by the whole URL, the disk level by the
// SHA-256 of the whole URL (64 lower-case hex digits): two addresses never
// share a file, and nothing of an address names a path. All access is
// serialised by the cache.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

class AsyncImageCache {
public:
    // The process's cache, made on first use.
    static AsyncImageCache& shared();
    // A cache whose disk level is `workingDirectory` (created 0700).
    explicit AsyncImageCache(QString workingDirectory);

    // The memory level, else the disk file (then kept in memory too).
    std::optional<QByteArray> data(const QUrl& url);
    // Keeps `data` under `url` in memory and on disk, or with none forgets
    // both. Disk failures are ignored: the memory level still serves.
    void store(const std::optional<QByteArray>& data, const QUrl& url);

    const QString& workingDirectory() const { return m_workingDirectory; }
    // The disk file of `url`.
    QString diskPath(const QUrl& url) const;

private:
    std::mutex m_mutex;
    QString m_workingDirectory;
    QHash<QString, QByteArray> m_memory;
};
