#pragma once
// Pulls the unified feed (other participants' comments and reactions on
// shared journals) page by page from the stored "unifiedFeedSync" cursor:
// every item goes to the feed processor, an item whose journal key is not
// here yet is kept as a deferred item for a later pass, and the page's
// cursor is stored and the context saved after each page. Nothing is pulled
// while no synced journal has a server ID.
//
// A failed fetch ends the pull quietly (logged) with the cursor where it
// was; so does a page that names the cursor it was asked for and still
// says more remain (its items are kept). An item that fails otherwise is
// logged and dropped. The work runs on
// a global queue; every store access is a blocking perform on the context,
// and the network calls wait between them. Once cancelled (the engine
// stops) it fetches no further page and leaves a page that arrives
// afterwards unapplied, so it is fetched again by the next pull.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"

#include <memory>

class QMSyncEncrypting;
class QMWebClient;
struct QMWebUnifiedEntity;

class QMCORESYNC_TESTING_EXPORT QMSyncUnifiedFeedPullOperation : public QMAsynchronousSyncOperation {
public:
    // The engine's context, its session's web client and crypto service.
    QMSyncUnifiedFeedPullOperation(std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMWebClient> client, std::shared_ptr<QMSyncEncrypting> cryptoService);

    const char* typeName() const override { return "QMSyncUnifiedFeedPullOperation"; }

    static inline const QString cursorName = QStringLiteral("unifiedFeedSync");

protected:
    void main() override;

private:
    bool hasSyncedJournal();
    void pull();
    // On the context: the items of one page, then its cursor, then a save.
    void apply(const QList<QMWebUnifiedEntity>& items, const QString& cursor);

    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
};
