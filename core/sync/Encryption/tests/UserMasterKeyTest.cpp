// The master key: user string rules, random keys, the keyed cryptor, test suffixes and its keychain
// items.
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "core/foundation/Support/QMTestingProcess.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <openssl/evp.h>

#include <functional>

using platform::KeychainItem;
using platform::KeychainQuery;
using platform::KeychainSynchronizable;

namespace {

const QByteArray kMasterKey = QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898");
const QString kUserString = QStringLiteral("Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898");

KeychainQuery accountQuery(const QString& account, KeychainSynchronizable sync = KeychainSynchronizable::Any)
{
    KeychainQuery query;
    query.service = UserMasterKey::keychainService();
    query.account = account;
    query.synchronizable = sync;
    return query;
}

KeychainItem rawItem(const QString& account, const QByteArray& data, bool synchronizable = false)
{
    KeychainItem item;
    item.service = UserMasterKey::keychainService();
    item.account = account;
    item.synchronizable = synchronizable;
    item.accessibility = platform::KeychainAccessibility::AfterFirstUnlock;
    item.data = data;
    return item;
}

using UserMasterKeyKeychainTest = keychain_test::SharedKeychainTest;

TEST(UserMasterKeyTest, user_strings_parse_only_when_every_rule_holds)
{
    const UserMasterKey key(QStringLiteral("42"), kMasterKey);
    EXPECT_EQ(key.userString(), kUserString);

    struct Case {
        QString text;
        std::optional<QString> account; // none: no key
    };
    const std::vector<Case> cases {
        { kUserString, QStringLiteral("42") },
        { QStringLiteral("Q7-42-A-B-C-D-E-FGHJKLMNPQRTUVWXYZ23467898"), QStringLiteral("42") },
        { QStringLiteral("Q7-77-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898"), QStringLiteral("77") },
        { QStringLiteral("Q7-42-abcdef-GHJKL-MNPQR-TUVWX-YZ234-67898"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-6789"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-678988"), std::nullopt },
        { QStringLiteral("Q8-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEFGHJKL-MNPQR-TUVWX-YZ234-67898"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-6789-8"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67890"), std::nullopt },
        { QStringLiteral("Q7-42-ABCDEI-GHJKL-MNPQR-TUVWX-YZ234-67898"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<UserMasterKey> parsed = UserMasterKey::fromUserString(c.text);
        ASSERT_EQ(parsed.has_value(), c.account.has_value()) << c.text.toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->accountID(), *c.account);
            EXPECT_EQ(parsed->keyBytes(), kMasterKey);
        }
    }
}

TEST(UserMasterKeyTest, random_keys_use_the_alphabet_and_round_trip)
{
    const UserMasterKey key = UserMasterKey::randomKey(QStringLiteral("42"));
    ASSERT_EQ(key.keyBytes().size(), 31);
    for (char c : key.keyBytes())
        EXPECT_TRUE(UserMasterKey::alphabet().contains(QLatin1Char(c))) << c;
    const QStringList parts = key.userString().split('-');
    ASSERT_EQ(parts.size(), 8);
    QList<qsizetype> sizes;
    for (const QString& group : parts.mid(2))
        sizes.append(group.size());
    EXPECT_EQ(sizes, (QList<qsizetype> { 6, 5, 5, 5, 5, 5 }));
    EXPECT_EQ(UserMasterKey::fromUserString(key.userString()), key);
    EXPECT_NE(UserMasterKey::randomKey(QStringLiteral("42")), key);
}

// The key that seals the user's private key on the server: PBKDF2-HMAC-
// SHA256, 100,000 rounds, over the key characters salted with the account
// ID; its blobs embed no key (format 0).
TEST(UserMasterKeyTest, the_master_key_cryptor_is_keyed_from_the_characters_and_the_account)
{
    const UserMasterKey key(QStringLiteral("42"), kMasterKey);
    QByteArray stretched(32, Qt::Uninitialized);
    ASSERT_EQ(
        PKCS5_PBKDF2_HMAC(kMasterKey.constData(), int(kMasterKey.size()), reinterpret_cast<const unsigned char*>("42"),
            2, 100000, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(stretched.data())),
        1);
    const std::optional<QMSyncSymmetricCryptor> expected = QMSyncSymmetricCryptor::initWithKeyData(stretched);
    ASSERT_TRUE(expected);

    const QByteArray pem("-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n");
    const std::optional<QByteArray> sealed = key.cryptor()->encryptData(pem);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(Q7BinaryVersion(*sealed), 0u);
    EXPECT_EQ(expected->decryptData(*sealed), pem);
    EXPECT_EQ(key.cryptor()->decryptData(*expected->encryptData(pem)), pem);

    const UserMasterKey otherAccount(QStringLiteral("43"), kMasterKey);
    EXPECT_FALSE(otherAccount.cryptor()->decryptData(*sealed)) << "the account ID is the salt";
}

TEST(UserMasterKeyTest, service_carries_the_test_suffix_in_a_test_run)
{
    const bool wasMarked = isTestingProcess();
    setTestingProcess(true);
    EXPECT_EQ(UserMasterKey::keychainService(), QStringLiteral("Quillmark Master Encryption Key (Tests)"));
    setTestingProcess(false);
    EXPECT_EQ(UserMasterKey::keychainService(), QStringLiteral("Quillmark Master Encryption Key"));
    setTestingProcess(wasMarked);
}

TEST_F(UserMasterKeyKeychainTest, saving_writes_a_synchronizable_and_a_device_item_and_announces_it)
{
    // A key an earlier test saved may still have its announcement queued.
    platform::DispatchQueue::drainMainQueue();
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QMNotificationName::encryptionKeyStatusDidChangeNotification, nullptr, {},
        [&](const platform::Notification&) { ++posted; });
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("42"), "old", true)).ok());

    ASSERT_TRUE(UserMasterKey(QStringLiteral("42"), kMasterKey).saveToKeychain().ok());

    const auto items = keychain().findAll(accountQuery(QStringLiteral("42")));
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 3u) << "the old item had no group, so it is not the same item";
    int synchronizable = 0;
    for (const KeychainItem& item : *items) {
        if (item.accessGroup != QMKeychain::accessGroup())
            continue;
        EXPECT_EQ(item.data, kUserString.toUtf8());
        EXPECT_EQ(item.accessibility, platform::KeychainAccessibility::AfterFirstUnlock);
        synchronizable += item.synchronizable ? 1 : 0;
    }
    EXPECT_EQ(synchronizable, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return posted == 1;
    }));

    // Saving again replaces the two items instead of adding more.
    ASSERT_TRUE(UserMasterKey(QStringLiteral("42"), kMasterKey).saveToKeychain().ok());
    EXPECT_EQ(keychain().findAll(accountQuery(QStringLiteral("42")))->size(), 3u);
}

TEST_F(UserMasterKeyKeychainTest, marking_keys_rewrites_each_account_as_one_item_with_the_flag_and_group)
{
    ASSERT_TRUE(UserMasterKey(QStringLiteral("42"), kMasterKey).saveToKeychain().ok());
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("7"), "Q7-7-xyz")).ok());
    KeychainItem unrelated = rawItem(QStringLiteral("42"), "other");
    unrelated.service = QStringLiteral("Another Service");
    ASSERT_TRUE(keychain().add(unrelated).ok());

    for (const bool flag : { true, false }) {
        SCOPED_TRACE(flag);
        ASSERT_TRUE(UserMasterKey::markAllKeysSynchronizable(flag));
        for (const auto& [account, data] : { std::pair { QStringLiteral("42"), kUserString.toUtf8() },
                 std::pair { QStringLiteral("7"), QByteArrayLiteral("Q7-7-xyz") } }) {
            const auto items = keychain().findAll(accountQuery(account));
            ASSERT_TRUE(items.ok());
            ASSERT_EQ(items->size(), 1u) << account.toStdString();
            EXPECT_EQ(items->front().synchronizable, flag);
            EXPECT_EQ(items->front().accessGroup, QMKeychain::accessGroup());
            EXPECT_EQ(items->front().data, data);
        }
    }
    KeychainQuery other;
    other.service = QStringLiteral("Another Service");
    EXPECT_EQ(keychain().find(other)->data, QByteArrayLiteral("other"));
    EXPECT_TRUE(linesWith(QStringLiteral("Unable to toggle")).isEmpty());
}

// Each way of failing: false, the warning with the error, and no key lost.
TEST_F(UserMasterKeyKeychainTest, marking_keys_fails_with_a_warning_and_keeps_every_key)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expectedError;
    };
    const std::vector<Case> cases {
        { "no items", [] {}, QStringLiteral("could not be found in the keychain") },
        { "not text", [] { ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("9"), QByteArray("\xff\xfe", 2))).ok()); },
            QStringLiteral("does not hold text") },
        { "store cannot be written",
            [] {
                ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("9"), kUserString.toUtf8(), true)).ok());
                failWrites();
            },
            QStringLiteral("The keychain is not available.") },
        { "store cannot be read", [] { damageStore(); }, QStringLiteral("The keychain is not available.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange();
        const auto before = keychain().findAll({});
        const int linesBefore = linesWith(QStringLiteral("Unable to toggle synchronizability: ")).size();

        EXPECT_FALSE(UserMasterKey::markAllKeysSynchronizable(false));

        const QStringList lines = linesWith(QStringLiteral("Unable to toggle synchronizability: "));
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_TRUE(lines.back().contains(c.expectedError)) << lines.back().toStdString();
        platform::AtomicFile::setHooks({});
        const auto after = keychain().findAll({});
        ASSERT_EQ(after.ok(), before.ok());
        if (before.ok()) {
            EXPECT_EQ(*after, *before);
        }
    }
}

TEST_F(UserMasterKeyKeychainTest, host_scoped_keys_are_saved_in_the_current_form_and_kept)
{
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("sync.example.com - 42"), kUserString.toUtf8())).ok());
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("old.example.com - 8"), "not a user string")).ok());
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("old.example.com - 9"), QByteArray("\xc3", 1))).ok());
    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("5"), "Q7-5-unparsed")).ok());

    UserMasterKey::migrateAllKeysToRemoveHostname();

    const auto current = keychain().findAll(accountQuery(QStringLiteral("42")));
    ASSERT_TRUE(current.ok());
    ASSERT_EQ(current->size(), 2u);
    EXPECT_NE(current->at(0).synchronizable, current->at(1).synchronizable);
    EXPECT_EQ(current->at(0).data, kUserString.toUtf8());
    EXPECT_TRUE(keychain().find(accountQuery(QStringLiteral("sync.example.com - 42"))).ok()) << "the old item stays";
    for (const char* absent : { "8", "9" }) {
        const auto found = keychain().find(accountQuery(QString::fromLatin1(absent)));
        ASSERT_FALSE(found.ok()) << absent;
        EXPECT_TRUE(found.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound)) << absent;
    }
    EXPECT_EQ(keychain().findAll({})->size(), 6u);
    EXPECT_EQ(linesWith(QStringLiteral("Migrated key for 42 to modern hostname")).size(), 1);
}

TEST_F(UserMasterKeyKeychainTest, migration_logs_why_it_cannot_start_or_save)
{
    UserMasterKey::migrateAllKeysToRemoveHostname();
    QStringList lines = linesWith(QStringLiteral("Unable to migrate master key to remove hostname: "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(QStringLiteral("could not be found in the keychain")));

    ASSERT_TRUE(keychain().add(rawItem(QStringLiteral("sync.example.com - 42"), kUserString.toUtf8())).ok());
    failWrites();
    UserMasterKey::migrateAllKeysToRemoveHostname();
    lines = linesWith(QStringLiteral("Unable to migrate master key to new hostname: "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(QStringLiteral("The keychain is not available.")));
    EXPECT_TRUE(linesWith(QStringLiteral("Migrated key for")).isEmpty());
}

} // namespace

namespace {

TEST(UserMasterKeyLinkTest, links_give_the_key_only_with_the_exact_scheme_host_and_item)
{
    const UserMasterKey key(QStringLiteral("42"), kMasterKey);
    EXPECT_EQ(key.url().toString(), QStringLiteral("quillmark2://masterkey?userString=") + kUserString);
    struct Case {
        const char* link;
        bool gives;
    };
    const Case cases[] = {
        { "quillmark2://masterkey?userString=Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898", true },
        { "QUILLMARK2://masterkey?userString=Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898", false },
        { "quillmark2://otherhost?userString=Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898", false },
        { "quillmark2://masterkey?other=Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898", false },
        { "quillmark2://masterkey", false },
        { "quillmark2://MASTERKEY?userString=Q7-42-ABCDEF-GHJKL-MNPQR-TUVWX-YZ234-67898", false },
        { "quillmark2://masterkey?userString=Q7-42-abcdef-GHJKL-MNPQR-TUVWX-YZ234-67898", false },
    };
    for (const Case& c : cases) {
        const std::optional<UserMasterKey> parsed = UserMasterKey::fromURL(QString::fromUtf8(c.link));
        EXPECT_EQ(parsed.has_value(), c.gives) << c.link;
        if (c.gives && parsed) {
            EXPECT_EQ(*parsed, key) << c.link;
        }
    }
    EXPECT_EQ(UserMasterKey::fromURL(key.url().toString()), key);
}

TEST_F(UserMasterKeyKeychainTest, reading_prefers_the_current_item_then_the_legacy_hosts_in_order)
{
    const UserMasterKey key(QStringLiteral("42"), kMasterKey);
    const QStringList hosts = UserMasterKey::legacyHosts();
    ASSERT_EQ(hosts.size(), 2);
    const QByteArray otherKey = QByteArrayLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    struct Case {
        const char* name;
        std::vector<KeychainItem> items;
        std::optional<UserMasterKey> expected;
        bool migrates;
    };
    const Case cases[] = {
        { "nothing stored", {}, std::nullopt, false },
        { "current item", { rawItem(QStringLiteral("42"), kUserString.toUtf8()) }, key, false },
        { "current item that does not parse stops the search",
            { rawItem(QStringLiteral("42"), "not a key"),
                rawItem(hosts[0] + QStringLiteral(" - 42"), kUserString.toUtf8()) },
            std::nullopt, false },
        { "legacy domain first",
            { rawItem(hosts[1] + QStringLiteral(" - 42"),
                  UserMasterKey(QStringLiteral("42"), otherKey).userString().toUtf8()),
                rawItem(hosts[0] + QStringLiteral(" - 42"), kUserString.toUtf8()) },
            key, true },
        { "current domain when the legacy one is missing",
            { rawItem(hosts[1] + QStringLiteral(" - 42"), kUserString.toUtf8()) }, key, true },
        { "not UTF-8 falls back to legacy",
            { rawItem(QStringLiteral("42"), QByteArray("\xff\xfe", 2)),
                rawItem(hosts[1] + QStringLiteral(" - 42"), kUserString.toUtf8()) },
            key, true },
    };
    for (const Case& c : cases) {
        reset();
        for (const KeychainItem& item : c.items)
            ASSERT_TRUE(keychain().add(item).ok()) << c.name;
        EXPECT_EQ(UserMasterKey::fromKeychain(QStringLiteral("42")), c.expected) << c.name;
        if (c.migrates) {
            const auto current = keychain().findAll(accountQuery(QStringLiteral("42"), KeychainSynchronizable::Yes));
            ASSERT_TRUE(current.ok()) << c.name;
            EXPECT_EQ(current->front().data, kUserString.toUtf8()) << c.name;
            for (const KeychainItem& item : c.items)
                EXPECT_TRUE(keychain().findAll(accountQuery(item.account)).ok())
                    << c.name << ": " << item.account.toStdString() << " stays";
        }
    }
    EXPECT_FALSE(linesWith(QStringLiteral("No user key was found in keychain.")).isEmpty());
}

TEST_F(UserMasterKeyKeychainTest, the_current_users_key_comes_from_the_provider_and_deletion_removes_every_key)
{
    const UserMasterKey key(QStringLiteral("42"), kMasterKey);
    ASSERT_TRUE(key.saveToKeychain().ok());
    ASSERT_TRUE(UserMasterKey(QStringLiteral("7"), kMasterKey).saveToKeychain().ok());

    UserMasterKey::setSignedInUserIDProvider({});
    EXPECT_FALSE(UserMasterKey::keyForCurrentUser()) << "signed out";
    UserMasterKey::setSignedInUserIDProvider([] { return std::optional<QString>(QStringLiteral("42")); });
    EXPECT_EQ(UserMasterKey::keyForCurrentUser(), key);
    EXPECT_TRUE(UserMasterKeyObjC::localMasterKeyExists());

    // A session's key is its token's user's.
    const QMWebSession signedIn { QUrl(QStringLiteral("https://sync.example.com")),
        QMWebAuthToken { QStringLiteral("7"), QStringLiteral("t"), {} } };
    EXPECT_EQ(UserMasterKey::keyForSession(&signedIn), UserMasterKey(QStringLiteral("7"), kMasterKey));
    EXPECT_FALSE(UserMasterKey::fromKeychain(QMWebSession { signedIn.baseURL, std::nullopt })) << "no token";
    EXPECT_FALSE(UserMasterKey::keyForSession(nullptr));
    EXPECT_FALSE(linesWith(QStringLiteral("Why is session nil?")).isEmpty());

    ASSERT_TRUE(key.deleteFromKeychain().ok());
    EXPECT_FALSE(keychain().findAll(accountQuery(QStringLiteral("42"))).ok());
    EXPECT_TRUE(keychain().findAll(accountQuery(QStringLiteral("7"))).ok());

    UserMasterKeyObjC::deleteAllKeys();
    EXPECT_FALSE(keychain().findAll(accountQuery(QStringLiteral("7"))).ok());
    EXPECT_FALSE(UserMasterKeyObjC::localMasterKeyExists());
    UserMasterKey::setSignedInUserIDProvider({});
}

} // namespace
