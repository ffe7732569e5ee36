// The in-memory persistent-history tokens of this process, per reader and for the current bundle.
#include "core/model/History/QMHistoryTokenStore.h"

#include "platform/foundation/Process/Bundle.h"

using platform::PersistentHistoryToken;

// Maps reader identifiers to history tokens in one locked hash, with the main bundle's identifier
// as the key for the current bundle. The bundle accessors go through token and setToken, so a
// token set by name under that identifier is the same entry they read. Each call takes the lock on
// its own, so a read followed by a write is two steps and another thread can get in between.
QMHistoryTokenStore::QMHistoryTokenStore()
    : QMHistoryTokenStore(platform::Bundle::main().bundleIdentifier())
{
}

QMHistoryTokenStore::QMHistoryTokenStore(QString mainBundleIdentifier)
    : m_mainBundleIdentifier(std::move(mainBundleIdentifier))
    , m_tokensByIdentifier({})
{
}

QMHistoryTokenStore& QMHistoryTokenStore::historyTokenStore()
{
    static QMHistoryTokenStore store;
    return store;
}

std::optional<PersistentHistoryToken> QMHistoryTokenStore::token(const QString& identifier) const
{
    return m_tokensByIdentifier.access(
        [&](QHash<QString, PersistentHistoryToken>& tokens) -> std::optional<PersistentHistoryToken> {
            const auto it = tokens.constFind(identifier);
            if (it == tokens.constEnd())
                return std::nullopt;
            // Copies the token out while the lock is held. The iterator must not leave the lambda,
            // because an insert on another thread may rehash the table.
            return *it;
        });
}

void QMHistoryTokenStore::setToken(const std::optional<PersistentHistoryToken>& token, const QString& identifier)
{
    m_tokensByIdentifier.access([&](QHash<QString, PersistentHistoryToken>& tokens) {
        if (token)
            tokens.insert(identifier, *token);
        else
            tokens.remove(identifier);
    });
}

std::optional<PersistentHistoryToken> QMHistoryTokenStore::currentBundleToken() const
{
    if (m_mainBundleIdentifier.isEmpty())
        return std::nullopt;
    return token(m_mainBundleIdentifier);
}

void QMHistoryTokenStore::setCurrentBundleToken(const std::optional<PersistentHistoryToken>& token)
{
    if (m_mainBundleIdentifier.isEmpty())
        return;
    setToken(token, m_mainBundleIdentifier);
}
