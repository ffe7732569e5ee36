// The key-storage side of CryptoKeyManager: the vault key item and removing
// every stored key.

#include "QMCore/Encryption/CryptoKeyManager.h"
#include "QMCore/Encryption/CryptoKeyManagerObjC.h"
#include "QMCore/Encryption/QMKeychain.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Timing/QMTestingProcess.h"

#include "platform/foundation/Bundle.h"
#include "platform/keychain/Keychain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

QString legacyKeyService()
{
    return QStringLiteral("Quillmark Sync Encryption Key") + CryptoKeyManager::serviceSuffix();
}

// Removes `path` itself (a symbolic link is removed, never followed).
QMStatus removeEntry(const QString& path, bool isDirectory)
{
    const QByteArray native = QFile::encodeName(path);
    const int result = isDirectory ? ::rmdir(native.constData()) : ::unlink(native.constData());
    if (result != 0)
        return QMError::fromErrno(errno, path);
    return {};
}

void deleteLegacyKeychainItems()
{
    platform::Keychain& keychain = platform::Keychain::shared();
    platform::KeychainQuery query;
    query.service = legacyKeyService();
    const QMResult<std::vector<platform::KeychainItem>> items = keychain.findAll(query);
    if (!items) {
        if (!items.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound))
            QMLogWarn("Unable to remove keys from keychain: %@", items.error().localizedDescription());
        return;
    }
    for (const platform::KeychainItem& item : *items) {
        platform::KeychainQuery one = query;
        one.account = item.account;
        const QMStatus removed = keychain.remove(one);
        // An account listed twice (synchronizable and not) is gone after the
        // first removal.
        if (!removed && !removed.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound))
            QMLogWarn("Unable to remove keys from keychain: %@", removed.error().localizedDescription());
    }
}

} // namespace

QString CryptoKeyManager::serviceSuffix()
{
    if (isTestingProcess())
        return QStringLiteral(" (Tests)");
    if (platform::Bundle::main().bundleIdentifier().contains(QLatin1String("-debug")))
        return QStringLiteral(" (Dev)");
    return {};
}

QString CryptoKeyManager::vaultKeyService()
{
    return QStringLiteral("Quillmark Vault Key") + serviceSuffix();
}

QString CryptoKeyManager::vaultKeyAccount()
{
    return QStringLiteral("Quillmark");
}

QMStatus CryptoKeyManager::saveVaultKey(const QByteArray& key)
{
    platform::KeychainQuery existing;
    existing.service = vaultKeyService();
    existing.account = vaultKeyAccount();

    platform::KeychainItem item;
    item.service = vaultKeyService();
    item.account = vaultKeyAccount();
    item.accessGroup = QMKeychain::accessGroup();
    item.accessibility = platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    item.data = key;
    return platform::Keychain::shared().replace(existing, item);
}

QMStatus CryptoKeyManager::resaveVaultKey()
{
    platform::KeychainQuery query;
    query.service = vaultKeyService();
    query.account = vaultKeyAccount();
    const QMResult<platform::KeychainItem> item = platform::Keychain::shared().find(query);
    if (!item) {
        // Without a vault key there is nothing to make reachable; one is made
        // with the shared group when first needed.
        if (item.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound))
            return {};
        return item.error();
    }
    return saveVaultKey(item->data);
}

void CryptoKeyManager::deleteAllKeys()
{
    const QString folder = CryptoKeyManagerObjC::keyStoreFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // Children before their parents, so folders are empty when removed.
        std::vector<std::pair<QString, bool>> entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            entries.emplace_back(info.filePath(), info.isDir() && !info.isSymLink());
        }
        std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        for (const auto& [path, isDirectory] : entries) {
            if (QMStatus removed = removeEntry(path, isDirectory); !removed)
                QMLogWarn("Unable to remove encryption key: %@", removed.error().localizedDescription());
        }
    }
    deleteLegacyKeychainItems();
}
