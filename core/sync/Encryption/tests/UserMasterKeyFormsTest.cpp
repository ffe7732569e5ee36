// The master key's QR code, its copy in the private cloud database, and the
// keychain read that never takes an unreadable keychain for an empty one.

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/cloudkit/CloudDatabase.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>

#include <future>

namespace {

const QByteArray kFormsKey = QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898");

platform::CloudDatabase masterKeyDatabase()
{
    return platform::CloudContainer::withIdentifier(UserMasterKey::cloudContainerIdentifier()).privateDatabase();
}

std::optional<QMError> savedToCloud(const UserMasterKey& key)
{
    std::promise<std::optional<QMError>> done;
    key.saveToCloudKit([&](std::optional<QMError> error) { done.set_value(std::move(error)); });
    return done.get_future().get();
}

std::optional<QMError> deletedFromCloud(const UserMasterKey& key)
{
    std::promise<std::optional<QMError>> done;
    key.deleteFromCloudKit([&](std::optional<QMError> error) { done.set_value(std::move(error)); });
    return done.get_future().get();
}

std::pair<std::optional<UserMasterKey>, std::optional<QMError>> fetchedFromCloud(const QString& userID)
{
    std::promise<std::pair<std::optional<UserMasterKey>, std::optional<QMError>>> done;
    UserMasterKey::fetchCloudKitRecord(userID, [&](std::optional<UserMasterKey> key, std::optional<QMError> error) {
        done.set_value({ std::move(key), std::move(error) });
    });
    return done.get_future().get();
}

QList<UserMasterKey> allCloudKeys()
{
    std::promise<QList<UserMasterKey>> done;
    UserMasterKey::fetchAllKeysFromCloudKit([&](QList<UserMasterKey> keys) { done.set_value(std::move(keys)); });
    return done.get_future().get();
}

// Whether a 7x7 finder pattern (dark ring, light ring, dark 3x3 centre)
// starts at module (x, y).
bool hasFinderPattern(const QImage& modules, int x, int y)
{
    for (int dy = 0; dy < 7; ++dy) {
        for (int dx = 0; dx < 7; ++dx) {
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            const bool dark = ring != 2;
            if ((qGray(modules.pixel(x + dx, y + dy)) == 0) != dark)
                return false;
        }
    }
    return true;
}

class UserMasterKeyCloudTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(masterKeyDatabase().storePath()); }
    void TearDown() override { QFile::remove(masterKeyDatabase().storePath()); }
};

} // namespace

TEST(UserMasterKeyQRCodeTest, the_code_is_a_whole_multiple_of_its_modules_and_at_least_200_pixels)
{
    for (const QString& account : { QStringLiteral("4"), QStringLiteral("123456789012") }) {
        const UserMasterKey key(account, kFormsKey);
        const QImage modules = key.urlQRCodeModules();
        const QImage code = key.urlQRCode();
        ASSERT_FALSE(modules.isNull());
        ASSERT_FALSE(code.isNull());
        EXPECT_GE(code.width(), 200);
        EXPECT_EQ(code.width() % modules.width(), 0);
        EXPECT_EQ(code.width(), code.height());
        const int scale = code.width() / modules.width();
        EXPECT_LT(modules.width() * (scale - 1), 200) << "the smallest factor that reaches 200";
        // Every pixel repeats its module exactly: no smoothing, no grey.
        for (int y = 0; y < code.height(); ++y) {
            for (int x = 0; x < code.width(); ++x) {
                ASSERT_EQ(code.pixel(x, y), modules.pixel(x / scale, y / scale)) << x << "," << y;
            }
        }
        // Dark finder patterns in three corners, inside a light quiet zone.
        const int last = modules.width() - 4 - 7;
        EXPECT_TRUE(hasFinderPattern(modules, 4, 4));
        EXPECT_TRUE(hasFinderPattern(modules, last, 4));
        EXPECT_TRUE(hasFinderPattern(modules, 4, last));
        EXPECT_FALSE(hasFinderPattern(modules, last, last));
        EXPECT_EQ(qGray(modules.pixel(0, 0)), 255);
    }
}

TEST(UserMasterKeyQRCodeTest, longer_links_give_more_modules)
{
    const QImage shortCode = UserMasterKey(QStringLiteral("4"), kFormsKey).urlQRCodeModules();
    const QImage longCode = UserMasterKey(QString(80, QLatin1Char('9')), kFormsKey).urlQRCodeModules();
    EXPECT_GT(longCode.width(), shortCode.width());
}

TEST(UserMasterKeyCloudRecordTest, only_master_key_names_with_a_numeric_user_id_name_a_user)
{
    const struct {
        const char* name;
        std::optional<QString> userID;
    } cases[] = {
        { "Master Key - 12", QStringLiteral("12") },
        { "Master Key - 007", QStringLiteral("007") },
        { "Master Key - 12a", std::nullopt },
        { "Master Key - ", std::nullopt },
        { "x Master Key - 12", std::nullopt },
        { "Master Key -12", std::nullopt },
        { "master key - 12", std::nullopt },
    };
    for (const auto& test : cases)
        EXPECT_EQ(UserMasterKey::userIDFromRecordName(QString::fromUtf8(test.name)), test.userID) << test.name;
    EXPECT_EQ(UserMasterKey::cloudRecordName(QStringLiteral("42")), QStringLiteral("Master Key - 42"));
}

TEST_F(UserMasterKeyCloudTest, a_saved_copy_is_sealed_under_the_wrapping_key_and_reads_back)
{
    const UserMasterKey key(QStringLiteral("42"), kFormsKey);
    EXPECT_FALSE(savedToCloud(key));

    const QMResult<platform::CloudRecord> record = masterKeyDatabase().fetch(QStringLiteral("Master Key - 42"));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->recordType, QStringLiteral("UserMasterKey"));
    const QByteArray sealed = record->fields.value(QStringLiteral("encryptedMasterKey")).toByteArray();
    EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(sealed));
    EXPECT_FALSE(sealed.contains(kFormsKey));
    EXPECT_FALSE(platform::AtomicFile::read(masterKeyDatabase().storePath())->contains(kFormsKey));
    const std::optional<QMSyncSymmetricCryptor> wrapping
        = QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(QStringLiteral("42")));
    ASSERT_TRUE(wrapping);
    EXPECT_EQ(wrapping->decryptData(sealed), std::optional<QByteArray>(kFormsKey));

    const auto [fetched, error] = fetchedFromCloud(QStringLiteral("42"));
    EXPECT_FALSE(error);
    EXPECT_EQ(fetched, std::optional<UserMasterKey>(key));
}

TEST_F(UserMasterKeyCloudTest, a_second_save_reports_the_existing_copy_and_a_deleted_copy_is_gone)
{
    const UserMasterKey key(QStringLiteral("42"), kFormsKey);
    ASSERT_FALSE(savedToCloud(key));
    const std::optional<QMError> again = savedToCloud(UserMasterKey(QStringLiteral("42"), QByteArray(31, 'A')));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->is(platform::CloudErrorDomain, platform::CloudErrorServerRecordChanged));
    EXPECT_EQ(fetchedFromCloud(QStringLiteral("42")).first, std::optional<UserMasterKey>(key));

    EXPECT_FALSE(deletedFromCloud(key));
    const auto [fetched, error] = fetchedFromCloud(QStringLiteral("42"));
    EXPECT_FALSE(fetched);
    EXPECT_FALSE(error);
    const std::optional<QMError> deleteAgain = deletedFromCloud(key);
    ASSERT_TRUE(deleteAgain);
    EXPECT_TRUE(deleteAgain->is(platform::CloudErrorDomain, platform::CloudErrorUnknownItem));
}

TEST_F(UserMasterKeyCloudTest, an_unreadable_database_is_an_error_and_not_a_missing_copy)
{
    ASSERT_FALSE(savedToCloud(UserMasterKey(QStringLiteral("42"), kFormsKey)));
    ASSERT_TRUE(platform::AtomicFile::write(masterKeyDatabase().storePath(), "damaged", 0600).ok());
    const auto [fetched, error] = fetchedFromCloud(QStringLiteral("42"));
    EXPECT_FALSE(fetched);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(platform::CloudErrorDomain, platform::CloudErrorInternal));
    EXPECT_TRUE(allCloudKeys().isEmpty());
}

TEST_F(UserMasterKeyCloudTest, listing_every_copy_skips_records_that_give_no_key)
{
    ASSERT_FALSE(savedToCloud(UserMasterKey(QStringLiteral("1"), kFormsKey)));
    ASSERT_FALSE(savedToCloud(UserMasterKey(QStringLiteral("2"), QByteArray(31, 'B'))));
    platform::CloudRecord badName;
    badName.recordType = UserMasterKey::cloudRecordType();
    badName.recordName = QStringLiteral("Master Key - 12a");
    badName.fields.insert(QStringLiteral("encryptedMasterKey"),
        *QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(QStringLiteral("12")))
             ->encryptData(kFormsKey));
    platform::CloudRecord wrongKey = badName;
    wrongKey.recordName = QStringLiteral("Master Key - 3");
    platform::CloudRecord noField;
    noField.recordType = UserMasterKey::cloudRecordType();
    noField.recordName = QStringLiteral("Master Key - 4");
    noField.fields.insert(QStringLiteral("encryptedMasterKey"), QStringLiteral("text"));
    ASSERT_FALSE(masterKeyDatabase().modify({ badName, wrongKey, noField }, {}).error);

    const QList<UserMasterKey> keys = allCloudKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], UserMasterKey(QStringLiteral("1"), kFormsKey));
    EXPECT_EQ(keys[1], UserMasterKey(QStringLiteral("2"), QByteArray(31, 'B')));
    const auto [fetched, error] = fetchedFromCloud(QStringLiteral("3"));
    EXPECT_FALSE(fetched);
    EXPECT_FALSE(error);
}

namespace {

// A keychain whose current master-key item cannot be read (a locked or
// damaged store answers so) while the older host-scoped items still can.
class CurrentItemUnreadableBackend : public platform::KeychainBackend {
public:
    CurrentItemUnreadableBackend(std::shared_ptr<platform::KeychainBackend> inner, QString account)
        : m_inner(std::move(inner))
        , m_account(std::move(account))
    {
    }
    QString name() const override { return QStringLiteral("partly unreadable"); }
    QMStatus add(const platform::KeychainItem& item) override
    {
        ++m_changes;
        return m_inner->add(item);
    }
    QMResult<std::vector<platform::KeychainItem>> findAll(const platform::KeychainQuery& query) const override
    {
        if (query.account == m_account)
            return platform::keychainError(platform::KeychainErrorUnavailable);
        return m_inner->findAll(query);
    }
    QMStatus update(const platform::KeychainQuery& query, const platform::KeychainItemChanges& changes) override
    {
        ++m_changes;
        return m_inner->update(query, changes);
    }
    QMStatus remove(const platform::KeychainQuery& query) override
    {
        ++m_changes;
        return m_inner->remove(query);
    }
    QMStatus replace(const platform::KeychainQuery& existing, const platform::KeychainItem& item) override
    {
        ++m_changes;
        return m_inner->replace(existing, item);
    }
    int changes() const { return m_changes; }

private:
    std::shared_ptr<platform::KeychainBackend> m_inner;
    QString m_account;
    std::atomic<int> m_changes { 0 };
};

class UserMasterKeyUnreadableKeychainTest : public keychain_test::SharedKeychainTest { };

} // namespace

TEST_F(UserMasterKeyUnreadableKeychainTest, an_unreadable_current_item_never_falls_back_to_older_items)
{
    const QString legacyAccount = UserMasterKey::legacyHosts().first() + QStringLiteral(" - 42");
    platform::KeychainItem legacy;
    legacy.service = UserMasterKey::keychainService();
    legacy.account = legacyAccount;
    legacy.data = UserMasterKey(QStringLiteral("42"), kFormsKey).userString().toUtf8();
    ASSERT_TRUE(keychain().add(legacy).ok());

    // Readable: the older item is found and saved in the current form.
    auto backend = std::make_shared<CurrentItemUnreadableBackend>(keychain().backend(), QStringLiteral("41"));
    platform::Keychain::setSharedBackend(backend);
    EXPECT_FALSE(UserMasterKey::fromKeychain(QStringLiteral("41")));
    const QMResult<std::optional<UserMasterKey>> unreadable = UserMasterKey::lookUpInKeychain(QStringLiteral("41"));
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.error().is(platform::KeychainErrorDomain, platform::KeychainErrorUnavailable));
    EXPECT_EQ(backend->changes(), 0);

    auto unreadableFor42 = std::make_shared<CurrentItemUnreadableBackend>(backend, QStringLiteral("42"));
    platform::Keychain::setSharedBackend(unreadableFor42);
    EXPECT_FALSE(UserMasterKey::fromKeychain(QStringLiteral("42")));
    EXPECT_FALSE(UserMasterKey::lookUpInKeychain(QStringLiteral("42")).ok());
    EXPECT_EQ(unreadableFor42->changes(), 0) << "nothing is migrated from an older item";
    EXPECT_TRUE(linesWith(QStringLiteral("Lazily migrated")).isEmpty());
    EXPECT_TRUE(linesWith(QStringLiteral("No user key was found in keychain.")).isEmpty());
    EXPECT_FALSE(linesWith(QStringLiteral("The keychain cannot be read")).isEmpty());

    // The same older item is used once the keychain says "not found".
    platform::Keychain::setSharedBackend(backend);
    EXPECT_EQ(UserMasterKey::fromKeychain(QStringLiteral("42")),
        std::optional<UserMasterKey>(UserMasterKey(QStringLiteral("42"), kFormsKey)));
    EXPECT_GT(backend->changes(), 0);
}

TEST_F(UserMasterKeyUnreadableKeychainTest, an_unreadable_keychain_is_an_error_not_an_empty_one)
{
    const auto unavailable = makeKeychainUnavailable();
    const QMResult<std::optional<UserMasterKey>> key = UserMasterKey::lookUpInKeychain(QStringLiteral("42"));
    ASSERT_FALSE(key.ok());
    EXPECT_FALSE(UserMasterKey::fromKeychain(QStringLiteral("42")));
    EXPECT_EQ(unavailable->changeAttempts(), 0);
    EXPECT_TRUE(linesWith(QStringLiteral("No user key was found in keychain.")).isEmpty());
}
