// The app-locking password and hint in the keychain item "Quillmark App Locking Password": reading,
// verifying and saving.
#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/Keychain/QMKeychainManager.h"
#include "core/foundation/Logging/QMLog.h"

#include <sodium.h>

#include <QStringList>

namespace {

// Initialises libsodium on first use, once per process: a local static is initialised a single
// time even when threads race. sodium_init gives 0 on first success, 1 when already initialised
// and -1 on failure, hence the test for 0 or more. A failure is remembered too, so later calls do
// not try again.
bool appLockSodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A stored value this code can verify: one of libsodium's encoded hashes.
bool isAppLockPasswordHash(const QByteArray& data)
{
    // crypto_pwhash_STRBYTES counts the terminating zero, so a text of exactly that size is
    // already too long. A zero byte inside is refused because the C functions would stop reading
    // there and check only part of the stored value.
    return !data.isEmpty() && data.size() < crypto_pwhash_STRBYTES && data.startsWith("$argon2")
        && !data.contains('\0');
}

QMError damagedAppLockItemError()
{
    return QMError::withDescription(
        QMKeychainErrorDomain, QMKeychainErrorUnavailable, QMAppLockingPasswordDamagedDescription);
}

} // namespace

// Service, account and access group select the item. The label takes no part in the search, since
// WardlockQuery::query() leaves it out; it is there for save() to write.
WardlockQuery QMAppLockingPassword::keychainQueryWithSharedBasicInfo()
{
    WardlockQuery query;
    query.setLabel(QMAppLockingPasswordKeychainName);
    query.setService(QMAppLockingPasswordKeychainName);
    query.setAccount(QMAppLockingPasswordKeychainName);
    query.setAccessGroup(QMKeychain::accessGroup());
    return query;
}

QMResult<QMAppLockingPassword> QMAppLockingPassword::lockingPasswordWithPassword(
    const QString& password, const std::optional<QString>& hint)
{
    if (!appLockSodiumReady())
        return QMError::withDescription(QMKeychainErrorDomain, QMKeychainErrorUnavailable,
            QStringLiteral("The password hashing library could not start."));
    // verifyPassword converts its candidate the same way. Both sides must hash the same bytes, or
    // a correct password would stop matching.
    const QByteArray utf8 = password.toUtf8();
    char encoded[crypto_pwhash_STRBYTES];
    // The two limits and the random salt are written into the encoded text, so verification reads
    // them from there. Hashes already saved keep verifying if other limits are chosen here.
    if (crypto_pwhash_str(encoded, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QMError::withDescription(QMKeychainErrorDomain, QMKeychainErrorUnavailable,
            QStringLiteral("There was not enough memory to protect the password."));
    // Building the array from a C string stops at the first zero, which drops the unused tail of
    // the buffer. With that padding kept, isAppLockPasswordHash would refuse the value.
    return QMAppLockingPassword(QByteArray(encoded), hint);
}

QMResult<std::optional<QMAppLockingPassword>> QMAppLockingPassword::lockingPasswordFromKeychain()
{
    const WardlockQuery query = keychainQueryWithSharedBasicInfo();
    // Attributes are listed before the data is read: this step alone decides whether a password
    // exists, and it supplies the hint, which fetchItemData does not return.
    const QMResult<std::vector<platform::KeychainItem>> items = QMKeychainManager::fetchAll(query);
    if (!items) {
        // No lock password set is a normal state, not a failure.
        if (items.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound)) {
            QMLogInfo("No lock screen keychain attributes (%@)", items.error().description());
            return std::optional<QMAppLockingPassword>();
        }
        QMLogError("Unable to retrieve lock screen keychain attributes due to error (%@)", items.error().description());
        return items.error();
    }
    const QMResult<QByteArray> data = QMKeychainManager::fetchItemData(query);
    if (!data) {
        QMLogError(
            "Unable to retrieve lock screen password from keychain due to error (%@)", data.error().description());
        // Listed a moment ago: whatever keeps it from being read, it exists.
        return data.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound) ? damagedAppLockItemError()
                                                                                   : data.error();
    }
    // Checked here so that a damaged item surfaces as an error at load time, instead of as a
    // password that no candidate can match.
    if (!isAppLockPasswordHash(*data)) {
        QMLogError("Unable to retrieve lock screen password from keychain due to error (%@)",
            damagedAppLockItemError().description());
        return damagedAppLockItemError();
    }
    // fetchAll never succeeds with an empty list, so front() is valid. A missing hint is saved as
    // an empty comment, so an empty comment reads back as no hint.
    const QString& comment = items->front().comment;
    return std::optional(QMAppLockingPassword(*data, comment.isEmpty() ? std::nullopt : std::optional(comment)));
}

bool QMAppLockingPassword::verifyPassword(const std::optional<QString>& candidate) const
{
    // Each of these cases answers false, which keeps the lock closed. The hash is checked again
    // because verification expects a zero-terminated encoded text.
    if (!candidate || !appLockSodiumReady() || !isAppLockPasswordHash(m_hash))
        return false;
    const QByteArray utf8 = candidate->toUtf8();
    const QByteArray hash = m_hash; // a terminated copy for the C interface
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

QMStatus QMAppLockingPassword::save() const
{
    WardlockQuery item = keychainQueryWithSharedBasicInfo();
    item.setPasswordData(m_hash);
    item.setComment(m_hint);
    // Set explicitly so that the process-wide default of QMWardlock does not apply to this item.
    item.setAccessibilityType(platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    const QMStatus saved = item.save();
    if (!saved)
        QMLogError(
            "Keychain query error when saving lock screen password to keychain (%@).", saved.error().description());
    return saved;
}

QString QMAppLockingPassword::description() const
{
    return QStringLiteral("<QMAppLockingPassword: hint:%1>").arg(m_hint.value_or(QStringLiteral("(none)")));
}
