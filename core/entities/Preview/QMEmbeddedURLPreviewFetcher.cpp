// One link preview fetch: asking the preview service, keeping its answer in the link's attributes,
// and choosing the picture.
#include "core/entities/Preview/QMEmbeddedURLPreviewFetcher.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/model/HTTP/QMIPAddress.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/QMPublicAddressHTTPClient.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/images/ImageSource.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <map>

namespace {

// Fetches the preview of one link and records progress and results as attributes in a store.
// fetch() sends the request on the global queue and passes the reply to handleAnswer() on a serial
// queue; from there the path leads to the logo, or to the icons when the logo can't be used. Work
// that continues on another queue captures a shared pointer to the fetcher, and each
// pushKeepAlive() needs its popKeepAlive() on every path. Attributes are set before notify(), so
// the handler finds the new state in the store.
const QString kFetchState = QStringLiteral("fetchState");
const QString kImageState = QStringLiteral("imageState");

// Answers and downloads complete here, one at a time, as the platform's
// shared URL session delivers its completions. The transfers themselves run
// on the global queue, so a slow one holds back no other preview.
const platform::DispatchQueue& previewSessionQueue()
{
    // One queue serves all fetchers, so handleAnswer() and logoDownloaded() never overlap, even
    // between different links. Slow work put here would hold up every preview.
    static const platform::DispatchQueue queue
        = platform::DispatchQueue::serial(QStringLiteral("com.quillmark.link-preview.session"));
    return queue;
}

// The link as the service gets it: a link without scheme or host becomes
// "https://" followed by its text. None when no URL forms; `components`
// then holds what was tried.
std::optional<QUrl> previewRepairedTarget(const QUrl& link, QString& components)
{
    // A link that already has both parts goes out unchanged, and `components` is then left as it
    // was.
    if (!link.scheme().isEmpty() && !link.host().isEmpty())
        return link;
    QString scheme = link.scheme();
    if (scheme.isEmpty())
        scheme = QStringLiteral("https");
    QString host = link.host(QUrl::FullyEncoded);
    QString path = link.path(QUrl::FullyEncoded);
    if (host.isEmpty() && !path.isEmpty()) {
        host = path;
        path.clear();
    }
    QString text = scheme + QStringLiteral("://") + host + path;
    if (link.hasQuery())
        text += QLatin1Char('?') + link.query(QUrl::FullyEncoded);
    if (link.hasFragment())
        text += QLatin1Char('#') + link.fragment(QUrl::FullyEncoded);
    // Set before the parse, so that the caller can name the attempted text in its error when the
    // parse fails.
    components = text;
    const QUrl repaired(text, QUrl::StrictMode);
    if (!repaired.isValid() || repaired.host().isEmpty())
        return std::nullopt;
    return repaired;
}

// The pixel size an image's header states; none when it states no whole
// numbers.
std::optional<std::pair<qint64, qint64>> previewIconPixelSize(const QByteArray& body)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(body);
    if (!source)
        return std::nullopt;
    const std::optional<QVariantMap> properties = source->properties();
    if (!properties)
        return std::nullopt;
    const QVariant width = properties->value(platform::imagekeys::PixelWidth);
    const QVariant height = properties->value(platform::imagekeys::PixelHeight);
    bool widthOK = false;
    bool heightOK = false;
    const qint64 w = width.toLongLong(&widthOK);
    const qint64 h = height.toLongLong(&heightOK);
    // A missing key fails the conversion, but QVariant would turn the text "32" into a number, so
    // strings are turned away by type.
    if (!widthOK || !heightOK || width.typeId() == QMetaType::QString || height.typeId() == QMetaType::QString)
        return std::nullopt;
    return std::make_pair(w, h);
}

// The body of a picture download, when one came: from a public address
// only (checked after each look-up and at each redirect), within the
// configuration's time and QMEmbeddedURLPreviewImageByteLimit.
std::optional<QByteArray> previewDownload(
    QMHTTPClient& client, const QMLinkPreviewServiceConfiguration& configuration, const QUrl& url)
{
    // The icons reach this point without a check of their scheme or host, so the test belongs here
    // and not only at the logo.
    if (!QMEmbeddedURLPreviewIsDownloadableImageURL(url))
        return std::nullopt;
    QMHTTPRequest request;
    request.url = url;
    request.maximumBodyBytes = QMEmbeddedURLPreviewImageByteLimit;
    request.timeout = configuration.pictureTimeout;
    // Wraps the caller's client for this one request, so the address rule applies to pictures
    // while the request to the preview service goes through the plain client.
    QMPublicAddressHTTPClient publicOnly(client, configuration.pictureAddresses, configuration.resolver);
    QMResult<QMHTTPResponse> reply = publicOnly.send(request);
    // An empty body counts as a failed download, so callers that get a value always have bytes to
    // decode.
    if (!reply.ok() || reply->body.isEmpty())
        return std::nullopt;
    return reply->body;
}

} // namespace

// An empty QUrl gives false, which handleAnswer() relies on when the logo is missing or not a
// string. Schemes such as "data" and "file" are refused as well.
bool QMEmbeddedURLPreviewIsDownloadableImageURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

// The fetcher must be owned by a shared_ptr, since later steps call shared_from_this(). The store
// gets its reference only after construction, because no shared_ptr to the object exists inside
// the constructor.
std::shared_ptr<QMEmbeddedURLPreviewFetcher> QMEmbeddedURLPreviewFetcher::create(
    const QMEmbeddedURLRef& embeddedURL, QMLinkPreviewServiceConfiguration configuration)
{
    auto fetcher = std::make_shared<QMEmbeddedURLPreviewFetcher>(CreationKey {}, embeddedURL, std::move(configuration));
    fetcher->m_store->setObjectToKeepAlive(fetcher);
    return fetcher;
}

QMEmbeddedURLPreviewFetcher::QMEmbeddedURLPreviewFetcher(
    CreationKey, const QMEmbeddedURLRef& embeddedURL, QMLinkPreviewServiceConfiguration configuration)
{
    // Must be read before the configuration is moved into the store on the way out of this
    // constructor.
    if (!configuration.httpClient)
        m_ownClient = std::make_shared<QMNetworkHTTPClient>();
    m_store = std::make_unique<ThreadSafePreviewURLStore>(embeddedURL, std::move(configuration));
}

QMHTTPClient& QMEmbeddedURLPreviewFetcher::httpClient() const
{
    return m_store->httpClient() ? *m_store->httpClient() : *m_ownClient;
}

std::optional<QMEmbeddedURLPreviewFetcherError> QMEmbeddedURLPreviewFetcher::error() const
{
    std::lock_guard lock(m_errorLock);
    return m_error;
}

// Redacts the token from every message, so callers may pass text that still contains it.
void QMEmbeddedURLPreviewFetcher::logError(const QString& message) const
{
    QMLog(QMLogContext, QMLogFlagError, false, m_store->redactingToken(message));
}

// Records the error and logs it, but does not notify: the caller calls notify() afterwards, so the
// handler already finds error() set.
void QMEmbeddedURLPreviewFetcher::fail(const QMEmbeddedURLPreviewFetcherError& error)
{
    {
        // The lock covers the assignment alone; logging happens after it is released, so a reader
        // of error() never waits for the log.
        std::lock_guard lock(m_errorLock);
        m_error = error;
    }
    logError(error.logMessage());
}

// Passes the handler a shared pointer to this fetcher along with the store's idle state at the
// moment of the call. Without a handler it does nothing.
void QMEmbeddedURLPreviewFetcher::notify()
{
    const QMEmbeddedURLChangedHandler handler = m_store->embeddedURLChangedHandler();
    if (handler)
        handler(shared_from_this(), m_store->isIdle());
}

void QMEmbeddedURLPreviewFetcher::fetch()
{
    QUrl endpoint = m_store->serviceBaseURLComponents();
    // Query items already in the endpoint are kept and come first: an endpoint ending in
    // "?lang=en" is asked with lang, token, og and url, in that order.
    QList<QPair<QString, QString>> items;
    for (const QPair<QString, QString>& item : QUrlQuery(endpoint).queryItems(QUrl::FullyDecoded))
        items.append(item);
    m_store->setAttribute(kFetchState, QStringLiteral("fetching"));

    const QUrl link = m_store->originalEmbeddedURL() ? m_store->originalEmbeddedURL()->url() : QUrl();
    if (!link.isValid()) {
        fail(QMEmbeddedURLPreviewFetcherError::couldntRetrieveComponents(link));
        notify();
        return;
    }
    QString repairedComponents;
    const std::optional<QUrl> target = previewRepairedTarget(link, repairedComponents);
    if (!target) {
        fail(QMEmbeddedURLPreviewFetcherError::couldntRetrieveURLFromComponents(repairedComponents, link));
        notify();
        return;
    }

    items.append({ QStringLiteral("token"), m_store->token() });
    items.append({ QStringLiteral("og"), QStringLiteral("1") });
    items.append({ QStringLiteral("url"), target->toString(QUrl::FullyEncoded) });
    QUrl requestURL = endpoint;
    QMSetQueryItems(requestURL, items);
    // The token rides in the query: it goes to an HTTPS endpoint only.
    const bool secure = requestURL.scheme() == QLatin1String("https")
        || (requestURL.scheme() == QLatin1String("http") && QMIsLoopbackHost(requestURL.host()));
    if (!requestURL.isValid() || requestURL.host().isEmpty() || !secure) {
        // The token is already in the query here, and the error can be read through error(), so
        // redacting in the log alone would not be enough.
        const QString components = m_store->redactingToken(requestURL.toString(QUrl::FullyEncoded));
        fail(QMEmbeddedURLPreviewFetcherError::invalidURLForFetching(components));
        notify();
        return;
    }

    m_store->setAttribute(kImageState, QStringLiteral("fetchingImage"));
    // Balanced by the popKeepAlive() at the end of handleAnswer(), which every reply reaches,
    // failed ones included.
    m_store->pushKeepAlive();
    std::shared_ptr<QMEmbeddedURLPreviewFetcher> self = shared_from_this();
    // The transfer occupies a global queue thread; only its result moves to the session queue. The
    // target is copied into the block because the local optional ends with fetch().
    platform::DispatchQueue::global().async([self, requestURL, target = *target] {
        QMHTTPRequest request;
        request.url = requestURL;
        const QMResult<QMHTTPResponse> reply = self->httpClient().send(request);
        previewSessionQueue().async([self, reply, target] { self->handleAnswer(reply, target); });
    });
    // The reply may be handled on the session queue while this call still runs, so the handler can
    // be entered from two threads at once.
    notify();
}

// Tests the reply from the outside in: transport, status, body, JSON, then the type of the
// top-level value. A failure at any level sets the error and falls through to the common end, so
// the state, the keep-alive and the notification are handled in one place.
void QMEmbeddedURLPreviewFetcher::handleAnswer(const QMResult<QMHTTPResponse>& reply, const QUrl& target)
{
    bool success = false;
    if (!reply.ok()) {
        fail(QMEmbeddedURLPreviewFetcherError::unknownResponse(target, std::nullopt));
    } else if (reply->statusCode != QMHTTPStatusOK) {
        fail(QMEmbeddedURLPreviewFetcherError::urlUnfetchable(reply->statusCode, target));
    } else if (reply->body.isEmpty()) {
        fail(QMEmbeddedURLPreviewFetcherError::urlUnfetchableInvalidData(target));
    } else {
        const QMResult<QVariant> parsed = qm_VariantFromJSONText(reply->body);
        if (!parsed.ok()) {
            fail(QMEmbeddedURLPreviewFetcherError::invalidJSONFromPreviewService(
                reply->body, m_store->redactingToken(parsed.error().description()), target));
        } else if (parsed->typeId() != QMetaType::QVariantMap) {
            fail(QMEmbeddedURLPreviewFetcherError::urlUnfetchableNilJSONDict(target));
        } else {
            const QVariantMap answer = parsed->toMap();
            const QVariant serviceError = answer.value(QStringLiteral("error"));
            // An "error" object inside a readable answer is only logged. The answer is still
            // stored and counts as successful.
            if (serviceError.typeId() == QMetaType::QVariantMap) {
                const QMResult<nlohmann::json> json = qm_JSONFromVariant(serviceError);
                const QString text = json.ok() ? QString::fromUtf8(qm_CompactJSONText(*json)) : QString();
                QMLog(QMLogContext, QMLogFlagWarning, true,
                    m_store->redactingToken(QStringLiteral("While trying to fetch preview for url (")
                        + target.toString(QUrl::FullyEncoded) + QStringLiteral(") got back an error (") + text
                        + QStringLiteral(").")));
            }
            // Taken from the configured endpoint and not from the request URL, to which fetch()
            // added the token.
            QUrl from = m_store->serviceBaseURLComponents();
            m_store->setAttribute(
                QStringLiteral("from"), from.isValid() ? from.toString(QUrl::FullyEncoded) : QString());
            m_store->setAttribute(QStringLiteral("info"), answer);
            success = true;
            // Set before the picture step begins, so the card's text can be shown while
            // "imageState" still says that the picture is being fetched.
            m_store->setAttribute(kFetchState, QStringLiteral("successful"));

            const QVariant logo = answer.value(QStringLiteral("logo"));
            // Anything but a string becomes an empty URL, which the next test refuses, so the
            // icons are tried instead.
            const QUrl logoURL = logo.typeId() == QMetaType::QString ? QUrl(logo.toString(), QUrl::StrictMode) : QUrl();
            if (QMEmbeddedURLPreviewIsDownloadableImageURL(logoURL))
                downloadLogo(logoURL, answer);
            else
                fetchBestIcon(answer);
        }
    }
    if (!success)
        m_store->setAttribute(kFetchState, QStringLiteral("failed"));
    // Releases what fetch() pushed. If a logo download was started, downloadLogo() has already
    // pushed its own, so the store stays held between the two.
    m_store->popKeepAlive();
    notify();
}

void QMEmbeddedURLPreviewFetcher::downloadLogo(const QUrl& logo, const QVariantMap& answer)
{
    // Released at the end of logoDownloaded(), whether or not the download brought a body.
    m_store->pushKeepAlive();
    std::shared_ptr<QMEmbeddedURLPreviewFetcher> self = shared_from_this();
    platform::DispatchQueue::global().async([self, logo, answer] {
        const std::optional<QByteArray> body
            = previewDownload(self->httpClient(), self->m_store->configuration(), logo);
        previewSessionQueue().async([self, body, answer] { self->logoDownloaded(body, answer); });
    });
}

void QMEmbeddedURLPreviewFetcher::logoDownloaded(const std::optional<QByteArray>& body, const QVariantMap& answer)
{
    if (!body) {
        fetchBestIcon(answer);
    } else {
        // A second hold, for the resize, taken before the download's hold is released below. Its
        // completion releases it, so the count balances whether that runs at once or later.
        m_store->pushKeepAlive();
        std::shared_ptr<QMEmbeddedURLPreviewFetcher> self = shared_from_this();
        QMPhotoProcessor::JPEGDataForResizedImageFromData(*body, QMEmbeddedURLPreviewImageMaxDimension,
            [self, answer](std::optional<QMPhotoProcessorResizeResult> result) {
                // A logo that downloads but can't be turned into a JPEG is treated like one that
                // never came: the icons get their turn.
                if (result && !result->data.isEmpty())
                    self->storeImage(result->data, false);
                else
                    self->fetchBestIcon(answer);
                self->m_store->popKeepAlive();
                self->notify();
            });
    }
    m_store->popKeepAlive();
    notify();
}

// The flag only sets which of the two attributes is written first; both are written in either
// case. The logo passes false, the icons true.
void QMEmbeddedURLPreviewFetcher::storeImage(const QByteArray& jpeg, bool imageStateFirst)
{
    const QString base64 = QString::fromLatin1(jpeg.toBase64());
    if (imageStateFirst) {
        m_store->setAttribute(kImageState, QStringLiteral("hasImage"));
        m_store->setAttribute(QStringLiteral("image"), base64);
    } else {
        m_store->setAttribute(QStringLiteral("image"), base64);
        m_store->setAttribute(kImageState, QStringLiteral("hasImage"));
    }
}

QSet<QString> QMEmbeddedURLPreviewFetcher::resolvedIconURLStrings(const QStringList& icons) const
{
    QSet<QString> resolved;
    const QUrl page = m_store->originalEmbeddedURL() ? m_store->originalEmbeddedURL()->url() : QUrl();
    for (const QString& icon : icons) {
        // Only texts that start with "/" are resolved. One such as "img/a.png" is kept as it is
        // and later dropped by previewDownload(), as it has no scheme.
        if (!icon.startsWith(QLatin1Char('/'))) {
            resolved.insert(icon);
            continue;
        }
        // Without a usable page URL the root-relative icons are left out, while the others remain.
        if (page.isEmpty() || !page.isValid())
            continue;
        QUrl url = page;
        url.setPath(icon, QUrl::DecodedMode);
        if (!url.isValid())
            continue;
        resolved.insert(url.toString(QUrl::FullyEncoded));
    }
    return resolved;
}

void QMEmbeddedURLPreviewFetcher::fetchBestIcon(const QVariantMap& answer)
{
    // An answer without icons ends the image step as one whose icons all
    // failed: the card shows no picture instead of waiting for one.
    const auto noImage = [this] {
        m_store->setAttribute(kImageState, QStringLiteral("noImage"));
        notify();
    };
    const QVariant iconsValue = answer.value(QStringLiteral("icons"));
    if (iconsValue.typeId() != QMetaType::QVariantList) {
        noImage();
        return;
    }
    QStringList icons;
    for (const QVariant& icon : iconsValue.toList()) {
        // One entry that is not a string rejects the whole list: with ["/a.png", 5] nothing is
        // downloaded and the state becomes "noImage".
        if (icon.typeId() != QMetaType::QString) {
            noImage();
            return;
        }
        icons.append(icon.toString());
    }

    struct Results {
        std::mutex lock;
        // Keyed by the image bytes, so the same picture served from two URLs is kept once. The
        // lock is needed because the downloads finish on several threads.
        std::map<QByteArray, std::pair<qint64, qint64>> sizes;
    };
    auto results = std::make_shared<Results>();
    const platform::DispatchGroup group;
    std::shared_ptr<QMEmbeddedURLPreviewFetcher> self = shared_from_this();
    for (const QString& text : resolvedIconURLStrings(icons)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty())
            continue;
        // Entered before the block is queued; entering inside it could let the group look empty,
        // and the result be chosen, before a download had begun.
        group.enter();
        platform::DispatchQueue::global().async([self, url, results, group] {
            if (const std::optional<QByteArray> body
                = previewDownload(self->httpClient(), self->m_store->configuration(), url)) {
                if (const std::optional<std::pair<qint64, qint64>> size = previewIconPixelSize(*body)) {
                    std::lock_guard lock(results->lock);
                    results->sizes[*body] = *size;
                }
            }
            // Reached after failed downloads and unreadable images too; a path that skipped it
            // would keep the choice below from ever running.
            group.leave();
        });
    }
    group.notify(platform::DispatchQueue::main(), [self, results] {
        const QByteArray* best = nullptr;
        qint64 bestArea = 0;
        // No lock is needed here, as every writer has left the group. Areas decide: 180 x 180 =
        // 32400 beats 32 x 32 = 1024. On a tie the first in the map's byte order stays, so the
        // order in which downloads finish has no effect.
        for (const auto& [bytes, size] : results->sizes) {
            const qint64 area = size.first * size.second;
            if (!best || area > bestArea) {
                // Points at a key inside the map, which stays in place because nothing changes the
                // map any more and this block holds `results`.
                best = &bytes;
                bestArea = area;
            }
        }
        // Covers an empty icon list, icons that were all skipped and downloads that all failed, so
        // the image state does not stay at "fetchingImage".
        if (!best) {
            self->m_store->setAttribute(kImageState, QStringLiteral("noImage"));
            self->notify();
            return;
        }
        self->m_store->pushKeepAlive();
        QMPhotoProcessor::JPEGDataForResizedImageFromData(
            *best, QMEmbeddedURLPreviewImageMaxDimension, [self](std::optional<QMPhotoProcessorResizeResult> result) {
                // Only the chosen icon is converted. If that fails, the next largest is not tried
                // and the card goes without a picture.
                if (result && !result->data.isEmpty())
                    self->storeImage(result->data, true);
                else
                    self->m_store->setAttribute(kImageState, QStringLiteral("noImage"));
                self->m_store->popKeepAlive();
                self->notify();
            });
    });
}
