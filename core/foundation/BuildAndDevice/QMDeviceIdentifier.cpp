// The installation's device identifier: read from the keychain item "Quillmark UDID", a fallback or
// the old file, else newly made.
#include "core/foundation/BuildAndDevice/QMDeviceIdentifier.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/keychain/Keychain.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <optional>

namespace {

QString newDeviceIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The identifier in the earlier versions' file, when it holds one.
std::optional<QString> legacyDeviceIdentifier(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QMResult<QByteArray> stored = platform::AtomicFile::read(path);
    if (!stored)
        return std::nullopt;
    const QString text = QString::fromLatin1(stored->trimmed());
    const QUuid uuid = QUuid::fromString(text);
    if (text.size() != 36 || uuid.isNull())
        return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The item changed last, in the order the keychain returns them: a later
// item wins only with a strictly later date, an item without one never.
std::optional<platform::KeychainItem> latestItem(const std::vector<platform::KeychainItem>& items)
{
    std::optional<platform::KeychainItem> chosen;
    for (const platform::KeychainItem& item : items) {
        if (!chosen)
            chosen = item;
        else if (item.modificationDate.isValid()
            && (!chosen->modificationDate.isValid() || item.modificationDate > chosen->modificationDate))
            chosen = item;
    }
    return chosen;
}

platform::KeychainQuery itemsOf(const QMDeviceIdentifierStorage& storage)
{
    platform::KeychainQuery query;
    query.service = QMDeviceIdentifierKeychainService;
    query.accessGroup = storage.accessGroup;
    return query;
}

// Saves the item of `identifier` (replacing any of that account) and the
// preference's copy; true when the keychain holds it.
bool storeDeviceIdentifier(const QMDeviceIdentifierStorage& storage, const QString& identifier)
{
    platform::KeychainItem item;
    item.service = QMDeviceIdentifierKeychainService;
    item.account = identifier;
    item.accessGroup = storage.accessGroup;
    item.accessibility = platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    platform::KeychainQuery existing = itemsOf(storage);
    existing.account = identifier;
    const QMStatus saved = storage.keychain->replace(existing, item);
    if (!saved) {
        QMLogError("Error saving to keychain: %@", saved.error().localizedDescription());
        return false;
    }
    if (storage.prefs)
        storage.prefs->setFallbackCurrentDeviceIdentifier(identifier);
    return true;
}

} // namespace

QString QMDeviceIdentifierFrom(const QMDeviceIdentifierStorage& storage)
{
    const QString fallback = storage.prefs ? storage.prefs->fallbackCurrentDeviceIdentifier() : QString();
    QString identifier;
    bool kept = false;
    // A keychain that cannot be read counts as holding no item.
    const QMResult<std::vector<platform::KeychainItem>> items = storage.keychain->findAll(itemsOf(storage));
    const std::optional<platform::KeychainItem> item = items ? latestItem(*items) : std::nullopt;
    if (item && !item->account.isEmpty()) {
        identifier = item->account;
        kept = item->accessibility == platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly
            && fallback == identifier;
    } else if (!fallback.isEmpty()) {
        identifier = fallback;
    } else if (const std::optional<QString> legacy = legacyDeviceIdentifier(storage.legacyFilePath)) {
        identifier = *legacy;
    } else {
        identifier = newDeviceIdentifier();
    }
    if (!kept)
        kept = storeDeviceIdentifier(storage, identifier);
    // The keychain holds it now: the earlier versions' file has had its day.
    if (kept && !storage.legacyFilePath.isEmpty() && QFile::exists(storage.legacyFilePath))
        QFile::remove(storage.legacyFilePath);
    return identifier;
}

QMDeviceIdentifierStorage QMCurrentDeviceIdentifierStorage()
{
    QMDeviceIdentifierStorage storage;
    storage.keychain = &platform::Keychain::shared();
    storage.accessGroup = QMKeychain::accessGroup();
    storage.prefs = QMPrefs::sharedPrefs();
    if (const QMResult<QString> root = platform::Container::root())
        storage.legacyFilePath = QDir(*root).filePath(QStringLiteral("device-identifier"));
    return storage;
}

QString QMCurrentDeviceIdentifier()
{
    static const QString identifier = QMDeviceIdentifierFrom(QMCurrentDeviceIdentifierStorage());
    return identifier;
}
