#pragma once
// The persistent-history tokens of this process: how far each reader has
// merged other processes' history. Kept in memory only; a process starts
// with none and its tokens die with it.
//
// Thread-safe: every lookup and every update takes the dictionary's lock for
// that single step.

#include "qmcoremodel_export.h"
#include "core/foundation/Support/Threadsafe.h"
#include "platform/objectstore/history/PersistentHistoryToken.h"

#include <QHash>
#include <QString>

#include <optional>

class QMCOREMODEL_EXPORT QMHistoryTokenStore {
public:
    // Keyed for currentBundleToken by the main bundle's identifier.
    QMHistoryTokenStore();
    // Keyed for currentBundleToken by `mainBundleIdentifier` (empty: the
    // process has no identifier).
    explicit QMHistoryTokenStore(QString mainBundleIdentifier);
    QMHistoryTokenStore(const QMHistoryTokenStore&) = delete;
    QMHistoryTokenStore& operator=(const QMHistoryTokenStore&) = delete;

    // The one store of the process, created on first use.
    static QMHistoryTokenStore& historyTokenStore();

    std::optional<platform::PersistentHistoryToken> token(const QString& identifier) const;
    // Nothing removes the entry.
    void setToken(const std::optional<platform::PersistentHistoryToken>& token, const QString& identifier);

    // The entry of the main bundle's identifier. Without an identifier,
    // reading gives nothing and writing does nothing.
    std::optional<platform::PersistentHistoryToken> currentBundleToken() const;
    void setCurrentBundleToken(const std::optional<platform::PersistentHistoryToken>& token);

    const QString& mainBundleIdentifier() const { return m_mainBundleIdentifier; }

private:
    const QString m_mainBundleIdentifier;
    mutable Threadsafe<QHash<QString, platform::PersistentHistoryToken>> m_tokensByIdentifier;
};
