// The key-storage side of CryptoKeyManager: where the key files live, the
// vault key item, and removing every stored key.

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/Keychain/QMKeychainManager.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/ProcessInfo.h"
#include "platform/keychain/Keychain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_directoryLock;
// Held while a missing vault key is made, so two threads never make two.
std::mutex g_vaultKeyCreation;

// A test runner named "xctest" keeps its vault key in the legacy keychain.
bool vaultKeyInLegacyKeychain()
{
    return platform::ProcessInfo::processInfo().processName() == QLatin1String("xctest");
}

platform::KeychainItem vaultKeyItem(const QByteArray& key)
{
    platform::KeychainItem item;
    item.service = CryptoKeyManager::vaultKeyService();
    item.account = CryptoKeyManager::vaultKeyAccount();
    item.accessGroup = QMKeychain::accessGroup();
    item.accessibility = platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    item.legacy = vaultKeyInLegacyKeychain();
    item.data = key;
    return item;
}

WardlockQuery vaultKeyQuery()
{
    WardlockQuery query;
    query.setService(CryptoKeyManager::vaultKeyService());
    query.setAccount(CryptoKeyManager::vaultKeyAccount());
    // Any group: an item saved before the shared group was used is still
    // this store's key, and must never be replaced by a new one.
    query.setAccessibilityType(platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    return query;
}

// The stored vault key; an error other than "not found" when unreadable.
QMResult<QByteArray> readVaultKey()
{
    QMResult<QByteArray> stored = QMKeychainManager::fetchItemData(vaultKeyQuery());
    if (!stored && !stored.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound))
        QMLogWarn("Unable to read the vault key: %@", stored.error().localizedDescription());
    return stored;
}
QString g_overriddenKeyStorage;
QString g_appGroupContainer;

QString legacyKeyService()
{
    return QStringLiteral("Quillmark Sync Encryption Key") + CryptoKeyManager::serviceSuffix();
}

// Removes `path` itself (a symbolic link is removed, never followed).
QMStatus removeKeyDirectoryEntry(const QString& path, bool isDirectory)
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
    static const QString suffix = serviceSuffix(isTestingProcess(), platform::Bundle::main().bundleIdentifier());
    return suffix;
}

QString CryptoKeyManager::serviceSuffix(bool testRun, const QString& mainBundleIdentifier)
{
    if (testRun)
        return QStringLiteral(" (Tests)");
    if (mainBundleIdentifier.contains(QLatin1String("-debug")))
        return QStringLiteral(" (Dev)");
    return QString();
}

void CryptoKeyManager::setOverriddenKeyStorageURL(const QString& path)
{
    const std::lock_guard guard(g_directoryLock);
    g_overriddenKeyStorage = path;
}

void CryptoKeyManager::setAppGroupContainer(const QString& path)
{
    const std::lock_guard guard(g_directoryLock);
    g_appGroupContainer = path;
}

QString CryptoKeyManager::keyDirectoryURL()
{
    QString overridden;
    QString container;
    {
        const std::lock_guard guard(g_directoryLock);
        overridden = g_overriddenKeyStorage;
        container = g_appGroupContainer;
    }
    if (!overridden.isEmpty())
        return overridden;
    QString base = container;
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!base.isEmpty())
            QDir().mkpath(base);
    }
    if (base.isEmpty()) {
        // Without a place for key files there are no keys; every operation
        // then finds none rather than the process stopping.
        QMLogError("Unable to find app support directory.");
        return {};
    }
    const QString directory = QDir(base).filePath(QStringLiteral("SyncKeys"));
    QDir().mkpath(directory);
    return directory;
}

bool CryptoKeyManager::isUsableKeyID(const CryptoKeyID& keyID)
{
    const QString& objectID = keyID.keyUsage.objectID;
    if (objectID.isEmpty() || objectID.size() > 256 || objectID.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : objectID) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    const QString& fingerprint = keyID.keyFingerprint;
    if (fingerprint.isEmpty() || fingerprint.size() > 128)
        return false;
    return std::all_of(fingerprint.begin(), fingerprint.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

std::optional<QString> CryptoKeyManager::keyFileURL(const CryptoKeyID& keyID)
{
    if (!isUsableKeyID(keyID))
        return std::nullopt;
    const QString directory = keyDirectoryURL();
    if (directory.isEmpty())
        return std::nullopt;
    return QDir(directory).filePath(keyID.keyName() + QStringLiteral(".qmkeystorage"));
}

QMResult<QByteArray> CryptoKeyManager::vaultKey()
{
    const QMResult<QByteArray> stored = readVaultKey();
    // Out of reach is not missing: a new key would orphan every key file.
    if (stored || !stored.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound))
        return stored;

    const std::lock_guard guard(g_vaultKeyCreation);
    const QMResult<QByteArray> again = readVaultKey();
    if (again || !again.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound))
        return again;
    const QByteArray key = dataWithRandomBytesOfLength(16);
    if (key.size() != 16)
        return cryptoKeyManagerError(CryptoKeyManagerError::importError);
    // Added, never replaced: when another process made one meanwhile, the
    // add fails as a duplicate and that key is used.
    const QMStatus added = platform::Keychain::shared().add(vaultKeyItem(key));
    if (!added) {
        if (added.error().is(platform::KeychainErrorDomain, platform::KeychainErrorDuplicateItem))
            return readVaultKey();
        QMSyncEngineLogWarn("Unable to generate a new vault key: %@", added.error().localizedDescription());
        return added.error();
    }
    return key;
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
    return platform::Keychain::shared().replace(existing, vaultKeyItem(key));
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
    const QString folder = keyDirectoryURL();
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
            if (QMStatus removed = removeKeyDirectoryEntry(path, isDirectory); !removed)
                QMLogWarn("Unable to remove encryption key: %@", removed.error().localizedDescription());
        }
    }
    deleteLegacyKeychainItems();
    clearCaches();
}
