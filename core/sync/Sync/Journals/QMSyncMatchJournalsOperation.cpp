// Matching never-synced local journals to server journals by entries, name or emptiness, and
// marking the rest checked.
#include "core/sync/Sync/Journals/QMSyncMatchJournalsOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QSet>

#include <algorithm>

namespace {

// Used only in log lines, so a server journal's name shows up there as an MD5 digest and not as
// readable text.
QString hashedName(const QMWebJournal& journal)
{
    return qm_MD5(journal.nameText().toUtf8());
}

QString idText(const std::optional<QString>& journalID, const char* absent)
{
    return journalID.value_or(QString::fromLatin1(absent));
}

using Candidate = QMSyncMatchJournalsOperation::Candidate;

// The server journals of the records that can be adopted: decrypted, or as
// they came when the key is missing (`someUndecryptable` then); a journal
// whose name cannot be decrypted is left out. Any other failure ends the
// match.
QMResult<std::vector<Candidate>> decryptedCandidates(
    QMSyncJournalCrypting& cryptoService, const QList<QMWebJournalMatch>& records, bool& someUndecryptable)
{
    std::vector<Candidate> candidates;
    for (const QMWebJournalMatch& record : records) {
        // The skip also lets the later steps dereference journalID without a check;
        // unclaimedCandidates, adoptedCandidate and resolve all do so.
        if (!record.journal.journalID)
            continue; // a server journal without identity cannot be adopted
        QMResult<QMWebJournal> decrypted = cryptoService.decryptedJournal(record.journal);
        if (decrypted) {
            candidates.push_back({ *decrypted, record.matches, record.total });
        } else if (QMSyncErrorIs(decrypted.error(), QMSyncError::encryptionKeyNotFound)) {
            // The counts need no key, so a journal that cannot be read can still be matched by
            // entries or by emptiness. Its name stays as received, and that is the text the name
            // comparison sees.
            candidates.push_back({ record.journal, record.matches, record.total });
            // resolve reads this flag only when no partner was found; a match made without the key
            // counts as a full success.
            someUndecryptable = true;
        } else if (QMSyncErrorIs(decrypted.error(), QMSyncError::decryptionFailed)) {
            QMSyncEngineLogWarn("JOURNAL MATCH - Unable to decrypt match record for %@. This is likely due to a bug "
                                "in the encryption of the name; we're not going to report it as an error here.",
                idText(record.journal.journalID, "-"));
        } else {
            QMSyncEngineLogWarn("Unable to decrypt journal %@ in match record. Failing journal match.",
                idText(record.journal.journalID, "(null)"));
            // Gives up the candidates gathered so far for this one local journal. applyMatches
            // keeps the error and goes on with the next journal.
            return decrypted.error();
        }
    }
    return candidates;
}

// The server journals local journals or tombstones already name, and how
// many local journals sync.
struct ClaimedJournals {
    QSet<QString> ids;
    int syncingJournals = 0;
};

// Read afresh for each journal that resolve handles, so a server journal adopted a moment ago in
// the same run already counts as claimed.
ClaimedJournals claimedJournals(platform::ManagedObjectContext& context)
{
    ClaimedJournals claimed;
    for (QMJournal* other : QMJournal::allJournalsInContext(context)) {
        // A local-only journal is left out of both results: its ID claims nothing and it does not
        // add to the count.
        if (other->localOnlyValue())
            continue;
        // Counted before the ID is looked at, so linked journals count too. With one linked and
        // one new journal the count is 2, and the shortcut for a single empty journal does not
        // apply.
        ++claimed.syncingJournals;
        if (!other->syncJournalID().isEmpty())
            claimed.ids.insert(other->syncJournalID());
    }
    // Tombstones claim their IDs as well, otherwise a journal deleted here could come back by
    // being adopted by another one. A failed fetch is treated as no tombstones.
    for (QMJournalTombstone* tombstone :
        QMJournalTombstone::tombstonesInContext(context).value_or(QList<QMJournalTombstone*>())) {
        if (!tombstone->syncJournalID().isEmpty())
            claimed.ids.insert(tombstone->syncJournalID());
    }
    return claimed;
}

// The candidates no journal claims and that are not shared, those matching
// the most entries first.
std::vector<Candidate> unclaimedCandidates(const std::vector<Candidate>& candidates, const QSet<QString>& taken)
{
    std::vector<Candidate> kept;
    for (const Candidate& candidate : candidates) {
        if (!taken.contains(*candidate.journal.journalID) && !candidate.journal.isShared)
            kept.push_back(candidate);
    }
    // The sort is stable, so equal counts keep the server's order: matches of 3, 9 and 9 become 9,
    // 9, 3 with the earlier 9 in front. adoptedCandidate relies on the front element having the
    // highest count.
    std::stable_sort(
        kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.matches > b.matches; });
    return kept;
}

// The server journal the local one adopts: the first candidate when it is
// the only syncing journal and empty; else the one matching most entries;
// else one of the same name; else, for an empty local journal, an empty
// one. None when none fits.
const Candidate* adoptedCandidate(QMJournal& journal, const std::vector<Candidate>& kept, int syncingJournals)
{
    const quint64 entryCount = journal.entryCount();
    const Candidate* adopted = nullptr;
    // Here the candidate may hold entries and need not match in any way. One empty local journal
    // facing a server journal with 0 matches and 500 entries in total adopts it. When several are
    // left, the highest match count wins, then the server's order.
    if (syncingJournals == 1 && entryCount == 0 && !kept.empty()) {
        adopted = &kept.front();
        QMSyncEngineLogInfo("JOURNAL MATCH - Matched single local empty journal with remote journal %@ (ID %@)",
            hashedName(adopted->journal), *adopted->journal.journalID);
    } else if (!kept.empty() && kept.front().matches > 0) {
        adopted = &kept.front();
        QMSyncEngineLogInfo(
            "JOURNAL MATCH - Local journal '%@' matched by %lld entryIDs with remote journal '%@' (ID %@)",
            journal.hashedName(), static_cast<long long>(adopted->matches), hashedName(adopted->journal),
            *adopted->journal.journalID);
    } else if (const QString localName = journal.name(); !localName.isNull()) {
        for (const Candidate& candidate : kept) {
            if (candidate.journal.nameText().toLower() == localName.toLower()) {
                adopted = &candidate;
                QMSyncEngineLogInfo("JOURNAL MATCH - Local journal '%@' matched by name with remote journal %@",
                    journal.hashedName(), *candidate.journal.journalID);
                break;
            }
        }
    }
    // Also runs after a name search without a hit. Both sides must be empty here; an empty local
    // journal is not joined to a filled one of another name unless it is the only syncing journal.
    if (!adopted && entryCount == 0) {
        for (const Candidate& candidate : kept) {
            if (candidate.total == 0) {
                adopted = &candidate;
                QMSyncEngineLogInfo(
                    "JOURNAL MATCH - Empty local journal '%@' matched to empty remote journal %@ (ID %@)",
                    journal.hashedName(), hashedName(candidate.journal), *candidate.journal.journalID);
                break;
            }
        }
    }
    return adopted;
}

} // namespace

QMSyncMatchJournalsOperation::QMSyncMatchJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context,
    std::shared_ptr<QMSyncJournalCrypting> cryptoService, QMWebSession webSession)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_cryptoService(std::move(cryptoService))
    , m_webSession(std::move(webSession))
{
}

std::optional<QMError> QMSyncMatchJournalsOperation::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

// A later failure replaces an earlier one. Must not be called while m_mutex is held, since a
// std::mutex cannot be locked twice by the same thread.
void QMSyncMatchJournalsOperation::setError(const QMError& error)
{
    std::lock_guard lock(m_mutex);
    m_error = error;
}

// Works in three stages: collect the unlinked journals on the context's queue, send one request
// for each, and apply the replies together once the last has arrived. Applying them together is
// what allows the larger journals to choose first.
void QMSyncMatchJournalsOperation::main()
{
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();

    // Ties the entry IDs to send to a slot in m_requests. An index is kept because push_back may
    // move the elements and leave a pointer dangling.
    struct Outgoing {
        size_t index;
        QStringList entryIDs;
    };
    std::vector<Outgoing> outgoing;
    bool importing = false;
    // performAndWait blocks until the block has run, so the locals captured by reference are
    // filled in when the code below reads them.
    context().performAndWait([&] {
        const QList<QMJournal*> journals = QMJournal::allJournalsThatShouldSyncInContext(context());
        // One importing journal holds back the whole run. The check comes before the loop, so no
        // journal has been marked checked when the run is skipped.
        importing = std::any_of(journals.cbegin(), journals.cend(), [](QMJournal* j) { return j->importingValue(); });
        if (importing)
            return;
        const auto unlinked = std::count_if(
            journals.cbegin(), journals.cend(), [](QMJournal* j) { return j->syncJournalID().isEmpty(); });
        if (unlinked > 0)
            QMSyncEngineLogInfo("JOURNAL MATCH - Requesting matches for %ld journals", long(unlinked));

        std::lock_guard lock(m_mutex);
        for (QMJournal* journal : journals) {
            // Linked and shared journals need no partner. They are marked checked all the same,
            // because the pull does not start while a syncing journal is unchecked.
            if (!journal->syncJournalID().isEmpty() || journal->isShared()) {
                if (!journal->hasCheckedForRemoteJournalValue())
                    journal->setHasCheckedForRemoteJournalValue(true);
                continue;
            }
            QStringList entryIDs;
            // Entries without a UUID are neither sent nor counted, so entryCount in the request is
            // the number of IDs sent and can be lower than the journal's own entry count.
            for (QMEntry* entry : journal->entries()) {
                if (const QString uuid = entry->uuid(); !uuid.isEmpty())
                    entryIDs.append(uuid);
            }
            // `records` stays nullopt until a reply has been parsed, which keeps "no answer" apart
            // from "answered with an empty list".
            m_requests.push_back({ journal->objectID(), int(entryIDs.size()), std::nullopt });
            outgoing.push_back({ m_requests.size() - 1, entryIDs });
        }
    });
    if (importing) {
        QMSyncEngineLogInfo("Skipping journal match because a journal is being imported");
        setError(QMSyncErrorMake(QMSyncError::journalImportInProgress));
        markFinished();
        return;
    }

    platform::DispatchGroup group;
    if (!outgoing.empty()) {
        std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(m_webSession);
        for (Outgoing& request : outgoing) {
            const QMURLRequest urlRequest = client->matchJournals(request.entryIDs);
            // Entered before the task starts; a fast reply could otherwise call leave() first and
            // unbalance the group.
            group.enter();
            client->network()->dataTask(
                urlRequest, [this, index = request.index, urlRequest, group](QMDataTaskResult result) {
                    handleReply(index, urlRequest, result);
                    group.leave();
                });
        }
    }
    // With no requests the group is already empty and the block runs right away, so the marks set
    // on linked and shared journals still get saved. markFinished() comes last because error()
    // must be final by then.
    group.notify(platform::DispatchQueue::global(), [this] {
        applyMatches();
        markFinished();
    });
}

// Each early return leaves the request without records. applyMatches then skips that journal, and
// it stays unchecked for a later run.
void QMSyncMatchJournalsOperation::handleReply(
    size_t index, const QMURLRequest& request, const QMDataTaskResult& result)
{
    if (isCancelled()) {
        // The reply of a cancelled run is not applied.
        setError(QMError::withDescription(
            QMSyncErrorDomain, QMSyncError::undefinedClientError, QStringLiteral("The journal match was cancelled.")));
        return;
    }
    if (result.error) {
        setError(*result.error);
        QMSyncEngineLogWarn("Error requesting journal match: %@", *result.error);
        return;
    }
    if (!result.response || !result.response->isHTTP) {
        setError(QMSyncErrorMake(QMSyncError::undefinedClientError));
        QMSyncEngineLogWarn("Match journals received a non-HTTP response. What? %@",
            result.response ? result.response->url.toString() : QStringLiteral("(nil)"));
        return;
    }
    QMResult<QList<QMWebJournalMatch>> records
        = QMResponseChecks::standard<QList<QMWebJournalMatch>>(request, result, QMJSONDecoder::basaltRecordDecoder());
    if (!records) {
        setError(records.error());
        QMSyncEngineLogWarn("JOURNAL MATCH - Error parsing journal match response: %@", records.error());
        return;
    }
    // Locked only now, because the failure paths above go through setError, which takes the same
    // mutex.
    std::lock_guard lock(m_mutex);
    // An empty list is a valid answer too: resolve finds no candidate and marks the journal
    // checked.
    m_requests[index].records = std::move(*records);
}

void QMSyncMatchJournalsOperation::applyMatches()
{
    std::vector<Request> answered;
    {
        // The answers are copied out and the lock is released before resolving, since a failure
        // there calls setError.
        std::lock_guard lock(m_mutex);
        for (const Request& request : m_requests) {
            if (request.records)
                answered.push_back(request);
        }
    }
    // The journal with more entries is served first.
    std::stable_sort(answered.begin(), answered.end(),
        [](const Request& a, const Request& b) { return a.entryCount > b.entryCount; });

    context().performAndWait([&] {
        for (const Request& request : answered) {
            if (std::optional<QMError> failure = resolve(request.journalID, *request.records))
                setError(*failure);
        }
    });
    // Saves even if some journals failed, so the links made for the others are kept.
    context().performAndWait([&] {
        if (!context().hasChanges())
            return;
        if (QMStatus saved = context().save(); !saved) {
            setError(saved.error());
            QMSyncEngineLogWarn("Unable to save journal matching changes: %@", saved.error());
        }
    });
}

// Must run on the context's queue, as it does from applyMatches. Returns nullopt both when a
// partner was adopted and when the journal was checked without finding one.
std::optional<QMError> QMSyncMatchJournalsOperation::resolve(
    const platform::ManagedObjectID& journalID, const QList<QMWebJournalMatch>& records)
{
    QMResult<platform::ManagedObject*> object = context().existingObjectWithID(journalID);
    auto* journal = object ? dynamic_cast<QMJournal*>(*object) : nullptr;
    // The journal may have been deleted or shared while the request was under way; that is no
    // failure, and there is nothing left to match.
    if (!journal || journal->isShared())
        return std::nullopt;

    bool someUndecryptable = false;
    const QMResult<std::vector<Candidate>> candidates
        = decryptedCandidates(*m_cryptoService, records, someUndecryptable);
    if (!candidates)
        return candidates.error();
    const ClaimedJournals claimed = claimedJournals(context());
    const std::vector<Candidate> kept = unclaimedCandidates(*candidates, claimed.ids);
    const Candidate* adopted = adoptedCandidate(*journal, kept, claimed.syncingJournals);

    if (adopted) {
        journal->setSyncJournalID(*adopted->journal.journalID);
        // Takes over the server's setting: the journal wants encryption exactly when the adopted
        // record carries encryption info.
        journal->setWantsEncryptionValue(adopted->journal.encryptionInfo.has_value());
        journal->setHasCheckedForRemoteJournalValue(true);
    } else {
        QMSyncEngineLogInfo("JOURNAL MATCH - No remote matches found for local journal '%@'", journal->hashedName());
        if (someUndecryptable) {
            // Left unchecked, so a later run with the key tries again.
            QMSyncEngineLogError("Missing user encryption key during journal matching operation.");
            return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
        }
        // Every record could be read or was left out for its name alone, so the search is complete
        // and the journal need not be matched again.
        journal->setHasCheckedForRemoteJournalValue(true);
    }
    if (QMUser* user = QMUser::currentUserInContext(context()))
        user->applyJournalOrder();
    context().refreshObject(journal, true);
    return std::nullopt;
}
