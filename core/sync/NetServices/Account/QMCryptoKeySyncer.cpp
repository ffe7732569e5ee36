// Keeping the server's "cryptoKeys" record and the local key store in step, and the last key import
// date.
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMResponseChecks.h"

#include "platform/dispatch/DispatchGroup.h"

#include <QSet>

namespace {

// One mutex serves the whole process because the date it guards is process-wide too. Both are
// function-local statics, built on first use, and C++ guarantees that threads racing on that first
// call build them once. keyImportDate hands out a bare reference, so its callers hold this lock
// while they read or write through it.
std::mutex& keyImportDateMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<QDateTime>& keyImportDate()
{
    static std::optional<QDateTime> date;
    return date;
}

using Status = QMNetServicesStatusValue;

platform::DispatchQueue utilityQueue()
{
    return platform::DispatchQueue::global(platform::QualityOfService::Utility);
}

} // namespace

void QMWebClientFetchNamedKeyRecord(
    QMWebClient& client, const QString& name, std::function<void(QMResult<QMCryptoKeyRecord>)> completion)
{
    client.executeParsing<QMCryptoKeyRecord>(
        client.buildRequest(HTTPMethod::Get, QStringLiteral("/api/v4/sync/named/") + QMPathSegment(name)),
        QMJuniperResponseParser<QMCryptoKeyRecord> {}, std::move(completion));
}

// A transfer is a chain of callbacks, each holding this object by shared pointer. Its destructor
// is the single place where a transfer ends, so an early return, an error or an answered push all
// end it without extra code. A step that runs later must capture the shared pointer, or the next
// transfer could begin while this one is still working.
class QMCryptoKeySyncer::Transfer {
public:
    Transfer(std::shared_ptr<QMCryptoKeySyncer> syncer, QDateTime startDate)
        : startDate(std::move(startDate))
        , m_syncer(std::move(syncer))
    {
    }
    // The body runs before the members are destroyed, so m_syncer still keeps the syncer alive
    // while transferEnded uses it, even when this was the last reference.
    ~Transfer() { m_syncer->transferEnded(); }
    // A copy would report the end of the same transfer twice.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    QMCryptoKeySyncer& syncer() const { return *m_syncer; }

    // Becomes the edit date of a pushed record, so the date reflects when the transfer began and
    // not how long the fetch or a key generation took.
    const QDateTime startDate;

private:
    std::shared_ptr<QMCryptoKeySyncer> m_syncer;
};

// The constructor has to be public for make_shared, but Passkey is private, so create is the way
// in. The throttle and the observer are left to create because their callbacks need a weak
// pointer, which exists only once a shared pointer owns the object. The coordinator is kept by
// reference and must outlive the syncer.
QMCryptoKeySyncer::QMCryptoKeySyncer(Passkey, QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMNetServicesStatus> status,
    ClientFactory makeClient)
    : m_clientURL(std::move(clientURL))
    , m_coordinator(coordinator)
    , m_cryptoService(std::move(cryptoService))
    , m_status(std::move(status))
    , m_makeClient(std::move(makeClient))
{
    if (!m_makeClient) {
        // A client of its own, trusting the same authorities as the
        // session's shared client: otherwise a server the session was told
        // to trust would refuse every key transfer before it is sent.
        m_makeClient = [](const QMWebSession& session) {
            auto client = std::make_shared<QMWebClient>(session);
            client->addCertificateAuthorities(QMWebClient::clientForWebSession(session)->certificateAuthorities());
            return client;
        };
    }
}

QMCryptoKeySyncer::~QMCryptoKeySyncer()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_pollingObserver);
    // The throttle is null if construction was not completed by create.
    if (m_transferThrottle)
        m_transferThrottle->cancelScheduledWork();
}

std::shared_ptr<QMCryptoKeySyncer> QMCryptoKeySyncer::create(QUrl clientURL,
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncCryptoService> cryptoService,
    std::shared_ptr<QMNetServicesStatus> status, double throttleInterval, ClientFactory makeClient)
{
    auto syncer = std::make_shared<QMCryptoKeySyncer>(Passkey(), std::move(clientURL), coordinator,
        std::move(cryptoService), std::move(status), std::move(makeClient));
    // The syncer owns the throttle, so a strong pointer in the throttle's block would form a cycle
    // and the syncer would never be destroyed. The poll observer uses the same weak pointer, and
    // both callbacks do nothing once the syncer is gone.
    std::weak_ptr<QMCryptoKeySyncer> weak = syncer;
    syncer->m_transferThrottle = QMBlockThrottle::create(utilityQueue(), throttleInterval, [weak] {
        if (std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock())
            strong->performTransfer();
    });
    syncer->m_pollingObserver = platform::NotificationCenter::defaultCenter().addObserver(
        pollNowNotificationName(), nullptr, {}, [weak](const platform::Notification&) {
            std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock();
            if (!strong)
                return;
            // Only a failed transfer is retried on a poll.
            if (strong->m_status->juniperStatus(cryptoKeyStatusKind()).kind() == Status::Kind::error)
                strong->requestUpdatedKeys();
        });
    return syncer;
}

std::optional<QDateTime> QMCryptoKeySyncer::lastKeyImportDate()
{
    std::lock_guard lock(keyImportDateMutex());
    return keyImportDate();
}

void QMCryptoKeySyncer::setLastKeyImportDate(std::optional<QDateTime> date)
{
    std::lock_guard lock(keyImportDateMutex());
    keyImportDate() = std::move(date);
}

void QMCryptoKeySyncer::start(const QMWebSession& session, Completion completion)
{
    // The factory can be supplied by the caller, so it runs before the lock is taken; one that
    // called back into the syncer would otherwise block on the mutex.
    std::shared_ptr<QMWebClient> client = m_makeClient(session);
    {
        std::lock_guard lock(m_mutex);
        m_client = std::move(client);
    }
    // The client must be stored first, since performTransfer returns at once without one. If an
    // earlier transfer is still running, this only queues another. The completion below therefore
    // says nothing about how a transfer went.
    performTransfer();
    if (completion)
        completion();
}

void QMCryptoKeySyncer::stop(Completion completion)
{
    {
        std::lock_guard lock(m_mutex);
        // Callbacks already under way hold their own pointer to the client, so a pending reply
        // still arrives. Later steps notice the stop because client() now returns null.
        m_client.reset();
        // Clearing the request lets transferEnded take its finishing branch and run the waiting
        // stop completions, instead of beginning a queued transfer.
        m_transferRequested = false;
        // A transfer under way still uses the store and the key store: the
        // stop is complete only when it has let go of them.
        if (m_transferRunning) {
            if (completion)
                m_stopCompletions.push_back(std::move(completion));
            return;
        }
    }
    // Nothing was running, so the stop is complete here. The lock is already released, which lets
    // the completion call start or stop itself.
    if (completion)
        completion();
}

void QMCryptoKeySyncer::reset(Completion completion)
{
    stop(std::move(completion));
}

void QMCryptoKeySyncer::requestUpdatedKeys()
{
    if (m_transferThrottle)
        m_transferThrottle->scheduleWork();
}

bool QMCryptoKeySyncer::isTransferring() const
{
    std::lock_guard lock(m_mutex);
    // This flag alone also covers a waiting transfer: a request is recorded only while the flag is
    // set, and transferEnded leaves it set when it hands over.
    return m_transferRunning;
}

// Returns a counted copy taken under the lock, so the caller's client stays valid even if stop
// drops the member right afterwards.
std::shared_ptr<QMWebClient> QMCryptoKeySyncer::client() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

// Created on first use and then kept for the syncer's life, so the reference stays valid after the
// lock is released. The mutex is not recursive: callers must not hold it here.
QMManagedObjectContext& QMCryptoKeySyncer::syncContext()
{
    std::lock_guard lock(m_mutex);
    if (!m_syncContext) {
        m_syncContext
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        m_syncContext->setPersistentStoreCoordinator(&m_coordinator);
        // When a save conflicts with the store, the merge goes property by property and this
        // context's changed values win.
        m_syncContext->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        setMakesAutomatedChanges(*m_syncContext, true);
    }
    return *m_syncContext;
}

void QMCryptoKeySyncer::setStatus(const QMNetServicesStatusValue& status)
{
    m_status->setJuniperStatus(status, cryptoKeyStatusKind());
}

// Testing and setting the running flag under one lock is what keeps transfers from overlapping.
// Several requests made during one transfer collapse into a single flag: three calls while one
// runs lead to one further transfer, not three.
void QMCryptoKeySyncer::performTransfer()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_client)
            return;
        if (m_transferRunning) {
            m_transferRequested = true;
            return;
        }
        m_transferRunning = true;
    }
    // Called after the lock is released, because beginTransfer takes the same mutex through
    // client().
    beginTransfer();
}

void QMCryptoKeySyncer::beginTransfer()
{
    // Created before the client check on purpose: if stop came in between, the early return
    // destroys it, which clears the running flag and runs the waiting stop completions.
    auto transfer = std::make_shared<Transfer>(shared_from_this(), m_status->clock()->now());
    const std::shared_ptr<QMWebClient> webClient = client();
    if (!webClient)
        return;
    setStatus(Status::of(Status::Kind::checking));
    // The completion keeps the client alive until the reply is in.
    QMWebClientFetchNamedKeyRecord(*webClient, recordName(), [transfer, webClient](QMResult<QMCryptoKeyRecord> result) {
        transfer->syncer().handleKeyRecordFetch(result, transfer);
    });
}

void QMCryptoKeySyncer::transferEnded()
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_transferRequested) {
            m_transferRunning = false;
            // The list is moved out and the lock released before the completions run, since a
            // completion may call start or stop, which take the same mutex.
            std::vector<Completion> stopped = std::move(m_stopCompletions);
            m_stopCompletions.clear();
            lock.unlock();
            for (const Completion& completion : stopped)
                completion();
            return;
        }
        // Still running: the waiting transfer takes over.
        m_transferRequested = false;
    }
    // The running flag stays set across this hop, so a performTransfer arriving in between only
    // queues itself. The new transfer starts on the utility queue rather than inside the
    // destructor of the old one, and the captured pointer keeps the syncer alive until then.
    utilityQueue().async([self = shared_from_this()] { self->beginTransfer(); });
}

// Both branches leave an error status, and that is the state the poll-now observer looks for when
// it decides whether to try again.
void QMCryptoKeySyncer::reportTransferError(const QMError& error)
{
    if (QMSyncErrorIs(error, QMSyncError::encryptionKeyNotFound)) {
        QMSync2LogInfo("Missing user encryption key when attempting to upload content keys");
        setStatus(Status::error(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound)));
        return;
    }
    QMSync2LogWarn("Error when pushing encryption keys: %@", error.localizedDescription());
    setStatus(Status::error(error));
}

void QMCryptoKeySyncer::handleKeyRecordFetch(
    const QMResult<QMCryptoKeyRecord>& result, const std::shared_ptr<Transfer>& transfer)
{
    // Reads and clears the user's answer in one step, before the result is looked at. A fetch that
    // fails therefore uses the answer up as well, and a later record cannot be replaced on the
    // strength of an old one.
    const bool replaceAsked = m_replaceUnreadableRecord.exchange(false);
    // Written first so that paths ending without a push leave the status idle; failures below
    // overwrite it with an error.
    setStatus(Status::idle(m_status->clock()->now()));
    if (!result) {
        // A 404 is the normal state of a new account, so it leads to a first push. Any other
        // failure stops here, because pushing without knowing the server's record could create a
        // second one or overwrite keys.
        if (result.error().is(QMWebErrorDomain, QMHTTPStatusNotFound)) {
            // The account has no key record yet.
            if (QMStatus pushed = pushKeysIfNeeded(std::nullopt, transfer); !pushed)
                reportTransferError(pushed.error());
            return;
        }
        QMSync2LogWarn("Unable to fetch keys: %@", result.error().localizedDescription());
        setStatus(Status::error(result.error()));
        return;
    }
    const QMCryptoKeyRecord& record = *result;
    // A record without content ends the transfer: nothing is imported and nothing is pushed.
    if (!record.content)
        return;

    const QMResult<bool> imported = m_cryptoService->importContentKeyVault(*record.content);
    if (!imported) {
        // The master key decides the case. With it, the record itself cannot be opened here, and
        // it is kept or, if asked, replaced. Without it, the failure is only reported, even when a
        // replacement was asked for.
        if (QMSyncErrorIs(imported.error(), QMSyncError::decryptionFailed) && UserMasterKey::keyForCurrentUser()) {
            if (replaceAsked) {
                QMSync2LogWarn("Found a crypto key record that could not be decrypted, despite having the master key. "
                               "We're going to replace it with a valid record");
                // Only the content is dropped; the syncID stays. The empty content makes
                // pushKeysIfNeeded see a difference and makeJuniperUserKey look for this device's
                // own user key, while the syncID makes pushKeyRecord update the existing record
                // instead of creating one.
                QMCryptoKeyRecord emptied = record;
                emptied.content.reset();
                if (QMStatus pushed = pushKeysIfNeeded(emptied, transfer); !pushed)
                    reportTransferError(pushed.error());
                return;
            }
            // Replacing the record would destroy keys that other devices
            // may still open; the user decides what happens to it.
            QMSync2LogWarn("Found a crypto key record that could not be decrypted, despite having the master key. "
                           "The record is kept until the user decides");
            setStatus(Status::error(imported.error()));
            return;
        }
        reportTransferError(imported.error());
        return;
    }
    // Set whenever the vault imports without an error, whether or not it reports new keys.
    setLastKeyImportDate(m_status->clock()->now());
    // Must come before pushKeysIfNeeded, which compares the user's stored fingerprints with this
    // record. After the save those agree, so the decision rests on the key sets: if the server
    // lists key A and this device holds A and B, the push goes out because of B.
    saveKeyFingerprints(record);
    if (*imported)
        QMSync2LogInfo("Imported new keys from juniper");
    // A push is built from the keys held here, so it would drop every key
    // of the server's record that did not import on this device (a
    // signature or seal that does not hold here): other devices may still
    // need them. The record stays as it is until the user decides.
    const QStringList notImported = contentKeysNotHeld(*record.content);
    if (!notImported.isEmpty() && replaceAsked) {
        QMSync2LogWarn("Replacing the key record on the server with this device's keys as asked; its content keys "
                       "that could not be imported here are dropped (%@)",
            notImported.join(QStringLiteral(", ")));
    } else if (!notImported.isEmpty()) {
        QMSync2LogWarn("The key record on the server holds content keys that could not be imported here (%@). "
                       "The record is kept until the user decides",
            notImported.join(QStringLiteral(", ")));
        setStatus(Status::error(QMSyncErrorMake(QMSyncError::decryptionFailed)));
        return;
    }
    if (QMStatus pushed = pushKeysIfNeeded(record, transfer); !pushed)
        reportTransferError(pushed.error());
}

void QMCryptoKeySyncer::replaceUnreadableKeyRecordWithLocalKeys()
{
    // Set before the transfer starts, because the reply to its fetch may be handled on another
    // thread and must already find the answer.
    m_replaceUnreadableRecord.store(true);
    performTransfer();
}

bool QMCryptoKeySyncer::isKeptUnreadableRecordStatus(const QMNetServicesStatusValue& status)
{
    return status.kind() == Status::Kind::error && status.errorValue()
        && QMSyncErrorIs(*status.errorValue(), QMSyncError::decryptionFailed);
}

QStringList QMCryptoKeySyncer::contentKeysNotHeld(const QMWebContentKeyVault& content) const
{
    QSet<QString> held;
    for (const CryptoKeyID& keyID : m_cryptoService->keyStore()->listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::content)
            held.insert(keyID.keyFingerprint);
    }
    QStringList missing;
    for (const QMJuniperContentKey& key : content.contentKeys) {
        if (!held.contains(key.fingerprint.toLower()))
            missing.append(key.fingerprint);
    }
    return missing;
}

// An error is returned only for what stops the push before it begins. Success means that no push
// was needed or that one was started; what goes wrong later is put on the status board by
// pushKeyRecord or handleContentKeyPushResult.
QMStatus QMCryptoKeySyncer::pushKeysIfNeeded(
    const std::optional<QMCryptoKeyRecord>& existing, const std::shared_ptr<Transfer>& transfer)
{
    // Empty both when the account has no record and when the caller emptied an unreadable one.
    const std::optional<QMWebContentKeyVault> content = existing ? existing->content : std::nullopt;
    QSet<QString> localSet;
    for (const CryptoKeyID& keyID : m_cryptoService->keyStore()->listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::content)
            localSet.insert(keyID.keyFingerprint.toLower());
    }
    // The server's fingerprints as received.
    QSet<QString> remoteSet;
    if (content) {
        for (const QMJuniperContentKey& key : content->contentKeys)
            remoteSet.insert(key.fingerprint);
    }

    const std::shared_ptr<QMWebClient> webClient = client();
    if (!webClient)
        return QMSyncErrorMake(QMSyncError::notSignedIn);

    bool signedIn = false;
    bool needsPush = true;
    QMManagedObjectContext& context = syncContext();
    // The call blocks until the block has run, so capturing the locals by reference holds, and
    // they can be read right after it.
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (!user)
            return;
        signedIn = true;
        const QString localUserKey = user->userKeyFingerprint().toLower();
        const QString remoteUserKey = content ? content->userKey.fingerprint.toLower() : QString();
        const bool userKeysMatch = localUserKey == remoteUserKey;
        const QString localActive = user->activeContentKeyFingerprint().toLower();
        const QString remoteActive = content ? content->activeContentKeyFingerprint.toLower() : QString();
        // An empty local fingerprint never counts as a match. Without that test, a user with no
        // fingerprints and an account with no record would compare equal, empty against empty, and
        // the first push would not happen.
        const bool activeMatch = !localActive.isEmpty() && localActive == remoteActive;
        // No push takes agreement on the user key, the active key and the set of content keys, and
        // the active key must also be held here. One difference is enough to push.
        needsPush = !(userKeysMatch && activeMatch && localSet == remoteSet && localSet.contains(localActive));
    });
    if (!signedIn)
        return QMSyncErrorMake(QMSyncError::notSignedIn);
    if (!needsPush)
        return {};
    // The raw this stays valid because the captured transfer holds the syncer. It also keeps the
    // transfer running while a key is being generated.
    makeJuniperUserKey(content, [this, existing, webClient, transfer](QMResult<QMJuniperUserKey> userKey) {
        pushKeyRecord(userKey, existing, webClient, transfer);
    });
    return {};
}

// Errors found up front call the completion at once on the caller's thread; after that it runs on
// the utility queue. Callers must cope with both.
void QMCryptoKeySyncer::makeJuniperUserKey(
    const std::optional<QMWebContentKeyVault>& content, std::function<void(QMResult<QMJuniperUserKey>)> completion)
{
    QString userID;
    QString host;
    QMManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(context))
            userID = user->userID();
        if (QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(context))
            host = globals->serverURL().host();
    });
    if (userID.isEmpty() || host.isEmpty()) {
        completion(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    const std::optional<UserMasterKey> masterKey = UserMasterKey::keyForCurrentUser();
    if (!masterKey) {
        completion(QMSyncErrorMake(QMSyncError::masterKeyRequired));
        return;
    }

    // Written by a generation on the key-generation queue, read once the
    // group is done.
    auto pair = std::make_shared<QMResult<std::shared_ptr<CryptoKeyPair>>>(
        QMSyncErrorMake(QMSyncError::encryptionKeyNotFound));
    const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore = m_cryptoService->keyStore();
    platform::DispatchGroup group;
    // With existing content only the user key named there will do. If this device lacks it, the
    // push fails; no new key is generated, since the content keys on the server are sealed to the
    // old one.
    if (content) {
        if (std::shared_ptr<CryptoKeyPair> found
            = keyStore->existingKeyPairWithFingerprint(content->userKey.fingerprint))
            *pair = found;
    } else {
        // Without content, the first listed user key that belongs to this user is taken, and the
        // search ends there.
        for (const CryptoKeyID& keyID : keyStore->listAvailableKeys()) {
            if (keyID.keyUsage.keyType != CryptoKeyUsage::KeyType::user || keyID.keyUsage.objectID != userID)
                continue;
            if (std::shared_ptr<CryptoKeyPair> found = keyStore->existingKeyPairForKeyID(keyID))
                *pair = found;
            break;
        }
        if (!*pair) {
            // The account's first user key; another transfer follows so that
            // everything built on it is published too.
            group.enter();
            std::weak_ptr<QMCryptoKeySyncer> weak = weak_from_this();
            m_cryptoService->generateKeyForUsage(CryptoKeyUsage::forUserID(userID),
                [pair, group, weak](QMResult<std::shared_ptr<CryptoKeyPair>> result) {
                    *pair = std::move(result);
                    // This transfer is still running here, so if the throttle fires early,
                    // performTransfer queues the new one behind it.
                    if (std::shared_ptr<QMCryptoKeySyncer> strong = weak.lock())
                        strong->requestUpdatedKeys();
                    group.leave();
                });
        }
    }
    // If no generation was started, the group is empty and the block is queued right away.
    // Otherwise it waits for leave, which comes after the result has been stored.
    group.notify(utilityQueue(), [pair, masterKey = *masterKey, completion = std::move(completion)] {
        if (!*pair) {
            completion(pair->error());
            return;
        }
        // The three dereferences go through the shared pointer, the result and the key pair's own
        // pointer; the error check above makes the second one valid.
        completion(QMSyncCryptoService::juniperUserKey(***pair, masterKey));
    });
}

QMResult<QMCryptoKeyRecord> QMCryptoKeySyncer::makeKeyRecord(
    const std::optional<QMCryptoKeyRecord>& existing, const QMJuniperUserKey& userKey)
{
    // Runs before the keys are listed, so that a content key generated here is part of the record.
    if (QMStatus generated = m_cryptoService->generateContentKeyIfNeeded(); !generated)
        return generated.error();
    QList<CryptoKeyID> contentKeyIDs;
    for (const CryptoKeyID& keyID : m_cryptoService->keyStore()->listAvailableKeys()) {
        if (keyID.keyUsage.keyType == CryptoKeyUsage::KeyType::content)
            contentKeyIDs.append(keyID);
    }
    QMResult<QList<QMJuniperContentKey>> contentKeys = m_cryptoService->signedContentKeys(contentKeyIDs);
    if (!contentKeys)
        return contentKeys.error();

    QString active;
    const std::optional<QMWebContentKeyVault> existingContent = existing ? existing->content : std::nullopt;
    if (existingContent) {
        for (const QMJuniperContentKey& key : *contentKeys) {
            if (key.fingerprint == existingContent->activeContentKeyFingerprint)
                active = key.fingerprint;
        }
    }
    // The server's active key is kept while this device can publish it; otherwise the first listed
    // key takes over. With local keys A and B, a server record naming B keeps B, while one naming
    // C, or no content at all, gives A.
    if (active.isEmpty()) {
        // Checked before first(), which must not be called on an empty list.
        if (contentKeyIDs.isEmpty())
            return QMSyncErrorMake(QMSyncError::noActiveContentKey);
        active = contentKeyIDs.first().keyFingerprint;
    }

    QMCryptoKeyRecord record(QMWebContentKeyVault { userKey, active, *contentKeys }, m_status->clock()->now());
    // Decides how the record is sent: pushKeyRecord updates when there is a syncID and creates the
    // named record when there is none.
    record.syncID = existing ? existing->syncID : std::nullopt;
    record.clientID = recordName();
    return record;
}

void QMCryptoKeySyncer::pushKeyRecord(const QMResult<QMJuniperUserKey>& userKey,
    const std::optional<QMCryptoKeyRecord>& existing, const std::shared_ptr<QMWebClient>& client,
    const std::shared_ptr<Transfer>& transfer)
{
    const auto fail = [this](const QMError& error) {
        setStatus(Status::error(error));
        QMSync2LogWarn("Error while updating encryption keys: %@", error.description());
    };
    if (!userKey) {
        fail(userKey.error());
        return;
    }
    // Checked again because generating a user key may have taken a while, and makeKeyRecord can
    // add a content key to the local store.
    if (!this->client()) {
        // Stopped meanwhile: no new content key for a push that cannot go.
        fail(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    QMResult<QMCryptoKeyRecord> record = makeKeyRecord(existing, *userKey);
    if (!record) {
        fail(record.error());
        return;
    }
    record->userEditDate = transfer->startDate;
    setStatus(Status::uploading(1));
    // Holding the transfer until the reply arrives keeps it running for the whole push, so a
    // queued transfer fetches only after the server has answered.
    const auto answered = [transfer, client](QMResult<QMCryptoKeyRecord> result) {
        transfer->syncer().handleContentKeyPushResult(result);
    };
    if (record->syncID) {
        QMSync2LogInfo("Updating existing key record on server");
        client->updateRecord<QMCryptoKeyRecord>(*record, answered);
        return;
    }
    QMSync2LogInfo("Pushing new key record to server");
    client->createNamedRecord<QMCryptoKeyRecord>(recordName(), *record, answered);
}

void QMCryptoKeySyncer::handleContentKeyPushResult(const QMResult<QMCryptoKeyRecord>& result)
{
    // Ends the uploading state in either case; a failure then replaces idle with the error.
    setStatus(Status::idle(m_status->clock()->now()));
    if (!result) {
        setStatus(Status::error(result.error()));
        QMSync2LogWarn("Failure updating context keys on server: %@", result.error().description());
        return;
    }
    QMSync2LogInfo("Pushed new content keys to the server");
    // Stores what the server answered, so the next transfer compares against the record as it now
    // stands there.
    saveKeyFingerprints(*result);
}

void QMCryptoKeySyncer::saveKeyFingerprints(const QMCryptoKeyRecord& record)
{
    QMManagedObjectContext& context = syncContext();
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (user && record.content) {
            // The user key's fingerprint is stored in upper case whatever case the server used.
            // pushKeysIfNeeded lowers both sides, so ab12 from the server and the stored AB12
            // still match.
            const QString userKey = record.content->userKey.fingerprint.toUpper();
            // Both fingerprints are assigned only when they differ, so an unchanged record does
            // not write the same values to the user again.
            if (user->userKeyFingerprint() != userKey)
                user->setUserKeyFingerprint(userKey);
            if (user->activeContentKeyFingerprint() != record.content->activeContentKeyFingerprint)
                user->setActiveContentKeyFingerprint(record.content->activeContentKeyFingerprint);
        }
        saveIfPossible(context);
    });
}
