// Key storage: access groups, service suffixes, resaving the vault key, unreadable keychains and
// deleting all keys.
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFileInfo>

using platform::KeychainItem;
using platform::KeychainQuery;

namespace {

// Access group, accessibility and synchronizable keep their defaults, so a test that cares about
// one of them sets it on the returned item.
KeychainItem item(const QString& service, const QString& account, const QByteArray& data = "data")
{
    KeychainItem result;
    result.service = service;
    result.account = account;
    result.data = data;
    return result;
}

// Account and access group stay open, so findAll with this query also turns up duplicates of a
// service that differ in those fields.
KeychainQuery serviceQuery(const QString& service)
{
    KeychainQuery query;
    query.service = service;
    return query;
}

class CryptoKeyManagerStorageTest : public keychain_test::SharedKeychainTest {
protected:
    // The base class prepares the keychain first. Key files are then redirected to a scratch
    // folder nested in m_root, which leaves room beside the folder to check that nothing outside
    // it is touched.
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        m_root = testsupport::makeScratchDirectory(QStringLiteral("keystore"));
        m_folder = QDir(m_root).filePath(QStringLiteral("SyncKeys"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        CryptoKeyManagerObjC::setKeyStoreFolder(m_folder);
    }
    void TearDown() override
    {
        // The folder override is static and outlives the fixture, so it is cleared here; otherwise
        // the next test would inherit a path from this one.
        CryptoKeyManagerObjC::setKeyStoreFolder(QString());
        SharedKeychainTest::TearDown();
    }

    // Creates missing parent folders, so nested paths work. A failed ASSERT leaves this helper but
    // not the calling test, which carries on with the failure recorded.
    void writeFile(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(platform::AtomicFile::write(path, "key").ok());
    }

    QString m_root;
    QString m_folder;
};

TEST(QMKeychainTest, access_group_uses_the_secondary_team_only_for_the_release_mobile_app)
{
    const QString primary = QMKeychain::accessGroup(QStringLiteral("com.fernwright.quillmark"));
    EXPECT_TRUE(primary.endsWith(QStringLiteral(".quillmark-access-group")));
    // The bare suffix would satisfy endsWith, so the length check proves that something stands in
    // front of it.
    EXPECT_GT(primary.size(), QStringLiteral(".quillmark-access-group").size());
    EXPECT_EQ(QMKeychain::accessGroup(QString()), primary);
    // This identifier begins with the release mobile identifier, so a plain prefix match would
    // wrongly give it the secondary group. The ".share" identifier below continues with a dot
    // instead and does belong to that group.
    EXPECT_EQ(QMKeychain::accessGroup(QStringLiteral("com.fernwright.quillmark-ios-debug")), primary);
    const QString secondary = QMKeychain::accessGroup(QStringLiteral("com.fernwright.quillmark-ios"));
    EXPECT_NE(secondary, primary);
    EXPECT_TRUE(secondary.endsWith(QStringLiteral(".quillmark-access-group")));
    EXPECT_EQ(QMKeychain::accessGroup(QStringLiteral("com.fernwright.quillmark-ios.share")), secondary);
}

TEST(CryptoKeyManagerServiceTest, the_service_suffix_marks_test_runs_before_debug_builds)
{
    struct Case {
        bool testRun;
        const char* bundleIdentifier;
        const char* suffix;
    };
    // The first row is both a test run and a debug build and expects " (Tests)", which fixes the
    // precedence. The last row shows that a release build gets no suffix.
    const std::vector<Case> cases {
        { true, "com.fernwright.quillmark-debug", " (Tests)" },
        { true, "com.fernwright.quillmark", " (Tests)" },
        { false, "com.fernwright.quillmark-debug", " (Dev)" },
        { false, "com.fernwright.quillmark", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CryptoKeyManager::serviceSuffix(c.testRun, QString::fromLatin1(c.bundleIdentifier)),
            QString::fromLatin1(c.suffix))
            << c.bundleIdentifier << " " << c.testRun;
    }
    // Called without arguments, serviceSuffix describes the running process, so the expected name
    // is built from it rather than written out.
    EXPECT_EQ(
        CryptoKeyManager::vaultKeyService(), QStringLiteral("Quillmark Vault Key") + CryptoKeyManager::serviceSuffix());
}

TEST_F(CryptoKeyManagerStorageTest, resaving_the_vault_key_gives_it_the_shared_group_and_keeps_its_bytes)
{
    KeychainItem old
        = item(CryptoKeyManager::vaultKeyService(), CryptoKeyManager::vaultKeyAccount(), QByteArray(16, '\x07'));
    // Set explicitly so the check after resaving can show that the attribute was carried over
    // along with the bytes.
    old.accessibility = platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    ASSERT_TRUE(keychain().add(old).ok());
    // Shares its account with the vault key but not its service, so a resave that selected items
    // by account alone would disturb it.
    ASSERT_TRUE(keychain().add(item(QStringLiteral("Unrelated"), QStringLiteral("Quillmark"))).ok());

    ASSERT_TRUE(CryptoKeyManager::resaveVaultKey().ok());

    const auto vault = keychain().findAll(serviceQuery(CryptoKeyManager::vaultKeyService()));
    ASSERT_TRUE(vault.ok());
    // One item means the old entry was replaced; adding a second one in the shared group would
    // leave two under the same service.
    ASSERT_EQ(vault->size(), 1u);
    EXPECT_EQ(vault->front().accessGroup, QMKeychain::accessGroup());
    EXPECT_EQ(vault->front().account, QStringLiteral("Quillmark"));
    EXPECT_EQ(vault->front().data, QByteArray(16, '\x07'));
    EXPECT_EQ(vault->front().accessibility, platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    EXPECT_FALSE(vault->front().synchronizable);
    EXPECT_TRUE(keychain().find(serviceQuery(QStringLiteral("Unrelated"))).ok());
}

TEST_F(CryptoKeyManagerStorageTest, resaving_without_a_vault_key_succeeds_and_creates_none)
{
    ASSERT_TRUE(CryptoKeyManager::resaveVaultKey().ok());
    const auto found = keychain().find(serviceQuery(CryptoKeyManager::vaultKeyService()));
    ASSERT_FALSE(found.ok());
    // The error code matters here: "not found" means the store could be read and was empty, while
    // an unreadable store reports "unavailable".
    EXPECT_TRUE(found.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound))
        << "the store was read and holds none: " << found.error().description().toStdString();
}

TEST_F(CryptoKeyManagerStorageTest, resaving_reports_a_keychain_that_cannot_be_read_or_written)
{
    ASSERT_TRUE(keychain().add(item(CryptoKeyManager::vaultKeyService(), CryptoKeyManager::vaultKeyAccount())).ok());
    failWrites();
    const QMStatus unwritable = CryptoKeyManager::resaveVaultKey();
    ASSERT_FALSE(unwritable.ok());
    EXPECT_TRUE(unwritable.error().is(platform::KeychainErrorDomain, platform::KeychainErrorUnavailable));
    // Empty hooks end the write failure set up by failWrites(). The lookup after it shows that the
    // failed resave did not remove the old item before its replacement was stored.
    platform::AtomicFile::setHooks({});
    EXPECT_TRUE(keychain().find(serviceQuery(CryptoKeyManager::vaultKeyService())).ok()) << "the old item stays";

    damageStore();
    const QMStatus unreadable = CryptoKeyManager::resaveVaultKey();
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.error().is(platform::KeychainErrorDomain, platform::KeychainErrorUnavailable));
}

TEST_F(CryptoKeyManagerStorageTest, deleting_all_keys_empties_the_folder_and_removes_the_old_store_items_only)
{
    writeFile(QDir(m_folder).filePath(QStringLiteral("Quillmark User(1)-abcdef.qmkeystorage")));
    writeFile(QDir(m_folder).filePath(QStringLiteral(".hidden")));
    writeFile(QDir(m_folder).filePath(QStringLiteral("nested/deeper/key.qmkeystorage")));
    const QString outside = QDir(m_root).filePath(QStringLiteral("outside.txt"));
    writeFile(outside);
    // The link points at the folder's own parent. Following it during deletion would reach
    // outside.txt and the key folder itself.
    ASSERT_TRUE(QFile::link(m_root, QDir(m_folder).filePath(QStringLiteral("link-to-root"))));

    const QString legacy = QStringLiteral("Quillmark Sync Encryption Key") + CryptoKeyManager::serviceSuffix();
    ASSERT_TRUE(keychain().add(item(legacy, QStringLiteral("1"))).ok());
    // Differs from the item before it in the synchronizable flag alone, so deletion has to cover
    // both kinds to leave none behind.
    KeychainItem synced = item(legacy, QStringLiteral("1"));
    synced.synchronizable = true;
    ASSERT_TRUE(keychain().add(synced).ok());
    ASSERT_TRUE(keychain().add(item(legacy, QStringLiteral("2"))).ok());
    // Stored under a service of its own, the vault key has to outlive the removal of the old sync
    // key items.
    ASSERT_TRUE(CryptoKeyManager::saveVaultKey(QByteArray(16, 'v')).ok());

    CryptoKeyManager::deleteAllKeys();

    EXPECT_TRUE(QFileInfo(m_folder).isDir());
    // Hidden brings in dot files and System brings in broken links; with the default filters
    // either could remain unnoticed.
    EXPECT_TRUE(
        QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside)) << "links are removed, not followed";
    const auto legacyLeft = keychain().findAll(serviceQuery(legacy));
    // A search without matches is an error here, not an empty list, so the check goes by the error
    // code.
    ASSERT_FALSE(legacyLeft.ok());
    EXPECT_TRUE(legacyLeft.error().is(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound));
    EXPECT_EQ(keychain().find(serviceQuery(CryptoKeyManager::vaultKeyService()))->data, QByteArray(16, 'v'));
    EXPECT_TRUE(linesWith(QStringLiteral("Unable to remove")).isEmpty()) << logLines().join('\n').toStdString();
}

TEST_F(CryptoKeyManagerStorageTest, deleting_all_keys_logs_a_keychain_it_cannot_read_and_still_empties_the_folder)
{
    writeFile(QDir(m_folder).filePath(QStringLiteral("key.qmkeystorage")));
    damageStore();
    CryptoKeyManager::deleteAllKeys();
    // The keychain failure must not stop the file part of the deletion, so the folder is checked
    // even though the store is damaged.
    EXPECT_TRUE(QDir(m_folder).isEmpty());
    const QStringList lines = linesWith(QStringLiteral("Unable to remove keys from keychain: "));
    ASSERT_EQ(lines.size(), 1) << logLines().join('\n').toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("The keychain is not available.")));
}

TEST_F(CryptoKeyManagerStorageTest, deleting_all_keys_without_a_folder_or_items_does_nothing_and_logs_nothing)
{
    CryptoKeyManagerObjC::setKeyStoreFolder(QDir(m_root).filePath(QStringLiteral("missing")));
    CryptoKeyManager::deleteAllKeys();
    // Deleting must not create the folder it was asked to empty.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_root).filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(linesWith(QStringLiteral("Unable to remove")).isEmpty());
}

} // namespace
