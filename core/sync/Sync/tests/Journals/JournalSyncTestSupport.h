#pragma once
// Shared pieces of the journal sync tests: a crypto stand-in that "seals" a
// name by prefixing it and fails on request per journal ID, a store with a
// private working context, a session whose client trusts the fake server,
// and a shared journal with an ownership transfer pending.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QSet>

#include <mutex>

namespace journal_sync_test {

class FakeJournalCrypto : public QMSyncJournalCrypting {
public:
    QSet<QString> missingKey; // decryption fails with 11
    QSet<QString> undecryptable; // decryption fails with 14
    bool sealingFails = false;
    QStringList imported;

    QMResult<QMWebJournal> decryptedJournal(const QMWebJournal& journal) override
    {
        const QString id = journal.journalID.value_or(QString());
        if (missingKey.contains(id))
            return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
        if (undecryptable.contains(id))
            return QMSyncErrorMake(QMSyncError::decryptionFailed);
        QMWebJournal opened = journal;
        if (opened.name && opened.name->startsWith(QStringLiteral("sealed:")))
            opened.name = opened.name->mid(7);
        return opened;
    }
    QMResult<QMWebJournal> encryptedJournal(const QMWebJournal& journal) override
    {
        if (sealingFails)
            return QMSyncErrorMake(QMSyncError::encryptionFailed);
        QMWebJournal sealed = journal;
        sealed.name = QStringLiteral("sealed:") + journal.nameText();
        return sealed;
    }
    QMStatus importKeysFromJournal(const QMWebJournal& journal) override
    {
        std::lock_guard lock(m_mutex);
        imported.append(journal.journalID.value_or(QString()));
        return {};
    }
    QMResult<QByteArray> extractVaultKeyFromJournal(const QMWebJournal& journal) override
    {
        return QByteArray("VK-") + journal.journalID.value_or(QString()).toUtf8();
    }

private:
    std::mutex m_mutex;
};

struct SyncFixture {
    QMTestStore store;
    std::shared_ptr<QMManagedObjectContext> context { store.newPrivateContext() };
    testsupport::QMFakeHTTPSServer server;
    QMWebSession session { server.baseURL(), QMWebAuthToken { QStringLiteral("u1"), QStringLiteral("tok"), {} } };
    std::shared_ptr<FakeJournalCrypto> crypto = std::make_shared<FakeJournalCrypto>();

    SyncFixture()
    {
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities(
            { testsupport::QMFakeHTTPSServer::certificate() });
        // Fixture saves stamp no dirty dates: only what a test sets is dirty.
        context->performAndWait([&] { setMakesAutomatedChanges(*context, true); });
    }

    // A saved journal; `syncID` empty for one never synced.
    QMJournal* journal(const QString& name, const QString& syncID = {}, bool checked = true)
    {
        QMJournal* made = nullptr;
        context->performAndWait([&] {
            made = QMJournal::journalWithName(name, *context);
            if (!syncID.isEmpty())
                made->setSyncJournalID(syncID);
            made->setHasCheckedForRemoteJournalValue(checked);
            QMTestStore::save(*context);
        });
        return made;
    }

    template <typename F> auto onContext(F&& f)
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            context->performAndWait(f);
        } else {
            R value {};
            context->performAndWait([&] { value = f(); });
            return value;
        }
    }
};

// Makes `journal` shared, owned by "old" holding `ownerKey`, and offered
// to `nextOwnerID` with the transfer still pending.
inline void offerJournalToNextOwner(QMJournal& journal, const QString& ownerKey, const QString& nextOwnerID)
{
    platform::ManagedObjectContext* context = journal.managedObjectContext();
    journal.setJournalType(QMJournalType::shared);
    QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(context);
    journal.setSharedJournalInfo(info);
    QMParticipant* owner = QMParticipant::insertInManagedObjectContext(context);
    owner->setUserID(QStringLiteral("old"));
    owner->setRole(QStringLiteral("owner"));
    owner->setPublicKey(ownerKey);
    owner->setSharedJournalInfo(info);
    QMOwnershipTransfer* transfer = QMOwnershipTransfer::insertInManagedObjectContext(context);
    transfer->setStatus(QStringLiteral("pending"));
    transfer->setNextOwnerID(nextOwnerID);
    info->setPendingTransfer(transfer);
}

} // namespace journal_sync_test
