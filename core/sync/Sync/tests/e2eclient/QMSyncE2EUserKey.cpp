// The end-to-end device's user key: downloading the registered key and opening it with the given
// master key.
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EUserKey.h"

#include "core/sync/Encryption/UserKeys/QMSyncFetchUserKeyOperation.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"

#include "platform/dispatch/OperationQueue.h"

namespace e2eclient {

namespace {

// Runs the key download as an operation on its own queue while the caller waits, then reduces the
// outcome to a fingerprint or an error. Both failures, a wait that gave up and a download that
// ended without a key, share one domain and code and differ only in their text.
QMError failure(const QString& what)
{
    return QMError::fromRecord(QStringLiteral("QMSyncE2EClient"), 1, { { QMLocalizedDescriptionKey, what } });
}

} // namespace

QMResult<QString> downloadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
{
    platform::OperationQueue queue(QStringLiteral("e2e.userKey"));
    auto operation = std::make_shared<QMSyncFetchUserKeyOperation>(masterKey, session, std::move(keyStore));
    queue.addOperation(operation);
    if (!waitOnMain([&] { return operation->isFinished(); }))
        return failure(QStringLiteral("the user key download did not end"));
    // Read only after the wait has seen isFinished(), so a wait that gave up never touches the
    // result.
    const QMSyncFetchUserKeyOperation::Result result = operation->result();
    if (result.kind != QMSyncFetchUserKeyOperation::Result::Kind::key || !result.key)
        return failure(QStringLiteral("user key: ") + result.description());
    return *result.key->keyFingerprint();
}

} // namespace e2eclient
