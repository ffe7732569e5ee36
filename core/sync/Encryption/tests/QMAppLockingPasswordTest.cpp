// The application lock password in the keychain: stored as a salted hash,
// verified by it, and never taken for "no password" when the keychain
// cannot be read.

#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"

#include <gtest/gtest.h>

namespace {

using keychain_test::SharedKeychainTest;

// Each test works on the keychain that the base fixture sets up. The helpers reach it from two
// sides: make() goes through QMAppLockingPassword, while storedItem() and storeRawItem() go around
// its hashing, so a test can compare what the class says with what the keychain holds.
class QMAppLockingPasswordTest : public SharedKeychainTest {
protected:
    // Hashes the text anew on each call and stores nothing; the item appears in the keychain only
    // once the caller runs save() on the result. A hint left out stays nullopt.
    static QMAppLockingPassword make(const QString& password, std::optional<QString> hint = std::nullopt)
    {
        QMResult<QMAppLockingPassword> made = QMAppLockingPassword::lockingPasswordWithPassword(password, hint);
        EXPECT_TRUE(made.ok());
        return *made;
    }

    // The raw item as another reader of the keychain file would see it.
    static std::optional<platform::KeychainItem> storedItem()
    {
        platform::KeychainQuery query;
        // The query names the service and leaves out account and access group, so the checks on
        // those two fields test the item itself and not the filter that found it.
        query.service = QMAppLockingPasswordKeychainName;
        QMResult<platform::KeychainItem> found = keychain().find(query);
        // A failed search and a missing item both become nullopt here, so callers assert on the
        // result before they read its fields.
        if (!found)
            return std::nullopt;
        return *found;
    }

    static void storeRawItem(const QByteArray& data)
    {
        // Starts from the class's own base query, so the raw bytes land in the item that
        // lockingPasswordFromKeychain() looks up. Only the hashing step is left out.
        WardlockQuery item = QMAppLockingPassword::keychainQueryWithSharedBasicInfo();
        item.setPasswordData(data);
        // A fatal assertion needs a function returning void, and it leaves only this helper, not
        // the test that called it.
        ASSERT_TRUE(item.save().ok());
    }
};

TEST_F(QMAppLockingPasswordTest, the_item_holds_a_salted_hash_and_the_hint_never_the_password)
{
    ASSERT_TRUE(make(QStringLiteral("correct horse"), QStringLiteral("a stable animal")).save().ok());
    const std::optional<platform::KeychainItem> item = storedItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->account, QMAppLockingPasswordKeychainName);
    EXPECT_EQ(item->label, QMAppLockingPasswordKeychainName);
    EXPECT_EQ(item->accessGroup, QMKeychain::accessGroup());
    EXPECT_EQ(item->comment, QStringLiteral("a stable animal"));
    EXPECT_EQ(item->accessibility, platform::KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    // The prefix check alone would still pass if the clear text were stored next to the hash, so
    // its absence is checked separately.
    EXPECT_FALSE(item->data.contains("correct horse"));
    EXPECT_TRUE(item->data.startsWith("$argon2id$"));

    // Hashing one text twice gives two different values, so a candidate cannot be checked by
    // hashing it again and comparing; it has to go through verifyPassword().
    EXPECT_NE(
        make(QStringLiteral("correct horse")).passwordHash(), make(QStringLiteral("correct horse")).passwordHash())
        << "each hash has its own salt";
}

TEST_F(QMAppLockingPasswordTest, a_saved_password_reads_back_and_verifies_only_its_own_text)
{
    // Letters outside ASCII make the result depend on the text encoding, which has to be the same
    // when hashing and when verifying.
    ASSERT_TRUE(make(QStringLiteral("pässwörd ✓"), QStringLiteral("umlauts")).save().ok());
    const QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read->has_value());
    const QMAppLockingPassword& stored = **read;
    EXPECT_EQ(stored.hint(), QStringLiteral("umlauts"));

    // The near misses show that the text is neither trimmed nor case-folded: one trailing space or
    // a capital P is enough to fail. A null string and an absent candidate are refused as well,
    // not treated as a match.
    const struct {
        std::optional<QString> candidate;
        bool verifies;
    } cases[] = {
        { QStringLiteral("pässwörd ✓"), true },
        { QStringLiteral("pässwörd ✓ "), false },
        { QStringLiteral("Pässwörd ✓"), false },
        { QStringLiteral("passwort"), false },
        { QString(), false },
        { std::nullopt, false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(stored.verifyPassword(test.candidate), test.verifies)
            << test.candidate.value_or("(none)").toStdString();
    // A description may end up in a log, so it must not carry the hash.
    EXPECT_FALSE(stored.description().contains(QString::fromLatin1(stored.passwordHash())));
}

TEST_F(QMAppLockingPasswordTest, saving_again_replaces_the_password_and_an_empty_hint_reads_as_none)
{
    ASSERT_TRUE(make(QStringLiteral("first"), QStringLiteral("one")).save().ok());
    // This save passes no hint, so the hint "one" from the first save must vanish with the first
    // password instead of staying on the item.
    ASSERT_TRUE(make(QStringLiteral("second")).save().ok());
    const QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_TRUE(read.ok() && read->has_value());
    EXPECT_FALSE((*read)->verifyPassword(QStringLiteral("first")));
    EXPECT_TRUE((*read)->verifyPassword(QStringLiteral("second")));
    EXPECT_EQ((*read)->hint(), std::nullopt);
}

TEST_F(QMAppLockingPasswordTest, no_item_reads_as_none_and_is_logged_as_a_normal_state)
{
    const QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    // Success with an empty optional means that no password is set, while an error means that the
    // state is unknown. Callers have to keep the two apart.
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->has_value());
    // No lock password is no failure: an info line, no error.
    EXPECT_EQ(linesWith(QStringLiteral("Unable to retrieve lock screen keychain attributes due to error")).size(), 0);
    int infoLines = 0;
    // Flushes before reading the messages, so that a line still on its way to the logger is
    // counted.
    platform::Log::flush();
    for (const platform::LogMessage& message : m_logger->messages()) {
        if (message.message.contains(QStringLiteral("No lock screen keychain attributes"))) {
            EXPECT_EQ(message.flag, static_cast<unsigned long>(QMLogFlagInfo));
            ++infoLines;
        }
    }
    // Exactly one line is expected: zero would hide the state, and two would mean that one read
    // logs it twice.
    EXPECT_EQ(infoLines, 1);
}

TEST_F(QMAppLockingPasswordTest, an_unreadable_keychain_or_a_damaged_item_is_an_error_not_no_password)
{
    storeRawItem("plain text from somewhere");
    QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_FALSE(read.ok()) << "an item that is no hash cannot open the lock";
    EXPECT_TRUE(read.error().is(QMKeychainErrorDomain, QMKeychainErrorUnavailable));

    // Replaces the damaged item with a good one, so the next error can come only from the keychain
    // being unavailable. Both causes give the same domain and code.
    ASSERT_TRUE(make(QStringLiteral("secret")).save().ok());
    makeKeychainUnavailable();
    read = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(QMKeychainErrorDomain, QMKeychainErrorUnavailable));
}

TEST_F(QMAppLockingPasswordTest, a_failed_save_is_reported_logged_and_keeps_the_old_password)
{
    // An old password has to be in place first, otherwise the failed save would have nothing to
    // keep.
    ASSERT_TRUE(make(QStringLiteral("old")).save().ok());
    failWrites();
    const QMStatus saved = make(QStringLiteral("new")).save();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(linesWith(QStringLiteral("Keychain query error when saving lock screen password to keychain")).size(), 1);
    // Clears the file hooks before reading back, so that the check sees the stored item under
    // normal file access.
    platform::AtomicFile::setHooks({});
    const QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_TRUE(read.ok() && read->has_value());
    EXPECT_TRUE((*read)->verifyPassword(QStringLiteral("old")));
}

} // namespace
