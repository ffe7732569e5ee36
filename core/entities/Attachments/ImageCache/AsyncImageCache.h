#pragma once
// Image bytes fetched from web addresses, kept in memory and in the folder
// "AsyncImageCache" of the process's caches directory, so an image fetched
// once is shown again without network traffic, also after a restart.
//
// The memory level is keyed by the whole URL, the disk level by the
// SHA-256 of the whole URL (64 lower-case hex digits): two addresses never
// share a file, and nothing of an address names a path. All access is
// serialised by the cache.
//
// The loader fills it: the cache first, then the network.

#include "qmcoreentities_export.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMCOREENTITIES_EXPORT AsyncImageCache {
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

// Loads the bytes behind an image view's request: the image cache first,
// then the network. Only an answer of 200 to 299 is kept (in the cache too);
// errors, other statuses and cancelled loads give nothing and store nothing.
class QMCOREENTITIES_EXPORT QMAsyncImageLoader {
public:
    // The shared cache and the network.
    QMAsyncImageLoader();
    QMAsyncImageLoader(AsyncImageCache& cache, std::shared_ptr<QMHTTPClient> http);

    // A request for `url` with the view's time-out of 60 seconds.
    static QMHTTPRequest requestForURL(const QUrl& url);

    // Cancels the load it belongs to; the bytes of a cancelled load are
    // neither stored nor delivered.
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    // Runs on a global queue (the cache must outlive it, the loader need not); `completion` runs on the main queue with
    // the bytes, or with none (nothing found or loaded), unless cancelled.
    Cancellation load(const QMHTTPRequest& request, std::function<void(std::optional<QByteArray>)> completion);

private:
    AsyncImageCache& m_cache;
    std::shared_ptr<QMHTTPClient> m_http;
};
