#pragma once
// The account's user key on a device of the end-to-end test that is given
// the master key: it downloads the key the account registered and opens it
// with the master key, as the engine would once the user record names the
// key's fingerprint (which only a refreshed account record brings).

#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/QMError.h"

#include <memory>

namespace e2eclient {

// The fingerprint of the account's user key, downloaded, opened with
// `masterKey` and stored; an error when the server holds none or it does not
// open.
QMResult<QString> downloadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore);

} // namespace e2eclient
