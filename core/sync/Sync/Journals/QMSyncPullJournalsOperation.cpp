// Pulling the server's journal list: creating, deleting and updating local journals, with
// placeholders while keys are missing.
#include "core/sync/Sync/Journals/QMSyncPullJournalsOperation.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Journals/QMJournalOwnershipTransferConfirmer.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QSet>

namespace {

// Both the read in main() and the write in applyList use this name. If the two differed, main()
// would find no stored cursor and request the list without one.
const QString kJournalSyncCursorName = QStringLiteral("journalSync");

QString orNull(const std::optional<QString>& text, const char* absent = "(null)")
{
    return text.value_or(QString::fromLatin1(absent));
}

// An empty string means there is no active key; importKeys turns that into "wants no encryption".
QString fingerprintText(const QMWebJournal& journal)
{
    const std::optional<QMWebFingerprint> fingerprint = journal.activeKeyFingerprint();
    return fingerprint ? fingerprint->string() : QString();
}

// Encryption info alone is not enough: without a vault, or with a missing or empty key list, the
// record counts as having no keys.
bool hasVaultKeys(const QMWebJournal& journal)
{
    return journal.encryptionInfo && journal.encryptionInfo->vault && journal.encryptionInfo->vault->keys
        && !journal.encryptionInfo->vault->keys->isEmpty();
}

} // namespace

// The clock starts out as the current UTC time from QMClock and supplies the time passed along
// with sharing info updates; setClock replaces it.
QMSyncPullJournalsOperation::QMSyncPullJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context,
    QMWebSession webSession, std::shared_ptr<QMSyncJournalCrypting> cryptoService)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_webSession(std::move(webSession))
    , m_cryptoService(std::move(cryptoService))
    , m_now([] { return QMClock::currentDateUtc(); })
{
}

JournalSyncResult QMSyncPullJournalsOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

// Locks because the result is written while the pull runs and may be read from any thread.
void QMSyncPullJournalsOperation::setResult(JournalSyncResult result)
{
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
}

void QMSyncPullJournalsOperation::main()
{
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();

    qsizetype unmatched = 0;
    std::optional<QString> cursor;
    context().performAndWait([&] {
        for (QMJournal* journal : QMJournal::allJournalsThatShouldSyncInContext(context())) {
            // A single unchecked journal stops the pull. It may be the partner of a server journal
            // that no local one names yet, and applyJournals would create that server journal a
            // second time beside it.
            if (!journal->hasCheckedForRemoteJournalValue())
                ++unmatched;
        }
        if (QMSyncCursor* stored = QMSyncCursor::cursor(kJournalSyncCursorName, context());
            stored && !stored->cursor().isNull())
            cursor = stored->cursor();
    });
    if (unmatched > 0) {
        QMSyncEngineLogInfo("JOURNAL PULL - There are unmatched local journals; skipping journal pull until we've "
                            "matched them.");
        // Waiting for the match is not a failure, so the result is the empty one.
        setResult(JournalSyncResult());
        markFinished();
        return;
    }

    QMSyncEngineLogInfo("JOURNAL PULL - Fetching list of all journals after cursor %@", orNull(cursor));
    // The reply arrives later. markFinished() follows handleList here, so each of its early
    // returns still ends the operation, and the result is set before anyone is told that it is
    // final.
    QMWebClient::clientForWebSession(m_webSession)
        ->listJournals(cursor, [this](std::optional<QList<QMWebJournal>> journals, std::optional<QMError> error) {
            handleList(std::move(journals), std::move(error));
            markFinished();
        });
}

void QMSyncPullJournalsOperation::handleList(std::optional<QList<QMWebJournal>> journals, std::optional<QMError> error)
{
    // Checked before cancellation, so a failed fetch is reported even if the operation was
    // cancelled in the meantime.
    if (error) {
        QMSyncEngineLogWarn("Error fetching journals: %@", *error);
        setResult(JournalSyncResult::failed({ *error }));
        return;
    }
    // Leaves the initial result, the stored cursor and the journals as they were.
    if (isCancelled())
        return;
    if (!journals) {
        QMSyncEngineLogError("We fetched journals, but got back nil. And no error. Huh?");
        return;
    }
    QList<QMWebJournal> kept;
    for (const QMWebJournal& journal : *journals) {
        // A record without a state equals none of the three and is dropped with the warning. The
        // cursor is later taken from the last record that was kept.
        const std::optional<QString>& state = journal.state;
        if (state == QStringLiteral("active") || state == QStringLiteral("deleted")
            || state == QStringLiteral("merged"))
            kept.append(journal);
        else
            QMSyncEngineLogWarn("Found journal %@ in unexpected state '%@'.", orNull(journal.journalID), orNull(state));
    }
    context().performAndWait([&] { applyList(kept); });
}

// Runs on the context's queue. The order is fixed: apply the records, save the journals, and only
// then move the cursor.
void QMSyncPullJournalsOperation::applyList(const QList<QMWebJournal>& journals)
{
    QMResult<bool> applied = applyJournals(journals);
    // Returns before either save and before the cursor moves; a single failed record is enough for
    // that.
    if (!applied) {
        setResult(JournalSyncResult::failed({ applied.error() }));
        return;
    }
    setResult(*applied ? JournalSyncResult::updatedLocalJournals() : JournalSyncResult());
    // Saved ahead of the cursor. If the run stops in between, the old cursor fetches the same list
    // again, and journals already created are then handled as known ones.
    if (*applied)
        saveIfPossible(context());
    // An empty list, or a last record without a cursor, keeps the stored position.
    if (journals.isEmpty() || !journals.last().cursor)
        return;
    const QString newCursor = *journals.last().cursor;
    QMSyncCursor* stored = QMSyncCursor::cursor(kJournalSyncCursorName, context());
    if (!stored) {
        stored = QMSyncCursor::insertInManagedObjectContext(&context());
        stored->setName(kJournalSyncCursorName);
    }
    // An unchanged cursor is not written, which spares a save when nothing moved.
    if (!stored->cursor().isNull() && stored->cursor() == newCursor)
        return;
    stored->setCursor(newCursor);
    saveIfPossible(context());
}

QMResult<bool> QMSyncPullJournalsOperation::applyJournals(const QList<QMWebJournal>& journals)
{
    // Both ID sets are gathered once, before the loop, and show the store as it was before this
    // list was applied.
    QSet<QString> localIDs;
    for (QMJournal* journal : QMJournal::allJournalsThatShouldSyncInContext(context())) {
        if (!journal->syncJournalID().isEmpty())
            localIDs.insert(journal->syncJournalID());
    }
    // IDs of journals deleted on this device. An active server record with such an ID is not
    // created again.
    QSet<QString> tombstonedIDs;
    for (QMJournalTombstone* tombstone :
        QMJournalTombstone::tombstonesInContext(context()).value_or(QList<QMJournalTombstone*>())) {
        if (!tombstone->syncJournalID().isEmpty())
            tombstonedIDs.insert(tombstone->syncJournalID());
    }

    bool changed = false;
    bool created = false;
    std::optional<QMError> lastError;
    QList<QMWebJournal> newJournals;
    for (const QMWebJournal& record : journals) {
        // A missing ID becomes an empty string, which is never `known` and never created;
        // updateJournal then returns without doing anything.
        const QString id = record.journalID.value_or(QString());
        const bool known = !id.isEmpty() && localIDs.contains(id);
        StepOutcome outcome;
        // Say A1 is local and B2 has a tombstone. An active A1 is updated, an active C3 is
        // created, and B2 goes to updateJournal, which does nothing if no local journal has that
        // ID. A deleted record that is not known here takes that last route too.
        if (record.isDeleted() && known) {
            outcome = deleteJournal(record);
        } else if (record.state == QStringLiteral("active") && !id.isEmpty() && !known && !tombstonedIDs.contains(id)) {
            // The handler receives the records as the server sent them, not the decrypted copies.
            newJournals.append(record);
            outcome = createJournal(record);
            created = created || outcome.changed;
        } else {
            outcome = updateJournal(record);
        }
        changed = changed || outcome.changed;
        // A failure does not end the loop: the remaining records are still applied in the context,
        // and the last error is the one returned.
        if (outcome.error)
            lastError = outcome.error;
    }
    if (created && m_newJournalHandler) {
        // The block holds its own copies of the handler and the list, so it does not depend on
        // this operation still existing when the main queue gets to it.
        platform::DispatchQueue::main().async(
            [handler = m_newJournalHandler, newJournals] { handler->handleNewRemoteJournals(newJournals); });
    }
    if (lastError)
        return *lastError;
    return changed;
}

// Requires a journalID, which applyJournals has checked. A missing key still yields a journal, as
// a placeholder; any other decryption failure creates nothing.
QMSyncPullJournalsOperation::StepOutcome QMSyncPullJournalsOperation::createJournal(const QMWebJournal& record)
{
    // Starts as the record itself, so with a missing key the unencrypted attributes below are
    // still taken over.
    QMWebJournal decrypted = record;
    bool placeholder = false;
    if (QMResult<QMWebJournal> opened = m_cryptoService->decryptedJournal(record); opened) {
        decrypted = *opened;
    } else if (QMSyncErrorIs(opened.error(), QMSyncError::encryptionKeyNotFound)) {
        placeholder = true;
    } else {
        return { false, opened.error() };
    }

    QMJournal* journal = QMJournal::journalWithName(decrypted.nameText(), context());
    // This ID makes the next pull treat the journal as known and update it instead of creating
    // another.
    journal->setSyncJournalID(*record.journalID);
    journal->setJournalDescription(decrypted.journalDescription().value_or(QString()));
    // The server says what to hide and the local journal what to include, hence the negation:
    // hideStreaks true becomes included false.
    journal->setShouldBeIncludedInOnThisDayValue(!decrypted.hideOnThisDay);
    journal->setShouldBeIncludedInTodayViewValue(!decrypted.hideTodayView);
    journal->setShouldBeIncludedInStreaksValue(!decrypted.hideStreaks);
    journal->setConcealValue(decrypted.conceal);
    journal->setConnectedServices(decrypted.connectedServices
            ? QStringList(decrypted.connectedServices->cbegin(), decrypted.connectedServices->cend())
            : QStringList());
    journal->setTemplateID(decrypted.templateID.value_or(QString()));
    journal->setSortMode(decrypted.sortMode.value_or(QString()));
    journal->setSharePermissions(decrypted.sharePermissions.value_or(QString()));
    journal->setOwnerID(decrypted.ownerID.value_or(QString()));
    journal->setJournalType(decrypted.isShared ? QMJournalType::shared : QMJournalType::personal);
    journal->setReadOnlyValue(decrypted.isReadOnly);
    if (decrypted.sharingInfo) {
        QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(&context());
        journal->setSharedJournalInfo(info);
        info->update(*decrypted.sharingInfo, m_now());
    }
    if (const std::optional<QColor> color = decrypted.color())
        journal->setColor(*color);
    // Must come before importKeys, which would otherwise take a record without vault keys for an
    // unencrypted journal and switch wantsEncryption off again. The name set here replaces the
    // unreadable one: for ID 42 it reads "Encrypted Journal 42".
    if (placeholder) {
        journal->setPlaceholderForEncryptedJournalValue(true);
        journal->setWantsEncryptionValue(true);
        journal->setName(QStringLiteral("Encrypted Journal ") + *record.journalID);
    }

    // A missing key is expected for a placeholder and does not undo the creation. Any other error
    // makes the whole pull fail, so applyList does not save the new journal.
    if (QMResult<bool> imported = importKeys(decrypted, *journal);
        !imported && !QMSyncErrorIs(imported.error(), QMSyncError::encryptionKeyNotFound))
        return { false, imported.error() };
    if (QMUser* user = QMUser::currentUserInContext(context()))
        user->applyJournalOrder();
    QMRemoteJournal* remote = QMRemoteJournal::journalWithID(*record.journalID, context(), true);
    // A placeholder does not pass its unread record on as the known server version.
    if (remote && !placeholder)
        remote->updateWithWebJournal(decrypted);
    QMSyncEngineLogInfo("JOURNAL PULL - Creating local journal '%@' for remote journal ID %@", journal->hashedName(),
        *record.journalID);
    return { true, std::nullopt };
}

// The ID can be dereferenced because applyJournals calls this only for records whose ID is among
// the local ones.
QMSyncPullJournalsOperation::StepOutcome QMSyncPullJournalsOperation::deleteJournal(const QMWebJournal& record)
{
    QMJournal* journal = QMJournal::journalWithSyncJournalID(*record.journalID, &context());
    if (!journal)
        return {};
    QMSyncEngineLogInfo("JOURNAL PULL - Deleting local journal '%@' with ID '%@' because it was deleted remotely",
        journal->hashedName(), journal->syncJournalID());
    context().deleteObject(journal);
    // The stored server version goes too, so no old hash is left for this ID.
    if (QMRemoteJournal* remote = QMRemoteJournal::journalWithID(*record.journalID, context(), false))
        context().deleteObject(remote);
    return { true, std::nullopt };
}

// Also receives records that fit neither creation nor deletion, so a missing name, ID or local
// journal is a normal case and ends without change or error.
QMSyncPullJournalsOperation::StepOutcome QMSyncPullJournalsOperation::updateJournal(const QMWebJournal& record)
{
    if (!record.name || !record.journalID)
        return {};
    QMJournal* journal = QMJournal::journalWithSyncJournalID(*record.journalID, &context());
    if (!journal)
        return {};
    QMResult<QMWebJournal> opened = m_cryptoService->decryptedJournal(record);
    if (!opened) {
        // Not reported as an error, because an error would keep the cursor in place and hold up
        // the other journals with it.
        if (QMSyncErrorIs(opened.error(), QMSyncError::decryptionFailed)) {
            QMSyncEngineLogWarn("Unable to decrypt journal %@ even though we had all the right keys. We'll continue "
                                "on with sync and push up a fixed version later.",
                orNull(record.journalID, "-"));
            // Remembered, so the same server version is not tried again.
            if (QMRemoteJournal* remote = QMRemoteJournal::journalWithID(*record.journalID, context(), true))
                remote->setLastKnownHash(record.journalHash.value_or(QString()));
            return {};
        }
        // A hidden journal may lack its key without disturbing the pull; for a visible one the
        // missing key is returned as an error.
        if (QMSyncErrorIs(opened.error(), QMSyncError::encryptionKeyNotFound) && journal->hiddenValue())
            return {};
        return { false, opened.error() };
    }
    const QMWebJournal& decrypted = *opened;
    QMRemoteJournal* remote = QMRemoteJournal::journalWithID(*record.journalID, context(), true);
    // Done before the hashes are compared, so new keys are taken over even when the server's hash
    // has not moved.
    QMResult<bool> keyChanged = importKeys(decrypted, *journal);
    if (!keyChanged)
        return { false, keyChanged.error() };
    if (*keyChanged)
        QMSyncEngineLogInfo("Imported new journal key for journal %@", *record.journalID);

    const QString knownHash = remote ? remote->lastKnownHash() : QString();
    // With no known hash, only a record that has none either counts as the same. Known "a1"
    // against "a1" is the same; "a1" against "b2", "a1" against none, and none against "b2" all
    // lead to an update.
    const bool sameHash = knownHash.isEmpty() ? !decrypted.journalHash || decrypted.journalHash->isEmpty()
                                              : decrypted.journalHash == knownHash;
    if (sameHash && !journal->placeholderForEncryptedJournalValue())
        return { *keyChanged, std::nullopt };

    QMSyncEngineLogInfo("JOURNAL PULL - Updating properties of local journal %@", journal->syncJournalID());
    decrypted.applyAttributes(*journal);
    // Updates existing sharing info only; a journal that has none does not get it here.
    if (decrypted.sharingInfo && journal->sharedJournalInfo())
        journal->sharedJournalInfo()->update(*decrypted.sharingInfo, m_now());
    // Cleared only now that the record has been decrypted and its attributes applied; importKeys
    // above still saw the flag set.
    if (journal->placeholderForEncryptedJournalValue())
        journal->setPlaceholderForEncryptedJournalValue(false);
    if (m_transferConfirmer)
        m_transferConfirmer->offerIfPending(*journal, decrypted);
    if (remote)
        remote->updateWithWebJournal(decrypted);
    return { true, std::nullopt };
}

// Returns true when the fingerprint, the vault key or the encryption wish was replaced from the
// record's keys; updateJournal passes this on as a change, so that it gets saved.
QMResult<bool> QMSyncPullJournalsOperation::importKeys(const QMWebJournal& record, QMJournal& journal)
{
    if (!hasVaultKeys(record)) {
        // A record this device cannot open is encrypted, whatever it lists.
        if (journal.placeholderForEncryptedJournalValue())
            return false;
        // A readable record without vault keys means the journal is not encrypted, so a leftover
        // fingerprint and the encryption wish are removed.
        if (!journal.activeKeyFingerprint().isEmpty())
            journal.setActiveKeyFingerprint(QString());
        if (journal.wantsEncryptionValue())
            journal.setWantsEncryptionValue(false);
        return false;
    }
    // A failure here leaves the journal's own key fields untouched.
    if (QMStatus imported = m_cryptoService->importKeysFromJournal(record); !imported)
        return imported.error();
    bool changed = false;
    const QString fingerprint = fingerprintText(record);
    // Two missing fingerprints count as equal, so a journal without an active key reports no
    // change.
    if (journal.activeKeyFingerprint() != fingerprint
        && !(journal.activeKeyFingerprint().isEmpty() && fingerprint.isEmpty())) {
        QMSyncEngineLogInfo("Journal (%@) has a new active key", orNull(record.journalID));
        journal.setActiveKeyFingerprint(fingerprint);
        changed = true;
    }
    // If this fails, a fingerprint set above stays on the journal. createJournal accepts that when
    // the reason is a missing key.
    QMResult<QByteArray> vaultKey = m_cryptoService->extractVaultKeyFromJournal(record);
    if (!vaultKey)
        return vaultKey.error();
    // The null check is separate because Qt compares a null and an empty byte array as equal; a
    // journal that has no vault key yet must always take the first one.
    if (journal.vaultKey().isNull() || journal.vaultKey() != *vaultKey) {
        QMSyncEngineLogInfo("Journal (%@) received a new vault key", orNull(record.journalID));
        journal.setVaultKey(*vaultKey);
        changed = true;
    }
    // Follows the active key, not the vault: a record with vault keys but no active fingerprint
    // turns the wish off.
    const bool wantsEncryption = !fingerprint.isEmpty();
    if (journal.wantsEncryptionValue() != wantsEncryption) {
        journal.setWantsEncryptionValue(wantsEncryption);
        changed = true;
    }
    return changed;
}
