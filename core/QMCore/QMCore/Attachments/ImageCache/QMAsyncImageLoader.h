#pragma once
// Loads the bytes behind an image view's request: the image cache first,
// then the network. Only an answer of 200 to 299 is kept (in the cache too);
// errors, other statuses and cancelled loads give nothing and store nothing.

#include "QMCore/HTTP/QMHTTPClient.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AsyncImageCache;

class QMAsyncImageLoader {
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
