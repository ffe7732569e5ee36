#pragma once
// One link preview fetch for one embedded URL: asks the link-preview
// service about the link, keeps its whole answer in the link's attributes
// ("fetchState", "imageState", "from", "info", "image") and finds the
// card's picture, the answer's logo or else the largest of its icons,
// stored as Base64 JPEG no larger than 1000 pixels.
//
//   auto fetcher = QMEmbeddedURLPreviewFetcher::create(link);
//   fetcher->store().setEmbeddedURLChangedHandler([](auto fetcher, bool idle) { ... });
//   fetcher->fetch();
//
// Each change is told to the handler, on any thread: with error() none the
// client puts store().embeddedURL() into the text; with an error and idle
// it removes the preview. A fetch in flight keeps its fetcher alive.
//
// The token goes only into the service request's query and is redacted
// from every log line and error. The logo and icons are fetched only over
// HTTP(S) and only from public addresses, checked after each look-up and
// at each redirect (QMPublicAddressHTTPClient.h); redirects never leave
// their origin, and each picture may bring at most
// QMEmbeddedURLPreviewImageByteLimit bytes within the configuration's
// pictureTimeout. Transfers run apart from each other, so a slow picture
// or answer holds back no other. The token is sent only to an HTTPS
// endpoint (a loopback one aside).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLPreviewFetcherError.h"
#include "core/entities/Editor/Embedded/ThreadSafePreviewURLStore.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

// The most bytes a logo or icon download may bring.
inline constexpr qint64 QMEmbeddedURLPreviewImageByteLimit = 8 * 1024 * 1024;
// The largest side of a stored preview picture.
inline constexpr double QMEmbeddedURLPreviewImageMaxDimension = 1000;

class QMCOREENTITIES_TESTING_EXPORT QMEmbeddedURLPreviewFetcher
    : public std::enable_shared_from_this<QMEmbeddedURLPreviewFetcher> {
public:
    static std::shared_ptr<QMEmbeddedURLPreviewFetcher> create(const QMEmbeddedURLRef& embeddedURL,
        QMLinkPreviewServiceConfiguration configuration = QMLinkPreviewServiceConfiguration::fromPreferences());
    QMEmbeddedURLPreviewFetcher(const QMEmbeddedURLPreviewFetcher&) = delete;
    QMEmbeddedURLPreviewFetcher& operator=(const QMEmbeddedURLPreviewFetcher&) = delete;

    ThreadSafePreviewURLStore& store() { return *m_store; }
    const ThreadSafePreviewURLStore& store() const { return *m_store; }
    // Set by a failure before the notification that reports it; never
    // cleared.
    std::optional<QMEmbeddedURLPreviewFetcherError> error() const;

    // Starts the fetch and returns at once; once per fetcher, on the main
    // thread.
    void fetch();

    // The icon texts of an answer as URL texts: root-relative paths against
    // the link (its path replaced), the others as they are; duplicates
    // collapse.
    QSet<QString> resolvedIconURLStrings(const QStringList& icons) const;
    // The icon step of an answer: downloads its icons in parallel and keeps
    // the largest picture. Without icons, or when no picture can be kept,
    // "imageState" becomes "noImage".
    void fetchBestIcon(const QVariantMap& answer);

private:
    struct CreationKey { };

public:
    QMEmbeddedURLPreviewFetcher(
        CreationKey, const QMEmbeddedURLRef& embeddedURL, QMLinkPreviewServiceConfiguration configuration);

private:
    void fail(const QMEmbeddedURLPreviewFetcherError& error);
    void notify();
    void logError(const QString& message) const;
    void handleAnswer(const QMResult<QMHTTPResponse>& reply, const QUrl& target);
    void downloadLogo(const QUrl& logo, const QVariantMap& answer);
    void logoDownloaded(const std::optional<QByteArray>& body, const QVariantMap& answer);
    void storeImage(const QByteArray& jpeg, bool imageStateFirst);
    QMHTTPClient& httpClient() const;

    std::unique_ptr<ThreadSafePreviewURLStore> m_store;
    std::shared_ptr<QMHTTPClient> m_ownClient;
    mutable std::mutex m_errorLock;
    std::optional<QMEmbeddedURLPreviewFetcherError> m_error;
};

// Whether a picture of a preview answer may be downloaded from `url`: an
// absolute http or https address with a host. (Where its host leads is
// checked when it is fetched.)
QMCOREENTITIES_TESTING_EXPORT bool QMEmbeddedURLPreviewIsDownloadableImageURL(const QUrl& url);
