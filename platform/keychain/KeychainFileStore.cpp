// The encrypted keychain file: its paths, the moved marker, and the item list loaded and saved as a
// secretbox with a fresh nonce.
#include "platform/keychain/KeychainFileStore.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Seals the whole item list as JSON into one file and opens it again, with a random key kept
// beside it. load() tells an absent store, which is an empty list, from one that is moved, damaged
// or undecryptable, which is an error. save() does not repeat those checks and would create a
// missing key, so a caller changing the store must take the exclusive lock, load successfully and
// only then save. Once the moved marker exists, load() refuses, whatever else is in the directory.
const QByteArray kMagic = QByteArrayLiteral("QMKC");
constexpr char kVersion = 1;
// The version of the JSON document inside the box, separate from the version byte in front of it.
// Loading requires an exact match of both.
constexpr int kFormatVersion = 1;
constexpr qsizetype kKeyLength = crypto_secretbox_KEYBYTES;
constexpr qsizetype kNonceLength = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kHeaderLength = 5; // magic + version byte

QMError unavailable(const QString& why, const QString& path = {})
{
    QVariantMap info { { QMLocalizedDescriptionKey, why } };
    if (!path.isEmpty())
        info.insert(QMFilePathErrorKey, path);
    // The caller sees the general "unavailable" code; the specific reason and the path travel in
    // the underlying error.
    return keychainError(KeychainErrorUnavailable, QMError(QMCocoaErrorDomain, QMFileReadCorruptFileError, info));
}

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already initialised, which counts as success;
    // only a negative result is a failure. The static runs it once, even with several threads, and
    // remembers the outcome.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool fileExists(const QString& path)
{
    struct stat info { };
    // lstat() does not follow symbolic links, so a link whose target is gone still counts as
    // present. For the store that leads to an attempt to read it, not to an empty list.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

using nlohmann::json;

std::string text(const QString& value)
{
    return value.toStdString();
}

// The secret goes in as base64 because JSON strings hold text, while the data may be any bytes.
// Each key written here, apart from "legacy", is required by decodeItem(), so the two must change
// together.
json encodeItem(const KeychainItem& item)
{
    json object {
        { "service", text(item.service) },
        { "account", text(item.account) },
        { "accessGroup", text(item.accessGroup) },
        { "synchronizable", item.synchronizable },
        { "accessibility", text(keychainAccessibilityName(item.accessibility)) },
        { "label", text(item.label) },
        { "comment", text(item.comment) },
        { "data", item.data.toBase64().toStdString() },
        { "created", item.creationDate.toMSecsSinceEpoch() },
        { "modified", item.modificationDate.toMSecsSinceEpoch() },
    };
    // Written only when set, so stores of earlier versions read unchanged.
    if (item.legacy)
        object["legacy"] = true;
    return object;
}

// Milliseconds since 1970; earlier versions wrote them as floating-point
// numbers.
std::optional<qint64> milliseconds(const json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    // The fraction is dropped: 1500.9 reads as 1500.
    if (value.is_number_float() && std::isfinite(value.get<double>()))
        return qint64(value.get<double>());
    return std::nullopt;
}

QString textOf(const json& object, const char* key)
{
    return QString::fromStdString(object.at(key).get<std::string>());
}

std::optional<KeychainItem> decodeItem(const json& object)
{
    if (!object.is_object())
        return std::nullopt;
    // This check has to come before the textOf() calls below, since at() throws on an absent key
    // and get() on a value of another type.
    for (const char* key : { "service", "account", "accessGroup", "accessibility", "label", "comment", "data" }) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string())
            return std::nullopt;
    }
    const auto synchronizable = object.find("synchronizable");
    const auto created = object.find("created");
    const auto modified = object.find("modified");
    if (synchronizable == object.end() || !synchronizable->is_boolean() || created == object.end()
        || modified == object.end())
        return std::nullopt;
    const std::optional<qint64> createdAt = milliseconds(*created);
    const std::optional<qint64> modifiedAt = milliseconds(*modified);
    const std::optional<KeychainAccessibility> accessibility
        = keychainAccessibilityFromName(textOf(object, "accessibility"));
    const std::optional<QByteArray> data = QMBase64Decode(object.at("data").get<std::string>());
    const auto legacy = object.find("legacy");
    // An absent "legacy" means false, but one that is present and not a boolean rejects the item,
    // as does an accessibility name that is not in the table.
    if (!createdAt || !modifiedAt || !accessibility || !data || !(legacy == object.end() || legacy->is_boolean()))
        return std::nullopt;
    KeychainItem item;
    item.service = textOf(object, "service");
    item.account = textOf(object, "account");
    item.accessGroup = textOf(object, "accessGroup");
    item.synchronizable = synchronizable->get<bool>();
    item.legacy = legacy != object.end() && legacy->get<bool>();
    item.accessibility = *accessibility;
    item.label = textOf(object, "label");
    item.comment = textOf(object, "comment");
    item.data = *data;
    item.creationDate = QDateTime::fromMSecsSinceEpoch(*createdAt, Qt::UTC);
    item.modificationDate = QDateTime::fromMSecsSinceEpoch(*modifiedAt, Qt::UTC);
    return item;
}

} // namespace

KeychainFileStore::KeychainFileStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString KeychainFileStore::storePath() const
{
    return QDir(m_directory).filePath(QStringLiteral("items.qmkeychain"));
}
QString KeychainFileStore::keyPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("store.key"));
}
QString KeychainFileStore::lockPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("store.lock"));
}
QString KeychainFileStore::movedMarkerPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("moved-to-secret-service"));
}

bool KeychainFileStore::isMovedToSecretService() const
{
    // With an empty directory the marker's path would be relative to the process's working
    // directory, so it is not looked up at all.
    return !m_directory.isEmpty() && fileExists(movedMarkerPath());
}

QMStatus KeychainFileStore::markMovedToSecretService() const
{
    if (QMStatus made = ensureDirectory(); !made)
        return made;
    // The marker must be on disk before anything is deleted. In the reverse order, an interruption
    // after the deletion would leave a directory that reads as an empty keychain.
    if (QMStatus written = AtomicFile::write(movedMarkerPath(), QByteArrayLiteral("secret-service\n"), 0600); !written)
        return keychainError(KeychainErrorUnavailable, written.error());
    for (const QString& path : { storePath(), keyPath() }) {
        // A file that is already gone is fine, so the call can be repeated after a partial
        // failure. If a deletion fails, the marker stays and load() keeps refusing the old store.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            return keychainError(KeychainErrorUnavailable, QMError::fromErrno(errno, path));
    }
    return {};
}

QMStatus KeychainFileStore::ensureDirectory() const
{
    if (m_directory.isEmpty())
        return unavailable(QStringLiteral("No directory for the keychain."));
    const QFileInfo info(m_directory);
    if (info.isDir())
        return {};
    // Only the parents are made here, with default permissions; the keychain directory itself is
    // made below so that it gets mode 0700.
    if (!QDir().mkpath(QFileInfo(m_directory).absolutePath()))
        return keychainError(KeychainErrorUnavailable, QMError::fromErrno(EACCES, m_directory));
    // EEXIST is accepted because another process may have created the directory since the check
    // above.
    if (::mkdir(QFile::encodeName(m_directory).constData(), 0700) != 0 && errno != EEXIST)
        return keychainError(KeychainErrorUnavailable, QMError::fromErrno(errno, m_directory));
    return {};
}

QMResult<FileLock> KeychainFileStore::lock(LockMode mode, bool create) const
{
    if (create) {
        if (QMStatus made = ensureDirectory(); !made)
            return made.error();
    } else if (m_directory.isEmpty()) {
        return unavailable(QStringLiteral("No directory for the keychain."));
    } else if (!QFileInfo(m_directory).isDir()) {
        return FileLock();
    }
    // Waits for as long as another holder keeps a conflicting lock, so callers may block here.
    QMResult<FileLock> lock = FileLock::acquire(lockPath(), mode, LockWait::Block, {}, 0600);
    if (!lock)
        return keychainError(KeychainErrorUnavailable, lock.error());
    return lock;
}

QMResult<QByteArray> KeychainFileStore::readKey() const
{
    QMResult<QByteArray> key = AtomicFile::read(keyPath());
    if (!key)
        return keychainError(KeychainErrorUnavailable, key.error());
    // The cipher takes the key as a bare pointer and reads exactly kKeyLength bytes, so a shorter
    // key would be read past its end.
    if (key->size() != kKeyLength)
        return unavailable(QStringLiteral("The keychain key file is damaged."), keyPath());
    return key;
}

QMResult<QByteArray> KeychainFileStore::readOrCreateKey() const
{
    // An existing key is never replaced, even when it is damaged, because the store sealed with it
    // could then no longer be opened. The exclusive lock keeps two processes from each creating a
    // different key.
    if (fileExists(keyPath()))
        return readKey();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    if (QMStatus written = AtomicFile::write(keyPath(), key, 0600); !written)
        return keychainError(KeychainErrorUnavailable, written.error());
    return key;
}

QMResult<std::vector<KeychainItem>> KeychainFileStore::load() const
{
    if (m_directory.isEmpty())
        return unavailable(QStringLiteral("No directory for the keychain."));
    if (!sodiumReady())
        return unavailable(QStringLiteral("The keychain cipher could not be initialised."));
    // This must precede the check for the store file: after a move that file is deleted, and the
    // store would otherwise read as empty.
    if (isMovedToSecretService())
        return unavailable(QStringLiteral("The keychain items are kept by the session's Secret Service."));
    if (!fileExists(storePath()))
        return std::vector<KeychainItem> {};
    QMResult<QByteArray> sealed = AtomicFile::read(storePath());
    if (!sealed)
        return keychainError(KeychainErrorUnavailable, sealed.error());
    QMResult<QByteArray> key = readKey();
    if (!key)
        return key.error();
    const QByteArray& box = *sealed;
    // The shortest valid file is 5 + 24 + 16 = 45 bytes: header, nonce and authentication tag
    // around an empty text. Testing the size first keeps the version byte in range and the lengths
    // computed below from going negative.
    if (box.size() < kHeaderLength + kNonceLength + qsizetype(crypto_secretbox_MACBYTES) || !box.startsWith(kMagic)
        || box.at(kMagic.size()) != kVersion)
        return unavailable(QStringLiteral("The keychain store is damaged."), storePath());
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData() + kHeaderLength);
    const auto* cipher = nonce + kNonceLength;
    const qsizetype cipherLength = box.size() - kHeaderLength - kNonceLength;
    // The plain text is shorter than the cipher text by the 16-byte tag: a 100-byte file has 71
    // bytes after header and nonce, and so 55 bytes of JSON.
    QByteArray plain(cipherLength - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // Opening checks the tag, so a wrong key and altered bytes both fail here and cannot be told
    // apart.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
            (unsigned long long)cipherLength, nonce, reinterpret_cast<const unsigned char*>(key->constData()))
        != 0)
        return unavailable(QStringLiteral("The keychain store cannot be decrypted with its key."), storePath());
    std::optional<std::vector<KeychainItem>> items = decodeItems(plain);
    // Wiped before the result is examined, so the buffer is cleared for a rejected list too.
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (!items)
        return unavailable(QStringLiteral("The keychain store holds no valid item list."), storePath());
    return std::move(*items);
}

QMStatus KeychainFileStore::save(const std::vector<KeychainItem>& items) const
{
    if (!sodiumReady())
        return unavailable(QStringLiteral("The keychain cipher could not be initialised."));
    if (QMStatus made = ensureDirectory(); !made)
        return made;
    QMResult<QByteArray> key = readOrCreateKey();
    if (!key)
        return key.error();
    QByteArray plain = encodeItems(items);
    // Sized exactly, since the cipher writes straight into it: 100 bytes of JSON give 5 + 24 + 16
    // + 100 = 145.
    QByteArray box(
        kHeaderLength + kNonceLength + qsizetype(crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    std::copy(kMagic.begin(), kMagic.end(), box.begin());
    box[kMagic.size()] = kVersion;
    auto* nonce = reinterpret_cast<unsigned char*>(box.data() + kHeaderLength);
    // The same key serves every save, so a repeated nonce would expose how two saved lists relate
    // and weaken the tag.
    randombytes_buf(nonce, size_t(kNonceLength));
    crypto_secretbox_easy(nonce + kNonceLength, reinterpret_cast<const unsigned char*>(plain.constData()),
        (unsigned long long)plain.size(), nonce, reinterpret_cast<const unsigned char*>(key->constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (QMStatus written = AtomicFile::write(storePath(), box, 0600); !written)
        return keychainError(KeychainErrorUnavailable, written.error());
    return {};
}

QByteArray KeychainFileStore::encodeItems(const std::vector<KeychainItem>& items)
{
    json list = json::array();
    for (const KeychainItem& item : items)
        list.push_back(encodeItem(item));
    return qm_CompactJSONText(json { { "version", kFormatVersion }, { "items", std::move(list) } });
}

std::optional<std::vector<KeychainItem>> KeychainFileStore::decodeItems(const QByteArray& text)
{
    const QMResult<json> document = qm_ParseJSON(text);
    if (!document || !document->is_object())
        return std::nullopt;
    const auto version = document->find("version");
    const auto list = document->find("items");
    if (version == document->end() || !version->is_number_integer() || version->get<qint64>() != kFormatVersion
        || list == document->end() || !list->is_array())
        return std::nullopt;
    std::vector<KeychainItem> items;
    for (const json& value : *list) {
        std::optional<KeychainItem> item = decodeItem(value);
        // One bad item rejects the whole list. Skipping it would lose it for good at the next
        // save, which writes only what was loaded.
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

} // namespace platform
