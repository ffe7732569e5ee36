#pragma once
// The road every secret of the system takes to and from the keychain. Reads
// look at the modern keychain first and fall back to the legacy one, copying
// what they find there into the modern keychain (the legacy copy stays).
//
// A read fails with QMKeychainErrorItemNotFound only when both keychains
// were read and neither holds the item; when either could not be read the
// failure is QMKeychainErrorUnavailable, so callers never take a locked or
// damaged keychain for a missing item (and, say, replace a key that is only
// out of reach).
//
// The manager keeps no state and never changes the caller's query; it works
// on copies where it changes a setting. All operations are synchronous.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Keychain/QMKeychainQuery.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QMCORESYNC_TESTING_EXPORT QMKeychainManager {
public:
    QMKeychainManager() = delete;

    // The item's data as UTF-8 text; data that is not valid UTF-8 is
    // QMKeychainErrorItemNotFound.
    static QMResult<QString> fetchItem(const WardlockQuery& query);
    // The item's data.
    static QMResult<QByteArray> fetchItemData(const WardlockQuery& query);
    // The attributes of every matching item (never an empty list).
    static QMResult<std::vector<platform::KeychainItem>> fetchAll(const WardlockQuery& query);
    // Deletes the matching items from both keychains: the item is gone
    // afterwards whichever keychain held it. Fails with the query's error
    // (status -25300) when neither held one.
    static QMStatus deleteItem(const WardlockQuery& query);
};
