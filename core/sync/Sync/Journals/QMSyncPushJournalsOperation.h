#pragma once
// Sends local journal changes to the server during a journal sync pass:
// creates server journals for checked local journals without one, pushes the
// deletion of tombstoned journals, and pushes changed settings. A journal
// that wants encryption goes up only sealed by the crypto service; new
// shared journals carry the owner's signature of their public key. Replies
// hand the server's identity, keys and attributes back to the local journal
// and clear the dirty date of a change that reached the server (a journal
// changed again meanwhile stays dirty).
//
// Finishes once every request it started was answered. result() and
// errors() are locked; an error adds hasErrors and keeps the flags already
// gathered, so the pass still saves what the replies changed. A journal that
// failed is tried again in the next pass: its state is left as it was.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Journals/JournalSyncResult.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/DispatchGroup.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <mutex>

class CryptoKeyManager;
class QMJournal;
class QMWebClient;
class QMJournalTombstone;

class QMCORESYNC_TESTING_EXPORT QMSyncPushJournalsOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncPushJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession webSession,
        std::shared_ptr<QMSyncJournalCrypting> cryptoService);

    // The key store that signs for new shared journals (default: a new
    // CryptoKeyManager). Set before the operation starts.
    void setKeyManager(std::shared_ptr<CryptoKeyManager> keys) { m_keys = std::move(keys); }

    // Any thread; final once the operation has finished.
    JournalSyncResult result() const;
    QList<QMError> errors() const;
    const char* typeName() const override { return "QMSyncPushJournalsOperation"; }

protected:
    void main() override;

private:
    QMResult<QMWebJournal> serverRecord(QMJournal& journal);
    void createJournals(const std::shared_ptr<QMWebClient>& client);
    void deleteJournals(const std::shared_ptr<QMWebClient>& client);
    void updateJournals(const std::shared_ptr<QMWebClient>& client);
    void takeOverCreatedJournal(QMJournal& journal, const QMWebJournal& record);
    void applyUpdateReply(const QMWebJournal& record);
    std::optional<QString> ownerSignature();

    void recordError(const QMError& error);
    void addFlags(const JournalSyncResult& flags);

    QMWebSession m_webSession;
    std::shared_ptr<QMSyncJournalCrypting> m_cryptoService;
    std::shared_ptr<CryptoKeyManager> m_keys;
    platform::DispatchGroup m_group;

    mutable std::mutex m_mutex; // guards the members below
    JournalSyncResult m_result;
    QList<QMError> m_errors;
    QHash<QString, QDateTime> m_dirtyDatesAtSend;
};
