// The migrations that move the user's keys: they run against the keychain
// and key folder of the test's private container.

#include "MigrationTestSupport.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/services/Migrations/QMCoreRepairMigrations.h"
#include "core/services/Migrations/QMNamedMigrationBlocks.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"

#include "platform/keychain/Keychain.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace migrationtest;

namespace {

// Every test starts and ends with an empty, readable keychain.
class QMKeyMigrations : public ::testing::Test {
protected:
    // The keychain lives in files shared by all tests in the process, so it is cleared before each
    // test as well as after, in case an earlier run left something behind.
    void SetUp() override { clearKeychain(); }
    void TearDown() override
    {
        clearKeychain();
        // The folder setting outlives a test too; without this reset, later tests would keep using
        // the scratch folder of the journal key test.
        CryptoKeyManagerObjC::setKeyStoreFolder({});
    }

    static platform::Keychain& keychain() { return platform::Keychain::shared(); }

    // Removes the files directly instead of deleting items through the keychain, so it also clears
    // a store that can't be read, which two of the tests create. Removing a file that doesn't
    // exist merely returns false.
    static void clearKeychain()
    {
        QFile::remove(keychain().storePath());
        QFile::remove(keychain().keyPath());
    }

    // The defaults give an item with no access group that isn't synchronizable, the state from
    // which the migrations have to move keys.
    static void addItem(const QString& service, const QString& account, const QByteArray& data,
        const QString& accessGroup = {}, bool synchronizable = false)
    {
        platform::KeychainItem item;
        item.service = service;
        item.account = account;
        item.accessGroup = accessGroup;
        item.synchronizable = synchronizable;
        item.data = data;
        ASSERT_TRUE(keychain().add(item));
    }

    static std::vector<platform::KeychainItem> itemsOf(const QString& service)
    {
        platform::KeychainQuery query;
        query.service = service;
        // A lookup that fails reads as an empty list, so tests that expect items also check how
        // many there are.
        return keychain().findAll(query).valueOr({});
    }
};

// Stores the cursor that the access group migration is expected to clear. It has to be saved,
// since the block works in a context of its own and sees only what the store holds.
void addJournalSyncCursor(QMTestStore& store)
{
    inFreshContext(store, [](platform::ManagedObjectContext& context) {
        QMSyncCursor* cursor = QMSyncCursor::insertInManagedObjectContext(&context);
        cursor->setName(QStringLiteral("journalSync"));
        cursor->setCursor(QStringLiteral("c"));
        QMTestStore::save(context);
    });
}

} // namespace

TEST_F(QMKeyMigrations, master_keys_become_synchronizable_in_the_shared_access_group)
{
    const UserMasterKey key = UserMasterKey::randomKey(QStringLiteral("U1"));
    addItem(UserMasterKey::keychainService(), QStringLiteral("U1"), key.userString().toUtf8());

    QMTestStore store;
    // runBlock answers the error the block reported, so a false result here means success.
    EXPECT_FALSE(runBlock(store, QMMigrationMarkMasterKeySynchronizable));

    const std::vector<platform::KeychainItem> items = itemsOf(UserMasterKey::keychainService());
    // One item means the old entry was changed or replaced, not left beside a new one. It is an
    // ASSERT because the lines below index into the list.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].synchronizable);
    EXPECT_EQ(items[0].accessGroup, QMKeychain::accessGroup());
    EXPECT_EQ(items[0].account, QStringLiteral("U1"));
    EXPECT_EQ(items[0].data, key.userString().toUtf8()) << "the key itself is kept";
}

TEST_F(QMKeyMigrations, marking_keys_synchronizable_completes_without_keys_or_with_an_unreadable_keychain)
{
    for (const bool unreadable : { false, true }) {
        SCOPED_TRACE(unreadable ? "unreadable keychain" : "no keys");
        // SetUp runs once for the whole test, so the second pass has to clear the keychain itself.
        clearKeychain();
        if (unreadable) {
            // After clearing, the keychain's folder may not exist yet, and opening the file for
            // writing doesn't create folders.
            QDir().mkpath(keychain().directory());
            // The file object ends with this block, which closes it and writes out its text before
            // the migration reads the keychain.
            QFile store(keychain().storePath());
            ASSERT_TRUE(store.open(QIODevice::WriteOnly));
            store.write("not a keychain");
        }
        QMTestStore store;
        EXPECT_FALSE(runBlock(store, QMMigrationMarkMasterKeySynchronizable)) << "its outcome is ignored";
    }
}

TEST_F(QMKeyMigrations, host_scoped_master_keys_move_and_stored_journal_keys_are_deleted)
{
    const UserMasterKey key = UserMasterKey::randomKey(QStringLiteral("U2"));
    // The account has a host name in front of the user: "old-host - U2" has to become reachable as
    // plain "U2".
    addItem(UserMasterKey::keychainService(), QStringLiteral("old-host - U2"), key.userString().toUtf8());
    const QString legacyService = QStringLiteral("Quillmark Sync Encryption Key") + CryptoKeyManager::serviceSuffix();
    addItem(legacyService, QStringLiteral("J1"), "legacy");
    addItem(legacyService, QStringLiteral("J2"), "legacy");
    // A control item: the vault key has its own service name, so the clean-up of the older service
    // must leave it alone.
    addItem(CryptoKeyManager::vaultKeyService(), CryptoKeyManager::vaultKeyAccount(), QByteArray(16, 'v'),
        QMKeychain::accessGroup());

    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("journal-keys"));
    // Must come before the block runs, so that the migration empties this scratch folder and not
    // the usual one.
    CryptoKeyManagerObjC::setKeyStoreFolder(folder);
    for (const QString& name : { QStringLiteral("J1"), QStringLiteral("J1.private"), QStringLiteral("J2") }) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("key bytes");
    }

    QMTestStore store;
    EXPECT_FALSE(runBlock(store, QMMigrationEncryptionKeysToHostIndependent));

    QStringList accounts;
    // Asks for an item under "U2" and for the same key in every item found, without fixing how
    // many items there are.
    for (const platform::KeychainItem& item : itemsOf(UserMasterKey::keychainService())) {
        accounts.append(item.account);
        EXPECT_EQ(item.data, key.userString().toUtf8());
    }
    EXPECT_TRUE(accounts.contains(QStringLiteral("U2"))) << accounts.join(", ").toStdString();
    EXPECT_TRUE(itemsOf(legacyService).empty()) << "the older key store's items are removed";
    EXPECT_EQ(itemsOf(CryptoKeyManager::vaultKeyService()).size(), 1u) << "the vault key stays";
    EXPECT_TRUE(QDir(folder).exists()) << "the folder itself stays";
    // Hidden files are listed as well, so none can be left unnoticed; "." and ".." are left out
    // because they would keep the list from ever being empty.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(QMKeyMigrations, vault_key_is_stored_again_in_the_shared_group_and_the_journal_cursor_goes)
{
    const QByteArray vaultKey(16, 'k');
    addItem(CryptoKeyManager::vaultKeyService(), CryptoKeyManager::vaultKeyAccount(), vaultKey);
    QMTestStore store;
    addJournalSyncCursor(store);

    // Created before the block runs so that it catches the messages logged along the way.
    storeside::LogCapture logs;
    EXPECT_FALSE(runBlock(store, QMMigrationMakeKeysAccessibleToAccessGroup));

    const std::vector<platform::KeychainItem> items = itemsOf(CryptoKeyManager::vaultKeyService());
    ASSERT_EQ(items.size(), 1u) << "the item without a group is replaced, not joined by a second";
    EXPECT_EQ(items[0].accessGroup, QMKeychain::accessGroup());
    EXPECT_EQ(items[0].accessibility, platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    EXPECT_FALSE(items[0].synchronizable);
    EXPECT_EQ(items[0].data, vaultKey);
    // runBlock doesn't save, and countOf reads through a fresh context, so a count of 0 shows that
    // the block saved the deletion itself.
    EXPECT_EQ(countOf<QMSyncCursor>(store), 0);
    const QStringList messages = logs.messages();
    EXPECT_TRUE(messages.contains("Clearing the journal sync cursor to download all keys again."));
    EXPECT_TRUE(messages.contains("Success making keys accessible to access group."));
}

TEST_F(QMKeyMigrations, an_unreadable_keychain_fails_the_access_group_migration_and_keeps_the_cursor)
{
    QDir().mkpath(keychain().directory());
    {
        // The inner scope closes the file, so the unreadable text is on disk before the migration
        // starts.
        QFile file(keychain().storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a keychain");
    }
    QMTestStore store;
    addJournalSyncCursor(store);

    storeside::LogCapture logs;
    const std::optional<QMError> error = runBlock(store, QMMigrationMakeKeysAccessibleToAccessGroup);

    // Stops the test here if there is no error, since the lines below dereference it.
    ASSERT_TRUE(error) << "a vault key that cannot be stored again fails the migration";
    EXPECT_TRUE(error->is(platform::KeychainErrorDomain, platform::KeychainErrorUnavailable))
        << error->description().toStdString();
    // The cursor may go only once the key has been stored again; after a failure it has to be
    // still there.
    EXPECT_EQ(countOf<QMSyncCursor>(store), 1);
    const QStringList messages = logs.messages();
    // The expected message is built from the returned error, so the log and the caller must report
    // the same failure.
    EXPECT_TRUE(messages.contains("Error making keys accessible to access group: " + error->localizedDescription()))
        << messages.join('\n').toStdString();
    EXPECT_FALSE(messages.contains("Success making keys accessible to access group."));
}
