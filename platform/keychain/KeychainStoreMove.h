#pragma once
// Moving the items of a file store into the session's Secret Service, the
// first time a keyring answers in a container that so far had none. After
// the move the file store reads as unavailable: a process that still uses
// it, or a later run without a keyring, never takes its emptiness for
// "not found".

#include "platform/keychain/KeychainBackend.h"

namespace platform {

// Copies every item of the file store in `directory` into `target`, then
// marks the store as moved and removes its files, all under the store's
// exclusive lock. An item replaces one of the same identity in `target` only
// when it was changed later. A store without items (or none at all) is
// marked too; one moved already is left alone. On any failure the file
// store stays as it was (items copied so far are in `target` too) and the
// error is returned.
QMStatus moveFileStoreItems(const QString& directory, KeychainBackend& target);

} // namespace platform
