// Ensuring the device holds the user key: answering from the key store or downloading it, and
// reporting the outcome.
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

namespace {

using OperationResult = QMSyncFetchUserKeyOperation::Result;

// Looks at the type of each operation, so other work on a queue supplied by the owner does not
// block a fetch.
bool queueHoldsFetch(const platform::OperationQueue& queue)
{
    for (const std::shared_ptr<platform::Operation>& operation : queue.operations()) {
        if (dynamic_cast<QMSyncFetchUserKeyOperation*>(operation.get()))
            return true;
    }
    return false;
}

// Turns the finished operation's result into the caller's one outcome;
// nothing for a downloaded key of another fingerprint.
void reportOutcome(
    const OperationResult& result, const QString& expectedFingerprint, const QMUserKeyFetcher::Completion& completion)
{
    using Result = QMUserKeyFetcher::UserKeyResult;
    // The completion is optional, and calling an empty std::function would throw.
    auto complete = [&](const Result& outcome) {
        if (completion)
            completion(outcome);
    };
    switch (result.kind) {
    case OperationResult::Kind::key: {
        // A key without a fingerprint counts as a mismatch. Only this side is lower-cased because
        // userKeyFingerprint() already did so for the expected one: a fetched "AB12" matches an
        // expected "ab12".
        const std::optional<QString> fingerprint = result.key ? result.key->keyFingerprint() : std::nullopt;
        if (fingerprint && fingerprint->toLower() == expectedFingerprint) {
            QMSyncEngineLogInfo("Fetched and decrypted user crypto key. Attempting journal sync again.");
            complete(Result::downloaded(result.key));
            return;
        }
        QMSyncEngineLogWarn("We successfully fetched a user key, but it did not match the user's fingerprint. "
                            "(fetched %@, expected %@)",
            fingerprint.value_or(QStringLiteral("(null)")), expectedFingerprint);
        return;
    }
    case OperationResult::Kind::noKey:
        QMSyncEngineLogInfo("No user key found on the account");
        complete(Result::noKey());
        return;
    case OperationResult::Kind::incomplete:
        // Covers both ways an operation ends as incomplete: cancelled before it ran, or a master
        // key that gave no cryptor. Callers see Kind::error with the user-cancelled code.
        complete(Result::failure(QMError(QMCocoaErrorDomain, QMUserCancelledError)));
        return;
    case OperationResult::Kind::error: {
        // The error field is optional even for this kind, so a general client error stands in and
        // the caller always receives one.
        const QMError error = result.error.value_or(QMSyncErrorMake(QMSyncError::undefinedClientError));
        // Only the log text depends on this test; the error itself is passed on unchanged, and
        // masterKeyDoesNotOpenUserKey() recognises it later.
        if (QMSyncErrorIs(error, QMSyncError::decryptionFailed))
            QMSyncEngineLogInfo("Attempted to fetch a user key, but we were unable to decrypt it. Keeping the "
                                "master key; the account needs the one that opens its user key");
        else
            QMSyncEngineLogInfo("%@", QStringLiteral("USER KEY FETCH Result - ") + result.description());
        complete(Result::failure(error));
        return;
    }
    }
}

} // namespace

bool QMUserKeyFetcher::UserKeyResult::masterKeyDoesNotOpenUserKey() const
{
    return kind == Kind::error && error && QMSyncErrorIs(*error, QMSyncError::decryptionFailed);
}

// The coordinator is kept by reference and first used when context() builds the context, so it
// must outlive the fetcher.
QMUserKeyFetcher::QMUserKeyFetcher(platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<platform::OperationQueue> queue, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
    : m_coordinator(coordinator)
    , m_queue(queue ? std::move(queue) : createQueue())
    , m_keyStore(keyStore ? std::move(keyStore) : std::make_shared<CryptoKeyManagerSyncStore>())
{
}

// Defined here because the header only declares QMManagedObjectContext, and destroying the
// unique_ptr needs the complete type.
QMUserKeyFetcher::~QMUserKeyFetcher() = default;

std::shared_ptr<platform::OperationQueue> QMUserKeyFetcher::createQueue()
{
    auto queue = std::make_shared<platform::OperationQueue>(QStringLiteral("QMUserKeyFetcher"));
    queue->setMaxConcurrentOperationCount(1);
    queue->setQualityOfService(platform::QualityOfService::Utility);
    return queue;
}

QMManagedObjectContext& QMUserKeyFetcher::context()
{
    // fetchUserKey may arrive on several threads at once; call_once lets one of them build the
    // context while the others wait for it.
    std::call_once(m_contextOnce, [this] {
        m_context
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        m_context->setPersistentStoreCoordinator(&m_coordinator);
        m_context->setUndoManager(nullptr);
        // If a save meets a conflict, the values in the store win over those held by this context.
        m_context->setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
        setMakesAutomatedChanges(*m_context, true);
        QMManagedObjectContext* context = m_context.get();
        context->perform([context] { setThrottledSaveInterval(*context, 0.5); });
    });
    return *m_context;
}

std::optional<QString> QMUserKeyFetcher::userKeyFingerprint()
{
    std::optional<QString> fingerprint;
    QMManagedObjectContext& work = context();
    // The user object belongs to the context's private queue, so it is read there and only the
    // string is carried out. Capturing locals by reference works because performAndWait returns
    // after the block has run.
    work.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(work);
        // An empty fingerprint is treated like none, so the key store is never searched with an
        // empty string.
        if (user && !user->userKeyFingerprint().isEmpty())
            fingerprint = user->userKeyFingerprint().toLower();
    });
    return fingerprint;
}

void QMUserKeyFetcher::fetchUserKey(const UserMasterKey& masterKey, const QMWebSession& session, Completion completion)
{
    const std::optional<QString> fingerprint = userKeyFingerprint();
    if (!fingerprint) {
        if (completion)
            completion(UserKeyResult::failure(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound)));
        return;
    }
    // The lookup uses the lower-cased fingerprint. On a hit the completion runs before
    // fetchUserKey returns, and no operation is made.
    if (std::shared_ptr<CryptoKeyPair> existing = m_keyStore->existingKeyPairWithFingerprint(*fingerprint)) {
        if (completion)
            completion(UserKeyResult::existing(std::move(existing)));
        return;
    }

    // Held until the operation has been added. Of two threads that both missed the key store, the
    // first adds its fetch and the second then finds it in the queue.
    std::lock_guard lock(m_enqueueMutex);
    if (queueHoldsFetch(*m_queue))
        return;
    auto operation = std::make_shared<QMSyncFetchUserKeyOperation>(masterKey, session, m_keyStore);
    // The operation owns its completion block. A strong pointer in that block would make the
    // operation keep itself alive.
    std::weak_ptr<QMSyncFetchUserKeyOperation> weakOperation = operation;
    // The fingerprint is captured as it was at the request, so a change of user during the
    // download does not alter what the fetched key is compared with.
    operation->setCompletionBlock([weakOperation, expected = *fingerprint, completion = std::move(completion)] {
        const std::shared_ptr<QMSyncFetchUserKeyOperation> finished = weakOperation.lock();
        if (!finished)
            return;
        reportOutcome(finished->result(), expected, completion);
    });
    m_queue->addOperation(operation);
}
