#pragma once
// The account's user key on a device of the end-to-end test. The device
// that makes the master key also makes the user key: it stores the pair in
// the device's key store and puts it on the server with its private half
// sealed by the master key. A device given the master key downloads that
// key and opens it. Both leave the key's fingerprint on the signed-in user,
// as a refreshed account record would.

#include "QMCore/Encryption/QMSyncCryptoKeyStore.h"
#include "QMCore/Encryption/UserMasterKey.h"
#include "QMCore/WebClient/QMWebSession.h"

#include "platform/foundation/QMError.h"

#include <memory>

namespace e2eclient {

// The fingerprint of the new pair, stored under the master key's account
// and accepted by the server (PUT "/api/users/key").
QMResult<QString> createAndUploadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, QMSyncCryptoKeyStore& keyStore);

// The fingerprint of the account's user key, downloaded, opened with
// `masterKey` and stored; an error when the server holds none or it does not
// open.
QMResult<QString> downloadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore);

} // namespace e2eclient
