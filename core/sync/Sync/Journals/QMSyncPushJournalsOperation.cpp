// Pushing local journal changes: creating server journals, deletions and settings, sealed and
// signed when required.
#include "core/sync/Sync/Journals/QMSyncPushJournalsOperation.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Journals/QMJournal.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

QString orText(const QString& text, const char* absent)
{
    return text.isEmpty() ? QString::fromLatin1(absent) : text;
}

// Accepted replies of a journal deletion: the server no longer having the
// journal counts as done.
QSet<int> deleteSuccessCodes()
{
    QSet<int> codes { QMHTTPStatusNotFound, QMHTTPStatusGone };
    for (int code = QMHTTPStatusOK; QMHTTPStatusIsSuccess(code); ++code)
        codes.insert(code);
    return codes;
}

} // namespace

QMSyncPushJournalsOperation::QMSyncPushJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context,
    QMWebSession webSession, std::shared_ptr<QMSyncJournalCrypting> cryptoService)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_webSession(std::move(webSession))
    , m_cryptoService(std::move(cryptoService))
{
}

JournalSyncResult QMSyncPushJournalsOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

QList<QMError> QMSyncPushJournalsOperation::errors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}

// A fresh failed result is built from the whole error list, and the flags gathered so far are
// merged into it. With error A and updatedLocalJournals already held, recording B gives errors A
// and B and keeps updatedLocalJournals. It takes m_mutex, which is not recursive, so callers must
// not hold it.
void QMSyncPushJournalsOperation::recordError(const QMError& error)
{
    std::lock_guard lock(m_mutex);
    m_errors.append(error);
    JournalSyncResult result = JournalSyncResult::failed(m_errors);
    result.insert(m_result);
    m_result = result;
}

void QMSyncPushJournalsOperation::addFlags(const JournalSyncResult& flags)
{
    std::lock_guard lock(m_mutex);
    m_result.insert(flags);
}

// The three steps run in one context block and issue their requests from there. Replies arrive
// later, take the context again for their own changes and leave the group once. Each path that
// enters the group must leave it exactly once: a lost leave would keep the operation from
// finishing, an extra one would finish it early.
void QMSyncPushJournalsOperation::main()
{
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();
    // A key manager set beforehand is kept. The default has to exist before the steps run, since
    // ownerSignature() uses m_keys without a null check.
    if (!m_keys)
        m_keys = std::make_shared<CryptoKeyManager>();
    std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(m_webSession);
    // Each step only issues requests; the group counts them until their
    // replies have been handled.
    m_group.enter();
    context().performAndWait([&] {
        createJournals(client);
        deleteJournals(client);
        updateJournals(client);
    });
    m_group.leave();
    // Registered after all steps have entered the group for their requests, so it cannot fire
    // between two of them. When nothing was sent the group is already empty and the operation
    // finishes right away.
    m_group.notify(platform::DispatchQueue::global(), [this] { markFinished(); });
}

// Builds what may go to the server for one journal, for both create and update. The name is
// checked before sealing, while it is still readable. For a journal that wants encryption the
// method returns the sealed record or the error, not the plain record, so a failure means the
// journal is left out of this pass.
QMResult<QMWebJournal> QMSyncPushJournalsOperation::serverRecord(QMJournal& journal)
{
    QMWebJournal record(journal);
    if (!record.name || record.name->isEmpty())
        return QMSyncErrorMake(QMSyncError::missingRequiredInformation);
    if (!journal.wantsEncryptionValue())
        return record;
    QMResult<QMWebJournal> sealed = m_cryptoService->encryptedJournal(record);
    if (!sealed) {
        // A journal about to be created has no server ID yet, so the log shows "-" in its place.
        QMSyncEngineLogWarn("We have an encryption service, but could not encrypt a journal. Skipping journal %@ for "
                            "now (%@)",
            orText(journal.syncJournalID(), "-"), sealed.error());
    }
    return sealed;
}

// Signs the PEM bytes of the current user's public key with that user's own key pair and returns
// the signature as Base64 text. No user, no user ID, no key pair, no PEM data, no usable cryptor
// and an empty signature all give nullopt. Reads the current user, so it must run inside a context
// block, as it does when called from createJournals().
std::optional<QString> QMSyncPushJournalsOperation::ownerSignature()
{
    QMUser* user = QMUser::currentUserInContext(context());
    const QString userID = user ? user->userID() : QString();
    if (userID.isEmpty())
        return std::nullopt;
    const std::shared_ptr<CryptoKeyPair> keyPair = m_keys->keyPairFor(userID);
    const std::optional<QByteArray> pem = keyPair ? keyPair->publicKeyPEMData() : std::nullopt;
    if (!pem)
        return std::nullopt;
    // keyPair is known to be set here, because pem has a value only when there was a pair.
    const std::optional<RSACryptor> cryptor = RSACryptor::initWithKey(keyPair->key());
    const QByteArray signature = cryptor ? cryptor->signData(*pem) : QByteArray();
    if (signature.isEmpty())
        return std::nullopt;
    return QMBase64EncodeText(signature);
}

void QMSyncPushJournalsOperation::createJournals(const std::shared_ptr<QMWebClient>& client)
{
    for (QMJournal* journal : QMJournal::allJournalsThatShouldSyncInContext(context())) {
        // A journal is created only when it has no server ID, its check for a remote counterpart
        // is done, it is not a placeholder for an encrypted journal and it is not being imported.
        // Creating before that check could make a second server journal for one that already
        // exists there.
        if (!journal->syncJournalID().isEmpty() || !journal->hasCheckedForRemoteJournalValue()
            || journal->placeholderForEncryptedJournalValue() || journal->importingValue())
            continue;
        QMSyncEngineLogInfo("JOURNAL PUSH - Creating new sync journal for local journal '%@'", journal->hashedName());
        // Entered before the record is built, so the failure branch below has to leave the group
        // itself before it continues.
        m_group.enter();
        QMResult<QMWebJournal> record = serverRecord(*journal);
        if (!record) {
            QMSyncEngineLogWarn("JOURNAL PUSH is configured to encrypt, but could not encrypt journal %@. Error: %@",
                journal->hashedName(), record.error());
            QMSyncEngineLogWarn("Error creating sync journal: %@", record.error());
            recordError(record.error());
            m_group.leave();
            continue;
        }
        // A nullopt signature does not hold the journal back; the record then goes up with that
        // field unset.
        if (journal->isShared() && journal->managedObjectContext())
            record->ownerPublicKeySignatureByOwner = ownerSignature();
        // The reply is matched to the journal by object ID, not by pointer, since the journal may
        // be deleted while the request is out. If the lookup finds nothing, the reply is dropped
        // and the group is still left.
        const platform::ManagedObjectID journalID = journal->objectID();
        client->createJournal(
            *record,
            [this, journalID](const QMWebJournal& created) {
                context().performAndWait([&] {
                    QMResult<platform::ManagedObject*> object = context().existingObjectWithID(journalID);
                    if (auto* local = object ? dynamic_cast<QMJournal*>(*object) : nullptr)
                        takeOverCreatedJournal(*local, created);
                });
                m_group.leave();
            },
            [this](const QMError& error) {
                QMSyncEngineLogWarn("Error creating sync journal: %@", error);
                recordError(error);
                m_group.leave();
            });
    }
}

// Turns a local journal into the counterpart of the one the server just created. The ID comes
// first, then keys, then the decrypted attributes. A failed step after the ID is set does not undo
// it, because the server journal exists by then and a journal without an ID would be created again
// in the next pass. Must run inside a context block.
void QMSyncPushJournalsOperation::takeOverCreatedJournal(QMJournal& journal, const QMWebJournal& record)
{
    const QString id = record.journalID.value_or(QString());
    if (id.isEmpty())
        return;
    // Two local journals must not share one server ID. If another already has it, this journal
    // keeps its empty ID and nothing else from the reply is applied.
    if (QMJournal::journalWithSyncJournalID(id, &context())) {
        QMSyncEngineLogError("Refusing to accept remote journal creation; journal %@ already exists locally", id);
        return;
    }
    journal.setSyncJournalID(id);
    QMSyncEngineLogInfo("Local journal %@ now has sync ID %@", journal.hashedName(), id);
    const std::optional<QMWebFingerprint> fingerprint = record.activeKeyFingerprint();
    // A record without an active key clears the stored fingerprint to an empty string instead of
    // leaving an old one.
    journal.setActiveKeyFingerprint(fingerprint ? fingerprint->string() : QString());
    if (fingerprint) {
        QMSyncEngineLogInfo(
            "Local journal %@ has active key fingerprint %@", journal.hashedName(), fingerprint->string());
        // Keys are imported before the vault key is extracted and the record decrypted, so both
        // steps can draw on them. A failed import is recorded, and the remaining steps are still
        // tried.
        if (QMStatus imported = m_cryptoService->importKeysFromJournal(record); !imported) {
            QMSyncEngineLogWarn("Unable to import keys for journal %@: %@", journal.hashedName(), imported.error());
            recordError(imported.error());
        }
        addFlags(JournalSyncResult::gotNewJournalKeys());
    }
    if (QMResult<QByteArray> vaultKey = m_cryptoService->extractVaultKeyFromJournal(record); vaultKey)
        journal.setVaultKey(*vaultKey);
    else
        QMSyncEngineLogWarn("Unable to extract vault key from journal: %@", vaultKey.error());
    if (QMResult<QMWebJournal> decrypted = m_cryptoService->decryptedJournal(record); decrypted)
        decrypted->applyAttributes(journal);
    addFlags(JournalSyncResult::updatedLocalJournals());
    // The remote journal gets the record as the server sent it, not the decrypted copy that was
    // applied to the local journal.
    if (QMRemoteJournal* remote = QMRemoteJournal::journalWithID(id, context(), true))
        remote->updateWithWebJournal(record);
}

void QMSyncPushJournalsOperation::deleteJournals(const std::shared_ptr<QMWebClient>& client)
{
    // A failed fetch of the tombstones counts as an empty list, so no deletion is pushed in this
    // pass.
    for (QMJournalTombstone* tombstone :
        QMJournalTombstone::tombstonesInContext(context()).value_or(QList<QMJournalTombstone*>())) {
        const QString id = tombstone->syncJournalID();
        // Without a server ID there is nothing to delete remotely, so dropping the tombstone
        // completes the deletion.
        if (id.isEmpty()) {
            context().deleteObject(tombstone);
            continue;
        }
        // A live journal wins over a tombstone with the same ID. Pushing the delete would remove a
        // server journal that is still in use here.
        if (QMJournal::journalWithSyncJournalID(id, &context())) {
            QMSyncEngineLogWarn("Found a tombstone for a still-existing journal (%@); ignoring the tombstone.", id);
            context().deleteObject(tombstone);
            continue;
        }
        m_group.enter();
        QMSyncEngineLogInfo("JOURNAL PUSH - Pushing delete of journal %@", id);
        const QMURLRequest request
            = client->buildRequest(HTTPMethod::Delete, QStringLiteral("/api/sync/journals/") + QMPathSegment(id));
        const platform::ManagedObjectID tombstoneID = tombstone->objectID();
        client->network()->dataTask(request, [this, id, tombstoneID](QMDataTaskResult reply) {
            if (reply.error) {
                QMSyncEngineLogError("JOURNAL PUSH - Error pushing journal delete: %@", *reply.error);
                recordError(*reply.error);
            } else if (!reply.response || !reply.response->isHTTP) {
                QMSyncEngineLogError("JOURNAL PUSH - Error deleting journal %@; received a non-HTTP response. %@", id,
                    reply.response ? reply.response->url.toString() : QStringLiteral("(nil)"));
            } else {
                QMError rejection;
                // The tombstone is removed only after the server accepts the delete. On any other
                // outcome it stays, and the next pass finds it and sends the delete again.
                if (QMHTTPValidateResponse(*reply.response, deleteSuccessCodes(), reply.data, &rejection)) {
                    context().performAndWait([&] {
                        QMSyncEngineLogInfo("JOURNAL PUSH - Deleted remote journal %@", id);
                        QMResult<platform::ManagedObject*> object = context().existingObjectWithID(tombstoneID);
                        if (object && *object)
                            context().deleteObject(*object);
                    });
                    addFlags(JournalSyncResult::updatedLocalJournals());
                } else {
                    QMSyncEngineLogError("JOURNAL PUSH - Error pushing journal delete: %@", rejection);
                    recordError(rejection);
                }
            }
            m_group.leave();
        });
    }
}

// Records are built for all changed journals first and sent in a second loop. A journal without a
// server ID is passed over, since it belongs to createJournals() until a reply has given it one.
void QMSyncPushJournalsOperation::updateJournals(const std::shared_ptr<QMWebClient>& client)
{
    QList<QMWebJournal> records;
    for (QMJournal* journal : QMJournal::allUpdatedJournalsThatShouldSyncInContext(context())) {
        if (journal->placeholderForEncryptedJournalValue() || journal->syncJournalID().isEmpty())
            continue;
        {
            std::lock_guard lock(m_mutex);
            // Remembers which state of the journal goes up; applyUpdateReply() compares it with
            // the date found when the answer arrives. It is locked because replies read the table
            // from other threads.
            m_dirtyDatesAtSend.insert(journal->syncJournalID(), journal->dirtyModificationDate());
        }
        QMResult<QMWebJournal> record = serverRecord(*journal);
        if (!record) {
            QMSyncEngineLogWarn("JOURNAL UPDATE is configured to encrypt, but could not encrypt journal %@. Error: %@",
                journal->hashedName(), record.error());
            continue;
        }
        records.append(*record);
    }
    for (const QMWebJournal& record : records) {
        m_group.enter();
        QMSyncEngineLogInfo("JOURNAL PUSH - Pushing updates for journal (%@)", record.journalID.value_or(QString()));
        client->updateJournal(record,
            [this, journalID = record.journalID](std::optional<QMWebJournal> updated, std::optional<QMError> error) {
                if (!updated) {
                    const QMError failure = error.value_or(QMSyncErrorMake(QMSyncError::undefinedClientError));
                    QMSyncEngineLogWarn("Error pushing updates to journal %@: %@",
                        journalID.value_or(QStringLiteral("(null)")), failure);
                    recordError(failure);
                    m_group.leave();
                    return;
                }
                addFlags(JournalSyncResult::updatedLocalJournals());
                // perform() returns before its block has run, so the reply is copied into the
                // block and the group is left inside it. Leaving outside would let the operation
                // finish before the reply is applied.
                context().perform([this, reply = *updated] {
                    applyUpdateReply(reply);
                    m_group.leave();
                });
            });
    }
}

// Runs on the context queue after a successful update. The dirty date is settled before
// decryption: the server has the change by then, so a reply that cannot be decrypted is reported
// but does not cause the same change to be sent again.
void QMSyncPushJournalsOperation::applyUpdateReply(const QMWebJournal& record)
{
    const QString id = record.journalID.value_or(QString());
    if (id.isEmpty())
        return;
    if (QMRemoteJournal* remote = QMRemoteJournal::journalWithID(id, context(), false))
        remote->updateWithWebJournal(record);
    QMJournal* journal = QMJournal::journalWithSyncJournalID(id, &context());
    if (!journal)
        return;
    QDateTime sent;
    {
        std::lock_guard lock(m_mutex);
        sent = m_dirtyDatesAtSend.value(id);
    }
    // A change made while the request was out keeps the journal dirty.
    const QDateTime current = journal->dirtyModificationDate();
    // Sent with 10:00 and now 10:05 means a newer edit, so the date stays and the next pass sends
    // it. Sent with 10:00 and still 10:00 means it is cleared. If either date is invalid the
    // journal counts as unchanged.
    const bool changedSince = current.isValid() && sent.isValid() && current > sent;
    // The null check avoids writing to a journal that is already clean.
    if (!changedSince && !current.isNull())
        journal->setDirtyModificationDate(QDateTime());
    QMResult<QMWebJournal> decrypted = m_cryptoService->decryptedJournal(record);
    if (!decrypted) {
        QMSyncEngineLogWarn("JOURNAL PUSH - We were unable to decrypt a journal that we just barely pushed to the "
                            "server. %@",
            decrypted.error());
        recordError(decrypted.error());
        return;
    }
    decrypted->applyAttributes(*journal);
}
