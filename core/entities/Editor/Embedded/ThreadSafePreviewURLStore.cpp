// The locked state of one link preview fetch: service configuration, embedded URL, attributes,
// change handler and keep-alive.
#include "core/entities/Editor/Embedded/ThreadSafePreviewURLStore.h"

#include "core/foundation/Preferences/QMPrefs.h"

QMLinkPreviewServiceConfiguration QMLinkPreviewServiceConfiguration::fromPreferences()
{
    // The HTTP client and resolver stay null and the other members keep their defaults. The result
    // is a snapshot: later preference changes do not reach it.
    QMLinkPreviewServiceConfiguration configuration;
    const QString stored = QMPrefs::shared().linkPreviewServiceURLString();
    configuration.serviceBaseURL = QUrl(stored.isEmpty() ? QMLinkPreviewServiceDefaultURLString : stored);
    configuration.token = QMPrefs::shared().linkPreviewServiceToken();
    return configuration;
}

ThreadSafePreviewURLStore::ThreadSafePreviewURLStore(
    const QMEmbeddedURLRef& embeddedURL, QMLinkPreviewServiceConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_originalEmbeddedURL(embeddedURL)
    , m_store(PrivateStore {})
{
    // A second fetch of a link starts from its earlier answer, so the card
    // keeps showing it until the new one arrives.
    if (embeddedURL && embeddedURL->attributes() && !embeddedURL->attributes()->isEmpty()) {
        const QVariantMap attributes = *embeddedURL->attributes();
        // Only the attributes are seeded, not the cached URL, so the first embeddedURL() call
        // builds a new object instead of returning the original.
        m_store.access([&](PrivateStore& store) { store.currentAttributes = attributes; });
    }
}

QMEmbeddedURLChangedHandler ThreadSafePreviewURLStore::embeddedURLChangedHandler() const
{
    // Returns a copy, which stays callable if another thread replaces the handler meanwhile. An
    // old handler can therefore still run after the replacement.
    return m_store.access([](PrivateStore& store) { return store.embeddedURLChangedHandler; });
}

void ThreadSafePreviewURLStore::setEmbeddedURLChangedHandler(QMEmbeddedURLChangedHandler handler)
{
    // The old handler is destroyed outside the lock: it may own anything.
    m_store.access([&](PrivateStore& store) { std::swap(store.embeddedURLChangedHandler, handler); });
}

bool ThreadSafePreviewURLStore::isIdle() const
{
    // A snapshot: another thread may push or pop an entry as soon as the lock is released.
    return m_store.access([](PrivateStore& store) { return store.keepAliveStack.empty(); });
}

QMEmbeddedURLRef ThreadSafePreviewURLStore::embeddedURL() const
{
    if (QMEmbeddedURLRef cached = m_store.access([](PrivateStore& store) { return store.cachedEmbeddedURL; }))
        return cached;
    // Repeats only when the attributes changed during a build. If a reader copies title "A" and
    // another thread sets "B" before the check, the object with "A" is discarded and the next
    // round builds one with "B".
    for (;;) {
        const QVariantMap copy = m_store.access([](PrivateStore& store) { return store.currentAttributes; });
        if (copy.isEmpty() || !m_originalEmbeddedURL)
            return nullptr;
        const QMEmbeddedURL& original = *m_originalEmbeddedURL;
        QMEmbeddedURLRef built = QMEmbeddedURL::create(original.url(), original.urlType(), original.embeddableHtml(),
            original.contentURL(), original.originalEntryString(), copy);
        // Comparing and caching happen under one lock, so an object with outdated attributes never
        // enters the cache.
        const bool kept = m_store.access([&](PrivateStore& store) {
            if (store.currentAttributes != copy)
                return false;
            if (store.cachedEmbeddedURL)
                built = store.cachedEmbeddedURL; // another reader won the race: hand out one object
            else
                store.cachedEmbeddedURL = built;
            return true;
        });
        if (kept)
            return built;
    }
}

void ThreadSafePreviewURLStore::setAttribute(const QString& key, const std::optional<QVariant>& value)
{
    QMEmbeddedURLRef dropped;
    m_store.access([&](PrivateStore& store) {
        if (value)
            store.currentAttributes.insert(key, *value);
        else
            store.currentAttributes.remove(key);
        // The old object is moved out so that its last reference can go after the lock is
        // released. The cache is dropped even when the new value equals the old one, so the next
        // embeddedURL() call returns a different object.
        dropped = std::move(store.cachedEmbeddedURL);
        store.cachedEmbeddedURL.reset();
    });
}

QVariantMap ThreadSafePreviewURLStore::currentAttributes() const
{
    return m_store.access([](PrivateStore& store) { return store.currentAttributes; });
}

void ThreadSafePreviewURLStore::setObjectToKeepAlive(const std::weak_ptr<QMEmbeddedURLPreviewFetcher>& object)
{
    // Held weakly because the fetcher owns this store: a permanent strong reference would keep
    // both alive forever.
    m_store.access([&](PrivateStore& store) { store.objToKeepAlive = object; });
}

void ThreadSafePreviewURLStore::pushKeepAlive()
{
    m_store.access([](PrivateStore& store) {
        // Each entry is a deliberate, temporary ownership cycle, so every push needs a matching
        // pop or the fetcher is never destroyed. When the fetcher is gone or was never set, lock()
        // gives null and nothing is pushed.
        if (std::shared_ptr<QMEmbeddedURLPreviewFetcher> object = store.objToKeepAlive.lock())
            store.keepAliveStack.push_back(std::move(object));
    });
}

void ThreadSafePreviewURLStore::popKeepAlive()
{
    // The last reference may be the fetcher itself, which owns this store:
    // it is let go after the lock is released.
    std::shared_ptr<QMEmbeddedURLPreviewFetcher> released;
    m_store.access([&](PrivateStore& store) {
        if (store.keepAliveStack.empty())
            return;
        // The entry leaves the stack under the lock, so isIdle() sees the change at once. Letting
        // go of the reference on return may destroy this store, so no member may be touched after
        // this access, and a caller that goes on using the store needs its own reference to the
        // fetcher.
        released = std::move(store.keepAliveStack.back());
        store.keepAliveStack.pop_back();
    });
}

QString ThreadSafePreviewURLStore::redactingToken(const QString& text) const
{
    const QString& token = m_configuration.token;
    // An empty search string matches at every position, so replace() would scatter markers through
    // the whole text.
    if (token.isEmpty())
        return text;
    QString redacted = text;
    const QString marker = QStringLiteral("<redacted>");
    redacted.replace(token, marker);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token));
    // The second pass matters only for tokens with reserved characters: "a+b" also appears as
    // "a%2Bb" in a URL.
    if (encoded != token)
        redacted.replace(encoded, marker);
    return redacted;
}
