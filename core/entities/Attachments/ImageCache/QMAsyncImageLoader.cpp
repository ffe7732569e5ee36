// Loading images from web addresses through the shared cache and an HTTP client, fetched in the
// background and answered on the main queue.
#include "core/entities/Attachments/ImageCache/AsyncImageCache.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"

#include "platform/dispatch/DispatchQueue.h"

// Loads image bytes on a global queue, from the cache or else the network, and hands them over on
// the main queue. load() returns a shared flag at once, and setting it cancels the load. The task
// tests the flag before and after the request, and `deliver` tests it again on the main queue, so
// a late cancel still stops the callback.
QMAsyncImageLoader::QMAsyncImageLoader()
    : QMAsyncImageLoader(AsyncImageCache::shared(), std::make_shared<QMNetworkHTTPClient>())
{
}

QMAsyncImageLoader::QMAsyncImageLoader(AsyncImageCache& cache, std::shared_ptr<QMHTTPClient> http)
    : m_cache(cache)
    , m_http(std::move(http))
{
}

QMHTTPRequest QMAsyncImageLoader::requestForURL(const QUrl& url)
{
    QMHTTPRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(60);
    return request;
}

QMAsyncImageLoader::Cancellation QMAsyncImageLoader::load(
    const QMHTTPRequest& request, std::function<void(std::optional<QByteArray>)> completion)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const auto deliver = [cancelled, completion = std::move(completion)](std::optional<QByteArray> bytes) {
        platform::DispatchQueue::main().async([cancelled, completion, bytes = std::move(bytes)] {
            // The last test, made where the completion runs: a cancel made on the main queue
            // before this block takes effect.
            if (!cancelled->load() && completion)
                completion(bytes);
        });
    };
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([cache = &m_cache, http = m_http, request, cancelled, deliver] {
            if (request.url.isEmpty() || !request.url.isValid())
                return deliver(std::nullopt);
            // A hit needs no flag test here, because `deliver` makes its own.
            if (std::optional<QByteArray> cached = cache->data(request.url))
                return deliver(std::move(cached));
            if (cancelled->load())
                return;
            const QMResult<QMHTTPResponse> response = http->send(request);
            // Tested before the store below, so bytes that arrive after a cancel do not reach the
            // cache.
            if (cancelled->load())
                return;
            if (!response || !response->isSuccess())
                return deliver(std::nullopt);
            cache->store(response->body, request.url);
            deliver(response->body);
        });
    return cancelled;
}
