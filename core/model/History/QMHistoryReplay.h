#pragma once
// Persistent-history replay: makes the changes other processes write to the
// shared store visible in this process's main context.
//
// On every remote-change notification of the host's coordinator, the
// transactions written by other application bundles after the current
// bundle token and up to the notification's token are fetched on a private
// history context and merged into the main context; the notification's
// token then becomes the current bundle token. Registering the observer
// records the store's token at that moment as the starting point, so that
// the first change another process makes after launch is merged as well.
//
// After merging, the replay announces what it merged with
// QMHistoryReplayDidMergeTransactionsNotification, so that services above
// the store layer (the search index) can follow other processes' changes.
//
// The data model owns one replay and forwards its operations to it. The
// replay must be destroyed before the host's contexts and coordinator, on
// the main thread (or while the main queue runs elsewhere): the destructor
// waits for scheduled replays, which merge on the main queue.

#include "qmcoremodel_export.h"
#include "core/model/History/QMHistoryReplayHost.h"
#include "core/model/History/QMHistoryTokenStore.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/PersistentHistoryToken.h"
#include "platform/objectstore/history/PersistentHistoryTransaction.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// Posted on the default centre, on the history context's thread, after the
// transactions of one replay were merged (not when none had changes). The
// object is the host's coordinator; the user information holds the merged
// transactions, oldest first, under QMHistoryReplayTransactionsKey.
inline const QString QMHistoryReplayDidMergeTransactionsNotification
    = QStringLiteral("QMHistoryReplayDidMergeTransactionsNotification");
// QList<platform::PersistentHistoryTransaction>.
inline const QString QMHistoryReplayTransactionsKey = QStringLiteral("transactions");

// The transactions of a did-merge notification; empty when it has none.
QMCOREMODEL_EXPORT QList<platform::PersistentHistoryTransaction> QMHistoryReplayMergedTransactions(
    const platform::Notification& notification);

class QMCOREMODEL_EXPORT QMHistoryReplay {
public:
    // `tokenStore` defaults to the process's one store.
    explicit QMHistoryReplay(
        QMHistoryReplayHost& host, QMHistoryTokenStore& tokenStore = QMHistoryTokenStore::historyTokenStore());
    ~QMHistoryReplay();
    QMHistoryReplay(const QMHistoryReplay&) = delete;
    QMHistoryReplay& operator=(const QMHistoryReplay&) = delete;

    QMHistoryTokenStore& historyTokenStore() const { return m_tokenStore; }

    // Observes NSPersistentStoreRemoteChangeNotification of the host's
    // coordinator on the default centre (until destruction) and, when no
    // current bundle token is stored yet, stores the coordinator's current
    // token of its first store. Call once.
    void registerRemoteChangeObserver();

    // Replays, like a remote-change notification would, what other processes
    // wrote after the current bundle token up to the store's current token:
    // the changes made while this process was not running, which no
    // notification will announce. Nothing without a stored token or when the
    // store has not moved. Returns at once.
    void replayChangesMadeWhileNotRunning();

    // The observer of the remote-change notification; any thread. A
    // notification without a PersistentHistoryToken under
    // NSPersistentHistoryTokenKey is ignored. Returns at once; the replay
    // runs on the main queue and then on the history context.
    void remoteHistoryNotificationPosted(const platform::Notification& notification);

    // Schedules a replay of every transaction of other bundles after the
    // token stored under `identifier` into `target` (which must outlive the
    // replay). Nothing when no token is stored. Never moves the token.
    void replayHistory(const QString& identifier, platform::ManagedObjectContext& target);

    // Stores the coordinator's current token under `identifier`; removes the
    // entry when the coordinator has none. Synchronous.
    void updateHistoryToken(const QString& identifier);

    // The current bundle token, else the coordinator's current token of its
    // first store; nothing without stores or token.
    std::optional<platform::PersistentHistoryToken> startTokenForReplay() const;

    // The context history is fetched on; null until the first replay.
    QMManagedObjectContext* historyProcessingContext() const;

private:
    struct Life;

    void replayRemoteHistory(const platform::PersistentHistoryToken& endToken);
    // Replays up to `endToken` on the main queue.
    void replayOnMainQueueUpTo(const platform::PersistentHistoryToken& endToken);
    // Takes over one count of m_life->pending.
    void scheduleHistoryReplay(const platform::PersistentHistoryToken& startToken,
        const std::optional<platform::PersistentHistoryToken>& endToken, platform::ManagedObjectContext& target);
    void replayHistoryTransactions(const platform::PersistentHistoryToken& startToken,
        const std::optional<platform::PersistentHistoryToken>& endToken, platform::ManagedObjectContext& target);
    QMManagedObjectContext& ensureHistoryProcessingContext();
    std::optional<platform::PersistentHistoryToken> currentTokenOfFirstStore() const;

    QMHistoryReplayHost& m_host;
    QMHistoryTokenStore& m_tokenStore;
    std::shared_ptr<Life> m_life;
    mutable std::mutex m_contextMutex;
    std::unique_ptr<QMManagedObjectContext> m_historyProcessingContext;
    platform::ObserverToken m_observer;
};
