#pragma once
// The keychain backend of last resort: all items in one encrypted file of a
// directory (see KeychainFileStore.h for the format). Its key lives in the
// same directory, so the items are protected by the file permissions (0700
// directory, 0600 files), not by a secret the user holds.
//
// Each operation reads the file afresh and holds an advisory lock on
// "store.lock" for its duration (shared to read, exclusive to change), so
// threads and processes using the same directory see one consistent sequence
// of changes. A store that cannot be read is never overwritten.

#include "platform_keychain_export.h"
#include "platform/keychain/KeychainBackend.h"

#include <mutex>

namespace platform {

class PLATFORM_KEYCHAIN_TESTING_EXPORT KeychainFileBackend final : public KeychainBackend {
public:
    explicit KeychainFileBackend(QString directory);

    const QString& directory() const { return m_directory; }

    QString name() const override { return QStringLiteral("file"); }
    QMStatus add(const KeychainItem& item) override;
    QMResult<std::vector<KeychainItem>> findAll(const KeychainQuery& query) const override;
    QMStatus update(const KeychainQuery& query, const KeychainItemChanges& changes) override;
    QMStatus remove(const KeychainQuery& query) override;
    QMStatus replace(const KeychainQuery& existing, const KeychainItem& item) override;

private:
    QString m_directory;
    mutable std::mutex m_mutex;
};

} // namespace platform
