// The master key: its alphabet, random keys, user strings, links, QR codes and keychain items.
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Text/QMStrictUTF8.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/foundation/Support/QMTestingProcess.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/keychain/Keychain.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

#include <QUrlQuery>

#include <array>
#include <mutex>

namespace {

// Turns a 31-character key into text and links and back, and keeps that text in the keychain.
// Stored items hold user strings, so a lookup passes through fromUserString(), and text that does
// not parse gives no key. The search goes from the current item to the host-scoped ones, and a hit
// there is written again by saveToKeychain(). Queries come in two widths: baseQuery() covers the
// whole service, accountQuery() one account. The user ID provider is process-wide state behind a
// mutex, and must be installed before keyForCurrentUser() can find anything.
constexpr int kKeyLength = 31;
// Exclusive end offsets of the printed groups: 0 to 6 gives six characters, 6 to 11 gives five,
// and so on up to 26 to 31. The last end must equal kKeyLength, or userString() would leave
// characters out.
constexpr std::array<int, 6> kGroupEnds { 6, 11, 16, 21, 26, 31 };

platform::KeychainQuery baseQuery()
{
    platform::KeychainQuery query;
    query.service = UserMasterKey::keychainService();
    return query;
}

// Leaves accessGroup and synchronizable at the query's defaults. saveToKeychain() sets both to aim
// at one kind of item; deletion uses the query as it is, to reach both kinds.
platform::KeychainQuery accountQuery(const QString& account)
{
    platform::KeychainQuery query = baseQuery();
    query.account = account;
    return query;
}

platform::KeychainItem keyItem(const QString& account, bool synchronizable, const QByteArray& data)
{
    platform::KeychainItem item;
    item.service = UserMasterKey::keychainService();
    item.account = account;
    item.accessGroup = QMKeychain::accessGroup();
    item.synchronizable = synchronizable;
    item.data = data;
    return item;
}

// Whether a failed read says nothing about the item (the keychain could not
// be read), as opposed to "there is no such item".
bool isUnreadableKeychain(const QMError& error)
{
    // Two domains are checked because notText() reports an item without valid text as
    // QMKeychainErrorItemNotFound. That makes the lookup go on to the older items instead of
    // stopping with an error.
    return !error.is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound)
        && !error.is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound);
}

QMError notText()
{
    return QMError::withDescription(
        QMKeychainErrorDomain, QMKeychainErrorItemNotFound, QStringLiteral("The keychain item does not hold text."));
}

// The text of the item stored for `account`, or why it cannot be had.
QMResult<QString> readItemText(const QString& account)
{
    const QMResult<platform::KeychainItem> item = platform::Keychain::shared().find(accountQuery(account));
    if (!item)
        return item.error();
    std::optional<QString> text = QMStrictUTF8Text(item->data);
    if (!text)
        return notText();
    return *text;
}

void migrateToModernKeychainItem(const UserMasterKey& key)
{
    // The outcome only goes to the log: the key has already been read, and the old item stays in
    // place for a later attempt.
    if (QMStatus saved = key.saveToKeychain(); !saved) {
        QMLogWarn("Unable to migrate master key to new hostname: %@", saved.error().localizedDescription());
        return;
    }
    QMLogInfo("Migrated key for %@ to modern hostname", key.accountID());
}

// The mutex and the provider are function-local statics, built on first use, so a provider can be
// installed even while other globals are still being initialized.
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

UserMasterKey::SignedInUserIDProvider& installedProvider()
{
    static UserMasterKey::SignedInUserIDProvider provider;
    return provider;
}

} // namespace

// I, O, S, 0, 1 and 5 are absent, so a typed key with one of them is refused by fromUserString().
// All letters are Latin-1, which is why one key byte stands for one character throughout.
const QString& UserMasterKey::alphabet()
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRTUVWXYZ2346789");
    return letters;
}

UserMasterKey UserMasterKey::randomKey(const QString& userID)
{
    const QByteArray letters = alphabet().toLatin1();
    QByteArray bytes(kKeyLength, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = letters.at(qsizetype(QRandomGenerator::system()->bounded(quint32(letters.size()))));
    return UserMasterKey(userID, bytes);
}

QString UserMasterKey::userString() const
{
    QStringList groups;
    int start = 0;
    for (int end : kGroupEnds) {
        groups.append(QString::fromLatin1(m_keyBytes.mid(start, end - start)));
        start = end;
    }
    return QStringLiteral("Q7-") + m_accountID + QLatin1Char('-') + groups.join(QLatin1Char('-'));
}

std::optional<UserMasterKey> UserMasterKey::fromUserString(const QString& userString)
{
    const QStringList parts = userString.split(QLatin1Char('-'));
    // Eight parts are the prefix, the account ID and six groups. An account ID that itself
    // contains "-" would give nine or more and is refused.
    if (parts.size() != 8 || parts.at(0) != QLatin1String("Q7"))
        return std::nullopt;
    const QString key = parts.mid(2).join(QString());
    if (key.size() != kKeyLength)
        return std::nullopt;
    for (QChar character : key) {
        if (!alphabet().contains(character, Qt::CaseSensitive))
            return std::nullopt;
    }
    // The characters have passed the alphabet check, so UTF-8 gives one byte for each and the key
    // gets exactly 31 bytes, as userString() expects.
    return UserMasterKey(parts.at(1), key.toUtf8());
}

QUrl UserMasterKey::url() const
{
    return QUrl(QStringLiteral("quillmark2://masterkey?userString=") + userString());
}

std::optional<UserMasterKey> UserMasterKey::fromURL(const QString& link)
{
    // Scheme and host are compared as written: the URL type would fold their
    // case before we could look.
    static const QRegularExpression pattern(QStringLiteral("^([^:/?#]+)://([^/?#]*)"));
    const QRegularExpressionMatch match = pattern.match(link);
    if (!match.hasMatch() || match.captured(1) != QLatin1String("quillmark2")
        || match.captured(2) != QLatin1String("masterkey"))
        return std::nullopt;
    // The pattern has vetted only the scheme and host. Strict mode turns down a malformed
    // remainder that tolerant parsing would try to repair.
    const QUrl url(link, QUrl::StrictMode);
    const QUrlQuery query(url);
    if (!url.isValid() || !query.hasQueryItem(QStringLiteral("userString")))
        return std::nullopt;
    // Percent escapes are undone before parsing, so "Q7%2D12" reads as "Q7-12".
    return fromUserString(query.queryItemValue(QStringLiteral("userString"), QUrl::FullyDecoded));
}

QString UserMasterKey::serviceSuffix()
{
    // Asked first, so a test run of a "-debug" bundle still gets " (Tests)". The suffix ends up in
    // the service name, which keeps deleteAllKeys() in a test run away from the items of ordinary
    // builds.
    if (isTestingProcess())
        return QStringLiteral(" (Tests)");
    if (platform::Bundle::main().bundleIdentifier().endsWith(QLatin1String("-debug")))
        return QStringLiteral(" (Dev)");
    return {};
}

QString UserMasterKey::keychainService()
{
    return QStringLiteral("Quillmark Master Encryption Key") + serviceSuffix();
}

QMStatus UserMasterKey::saveToKeychain() const
{
    platform::Keychain& keychain = platform::Keychain::shared();
    const QByteArray data = userString().toUtf8();
    // The order decides what a failure means. If the synchronizable save fails, the device-only
    // item has not been touched and the caller gets the error; if the second save fails, the key
    // is already stored, so the result is success, but the early return skips the notification.
    for (const bool synchronizable : { true, false }) {
        platform::KeychainQuery existing = accountQuery(m_accountID);
        existing.accessGroup = QMKeychain::accessGroup();
        // Limits the replacement to one kind; otherwise the second round could remove the item the
        // first has just written.
        existing.synchronizable
            = synchronizable ? platform::KeychainSynchronizable::Yes : platform::KeychainSynchronizable::No;
        platform::KeychainItem item = keyItem(m_accountID, synchronizable, data);
        item.accessibility = platform::KeychainAccessibility::AfterFirstUnlock;
        const QMStatus saved = keychain.replace(existing, item);
        if (saved)
            continue;
        if (synchronizable)
            return saved;
        QMLogError("Unable to save encyrption key to keychain: %@", saved.error().localizedDescription());
        return {};
    }
    // The block captures nothing, so this key may be destroyed before the notification goes out.
    platform::DispatchQueue::main().async([] {
        platform::NotificationCenter::defaultCenter().post(
            QMNotificationName::encryptionKeyStatusDidChangeNotification);
    });
    return {};
}

QMStatus UserMasterKey::deleteFromKeychain() const
{
    return platform::Keychain::shared().remove(accountQuery(m_accountID));
}

QMResult<std::optional<UserMasterKey>> UserMasterKey::lookUpInKeychain(const QString& userID)
{
    using Found = std::optional<UserMasterKey>;
    const QMResult<QString> text = readItemText(userID);
    if (text)
        return Found(fromUserString(*text));
    if (isUnreadableKeychain(text.error()))
        return text.error();
    for (const QString& host : legacyHosts()) {
        QMResult<Found> key = lookUpLegacyKeychainItem(userID, host);
        // A failed read and a found key both end the search. Only a readable keychain without a
        // usable key for this host leads on to the next host.
        if (!key || *key)
            return key;
    }
    QMLogInfo("No user key was found in keychain.");
    return Found();
}

std::optional<UserMasterKey> UserMasterKey::fromKeychain(const QString& userID)
{
    QMResult<std::optional<UserMasterKey>> key = lookUpInKeychain(userID);
    // An unreadable keychain and a missing key both come out as none here. A caller that must tell
    // them apart, for example before creating a new key, needs lookUpInKeychain().
    if (!key) {
        QMLogWarn("The keychain cannot be read, so the master key is out of reach: %@", key.error().description());
        return std::nullopt;
    }
    return *key;
}

QMResult<std::optional<UserMasterKey>> UserMasterKey::lookUpLegacyKeychainItem(
    const QString& userID, const QString& host)
{
    using Found = std::optional<UserMasterKey>;
    // For user "12" and the first legacy host this asks for the account "quillmark.fernwright.com
    // - 12".
    const QMResult<QString> text = readItemText(host + QStringLiteral(" - ") + userID);
    if (!text) {
        if (isUnreadableKeychain(text.error()))
            return text.error();
        return Found();
    }
    std::optional<UserMasterKey> key = fromUserString(*text);
    if (!key)
        return Found();
    QMLogInfo("Lazily migrated legacy key to modern hostname from legacy host %@", host);
    // Saves under the account ID parsed from the text. The host-scoped item is not removed, so
    // after a failed save the next lookup finds it again.
    migrateToModernKeychainItem(*key);
    return key;
}

std::optional<UserMasterKey> UserMasterKey::fromLegacyKeychainItem(const QString& userID, const QString& host)
{
    QMResult<std::optional<UserMasterKey>> key = lookUpLegacyKeychainItem(userID, host);
    return key ? *key : std::nullopt;
}

QStringList UserMasterKey::legacyHosts()
{
    return { QStringLiteral("quillmark.fernwright.com"), QMLegacyServerDomain };
}

std::optional<UserMasterKey> UserMasterKey::fromKeychain(const QMWebSession& session)
{
    if (!session.authToken)
        return std::nullopt;
    return fromKeychain(session.authToken->userID);
}

std::optional<UserMasterKey> UserMasterKey::keyForSession(const QMWebSession* session)
{
    if (!session) {
        QMLogError("Session should not be nil here in UserMasterKey.keyForCurrentUser. Why is session nil?");
        return std::nullopt;
    }
    return fromKeychain(*session);
}

std::optional<UserMasterKey> UserMasterKey::keyForCurrentUser()
{
    SignedInUserIDProvider provider;
    {
        // The provider is copied under the lock and called after its release. A provider that
        // itself calls setSignedInUserIDProvider() would otherwise deadlock, as the mutex is not
        // recursive.
        std::lock_guard lock(providerMutex());
        provider = installedProvider();
    }
    if (!provider)
        return std::nullopt;
    const std::optional<QString> userID = provider();
    // An empty ID counts as signed out, so the keychain is not searched for an empty account.
    if (!userID || userID->isEmpty())
        return std::nullopt;
    return fromKeychain(*userID);
}

void UserMasterKey::setSignedInUserIDProvider(SignedInUserIDProvider provider)
{
    std::lock_guard lock(providerMutex());
    // An empty function is accepted and makes keyForCurrentUser() give none.
    installedProvider() = std::move(provider);
}

void UserMasterKey::deleteAllKeys()
{
    platform::Keychain& keychain = platform::Keychain::shared();
    const QMResult<std::vector<platform::KeychainItem>> items = keychain.findAll(baseQuery());
    if (!items)
        return;
    // Results are dropped so that one failed removal, or an account already emptied by an earlier
    // pass, does not stop the rest.
    for (const platform::KeychainItem& item : *items)
        (void)keychain.remove(accountQuery(item.account));
}

bool UserMasterKey::markAllKeysSynchronizable(bool flag)
{
    platform::Keychain& keychain = platform::Keychain::shared();
    const QMResult<std::vector<platform::KeychainItem>> items = keychain.findAll(baseQuery());
    if (!items) {
        QMLogWarn("Unable to toggle synchronizability: %@", items.error().localizedDescription());
        return false;
    }
    for (const platform::KeychainItem& listed : *items) {
        // The listing supplies only the account names; the data is read afresh. An account listed
        // twice is rewritten twice, the second time from the item the first pass wrote.
        const QMResult<platform::KeychainItem> item = keychain.find(accountQuery(listed.account));
        if (!item) {
            QMLogWarn("Unable to toggle synchronizability: %@", item.error().localizedDescription());
            return false;
        }
        // Checked before the store is changed, so an item that is not valid UTF-8 ends the run
        // with its data untouched.
        if (!QMStrictUTF8Text(item->data)) {
            QMLogWarn("Unable to toggle synchronizability: %@", notText().localizedDescription());
            return false;
        }
        // The account's items go and the rewritten one comes in one store
        // change, so a failed save leaves the old items in place.
        const QMStatus saved
            = keychain.replace(accountQuery(listed.account), keyItem(listed.account, flag, item->data));
        if (!saved) {
            QMLogWarn("Unable to toggle synchronizability: %@", saved.error().localizedDescription());
            return false;
        }
    }
    return true;
}

void UserMasterKey::migrateAllKeysToRemoveHostname()
{
    const QMResult<std::vector<platform::KeychainItem>> items = platform::Keychain::shared().findAll(baseQuery());
    if (!items) {
        QMLogWarn("Unable to migrate master key to remove hostname: %@", items.error().localizedDescription());
        return;
    }
    for (const platform::KeychainItem& listed : *items) {
        // Current items carry the bare account ID, so " - " marks the older form. The host is not
        // compared with legacyHosts(), so items of other hosts are migrated too.
        if (!listed.account.contains(QLatin1String(" - ")))
            continue;
        const QMResult<QString> text = readItemText(listed.account);
        if (!text)
            continue;
        const std::optional<UserMasterKey> key = fromUserString(*text);
        if (!key)
            continue;
        migrateToModernKeychainItem(*key);
    }
}
