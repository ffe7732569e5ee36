#pragma once
// The state of one link preview fetch, behind one lock: the service's
// endpoint and token, the embedded URL the fetch is for, the attributes
// being built, the last embedded URL handed out with them, the change
// handler and the keep-alive stack that holds the fetcher while a request,
// a download or a re-encoding is out.
//
// No call leaves the lock held: the handler is read under it and called
// after it, and embeddedURL() builds its copy outside the lock, checking
// afterwards that the attributes did not change meanwhile.
//
// Any thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/model/HTTP/QMAddressGuard.h"
#include "core/foundation/Support/Threadsafe.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMEmbeddedURLPreviewFetcher;
class QMHTTPClient;
class QMHostResolver;

// Where previews come from. The endpoint is an HTTPS address whose path is
// "/fetch"; the token travels as its "token" query item.
struct QMCOREENTITIES_TESTING_EXPORT QMLinkPreviewServiceConfiguration {
    QString token;
    QUrl serviceBaseURL;
    // Sends the service request and the image downloads; null: the network.
    std::shared_ptr<QMHTTPClient> httpClient;
    // The addresses the answer's pictures may come from: public ones only
    // (QMAddressGuard.h). A test lets its own loopback server through here;
    // preferences never do.
    QMPublicAddressGuard pictureAddresses;
    // Looks up the pictures' hosts; null: the system's resolver.
    std::shared_ptr<QMHostResolver> resolver;
    // The longest one picture may take, look-ups and redirects included.
    std::chrono::milliseconds pictureTimeout { 10000 };

    // The core preferences linkPreviewServiceURLString (else
    // QMLinkPreviewServiceDefaultURLString) and linkPreviewServiceToken.
    static QMLinkPreviewServiceConfiguration fromPreferences();
};

// The link-preview endpoint unless a setting names another; build setting.
inline const QString QMLinkPreviewServiceDefaultURLString = QStringLiteral("https://preview.quillmark.app/fetch");

// Told of every change: the fetcher and whether nothing it waits for holds
// it any more (isIdle). Called on any thread.
using QMEmbeddedURLChangedHandler
    = std::function<void(const std::shared_ptr<QMEmbeddedURLPreviewFetcher>& fetcher, bool isIdle)>;

class QMCOREENTITIES_TESTING_EXPORT ThreadSafePreviewURLStore {
public:
    ThreadSafePreviewURLStore(const QMEmbeddedURLRef& embeddedURL, QMLinkPreviewServiceConfiguration configuration);
    ThreadSafePreviewURLStore(const ThreadSafePreviewURLStore&) = delete;
    ThreadSafePreviewURLStore& operator=(const ThreadSafePreviewURLStore&) = delete;

    const QString& token() const { return m_configuration.token; }
    const QUrl& serviceBaseURLComponents() const { return m_configuration.serviceBaseURL; }
    const std::shared_ptr<QMHTTPClient>& httpClient() const { return m_configuration.httpClient; }
    const QMLinkPreviewServiceConfiguration& configuration() const { return m_configuration; }
    const QMEmbeddedURLRef& originalEmbeddedURL() const { return m_originalEmbeddedURL; }

    QMEmbeddedURLChangedHandler embeddedURLChangedHandler() const;
    void setEmbeddedURLChangedHandler(QMEmbeddedURLChangedHandler handler);

    // No request, download or re-encoding holds the fetcher.
    bool isIdle() const;
    // The link with the current attributes; null while there are none. The
    // same object until the next attribute change.
    QMEmbeddedURLRef embeddedURL() const;
    // Sets the attribute, or removes it without a value.
    void setAttribute(const QString& key, const std::optional<QVariant>& value);
    QVariantMap currentAttributes() const;

    // The fetcher that the keep-alive entries hold (set once, at creation).
    void setObjectToKeepAlive(const std::weak_ptr<QMEmbeddedURLPreviewFetcher>& object);
    void pushKeepAlive();
    // Nothing on an empty stack.
    void popKeepAlive();

    // The service token replaced by "<redacted>" wherever it stands in
    // `text`, as it is and percent-encoded.
    QString redactingToken(const QString& text) const;

private:
    struct PrivateStore {
        QVariantMap currentAttributes;
        QMEmbeddedURLRef cachedEmbeddedURL;
        std::vector<std::shared_ptr<QMEmbeddedURLPreviewFetcher>> keepAliveStack;
        QMEmbeddedURLChangedHandler embeddedURLChangedHandler;
        std::weak_ptr<QMEmbeddedURLPreviewFetcher> objToKeepAlive;
    };

    const QMLinkPreviewServiceConfiguration m_configuration;
    const QMEmbeddedURLRef m_originalEmbeddedURL;
    mutable Threadsafe<PrivateStore> m_store;
};
