// The key import window with its outside world replaced: a candidate key,
// typed, scanned or read from a picture, is taken only when it opens the
// account's sealed user key and belongs to the signed-in account; then the
// user key is stored, the master key saved, the other screens told and the
// journals synced, and nothing scanned afterwards counts.

#include "QMXKit/Account/PrefsImportCryptoKeyViewController.h"
#include "QMXKit/Account/QRCodeReader.h"
#include "QMXKit/Account/QRScanningView.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace encryption_key_import_test {

const QString accountID = QStringLiteral("4711");
const QByteArray privateKeyPEM(
    "-----BEGIN PRIVATE KEY-----\nMIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEA\n-----END PRIVATE KEY-----\n");

struct FakeAccount {
    explicit FakeAccount(UserMasterKey accountKey)
        : key(std::move(accountKey))
    {
        sealed = key.cryptor()->encryptData(privateKeyPEM).value();
    }

    PrefsImportCryptoKeyEnvironment environment()
    {
        PrefsImportCryptoKeyEnvironment environment;
        environment.userExpectsKey = [this] { return expectsKey; };
        environment.fetchUserKey = [this](std::function<void(QMResult<std::optional<QMWebUserKey>>)> completion) {
            pendingFetch = std::move(completion);
        };
        environment.sessionUserID = [this] { return sessionUserID; };
        environment.importUserKeyPair = [this](const QString& userID, const QByteArray& pem) {
            imported.append({ userID, pem });
            return true;
        };
        environment.saveMasterKey = [this](const UserMasterKey& saved) {
            savedKeys.append(saved);
            return QMStatus();
        };
        environment.syncJournals = [this] { ++syncs; };
        environment.keyIsInCloudKit = [this] { return inCloudKit; };
        environment.keyIsInDrive = [this] { return inDrive; };
        environment.openURL = [this](const QUrl& url) { opened.append(url); };
        environment.hideEncryptedJournals = [this] { ++hides; };
        return environment;
    }

    // The server's answer arrives.
    void answer()
    {
        ASSERT_TRUE(pendingFetch);
        QMWebUserKey record;
        record.encryptedPrivateKey = QMWebLockedKey(sealed);
        pendingFetch(std::optional<QMWebUserKey>(record));
        pendingFetch = {};
        // The answer is moved to the main queue.
        ASSERT_TRUE(platform::runMainQueueUntilCaughtUp(std::chrono::seconds(10)));
    }

    UserMasterKey key;
    QByteArray sealed;
    bool expectsKey = true;
    bool inCloudKit = false;
    bool inDrive = false;
    QString sessionUserID = accountID;
    std::function<void(QMResult<std::optional<QMWebUserKey>>)> pendingFetch;
    QList<std::pair<QString, QByteArray>> imported;
    QList<UserMasterKey> savedKeys;
    QList<QUrl> opened;
    int syncs = 0;
    int hides = 0;
};

struct NotificationCount {
    NotificationCount()
        : token(platform::NotificationCenter::defaultCenter().addObserver(
            QMXImportedMasterKeyNotification, nullptr, {}, [this](const platform::Notification&) { ++count; }))
    {
    }
    int count = 0;
    platform::ObserverToken token;
};

TEST(EncryptionKeyImport, typed_text_keeps_only_upper_case_letters_digits_and_hyphens)
{
    const UserMasterKey key = UserMasterKey::randomKey(accountID);
    const QString text = key.userString();
    QString runTogether = text.section(QLatin1Char('-'), 0, 1) + QLatin1Char('-')
        + text.section(QLatin1Char('-'), 2).remove(QLatin1Char('-'));
    QString regrouped = text;
    // 6+5 characters regrouped as 7+4: still eight parts and 31 characters.
    const int firstGroup = text.indexOf(QLatin1Char('-'), text.indexOf(QLatin1Char('-')) + 1) + 1;
    regrouped.remove(firstGroup + 6, 1);
    regrouped.insert(firstGroup + 7, QLatin1Char('-'));
    struct Case {
        const char* name;
        QString typed;
        bool parses;
    };
    const Case cases[] = {
        { "as shown", text, true },
        { "with spaces and line breaks",
            QStringLiteral("  ") + text.left(10) + QStringLiteral(" \n") + text.mid(10) + QStringLiteral("\t"), true },
        { "with other punctuation", text.left(12) + QStringLiteral(".,") + text.mid(12), true },
        { "in lower case", text.toLower(), false },
        { "spaces in place of hyphens", QString(text).replace(QLatin1Char('-'), QLatin1Char(' ')), false },
        { "groups run together", runTogether, false },
        { "other grouping", regrouped, true },
    };
    for (const Case& c : cases) {
        const std::optional<UserMasterKey> parsed
            = UserMasterKey::fromUserString(PrefsImportCryptoKeyViewController::keepingValidKeyCharacters(c.typed));
        EXPECT_EQ(parsed.has_value(), c.parses) << c.name;
        if (parsed && c.parses) {
            EXPECT_EQ(*parsed, key) << c.name;
        }
    }
}

TEST(EncryptionKeyImport, a_key_typed_before_the_servers_copy_arrives_is_imported_when_it_arrives)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    NotificationCount notifications;
    PrefsImportCryptoKeyViewController window(account.environment());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(account.pendingFetch); }, 10000)) << "the server's copy is asked for";
    window.encryptionKeyField()->setText(account.key.userString());
    EXPECT_TRUE(account.imported.isEmpty());
    EXPECT_FALSE(window.isAccepted());
    account.answer();
    ASSERT_TRUE(window.isAccepted());
    ASSERT_EQ(account.imported.size(), 1);
    EXPECT_EQ(account.imported.front().first, accountID);
    EXPECT_EQ(account.imported.front().second, privateKeyPEM);
    EXPECT_EQ(account.savedKeys, QList<UserMasterKey> { account.key });
    EXPECT_EQ(notifications.count, 1);
    EXPECT_EQ(account.syncs, 1);
    EXPECT_FALSE(window.encryptionKeyField()->isEnabled());
    EXPECT_EQ(window.encryptionKeyField()->palette().color(QPalette::Disabled, QPalette::Text),
        PrefsImportCryptoKeyViewController::acceptedKeyColor());
    EXPECT_TRUE(window.qrScanningView()->scanningAccepted());
    // It closes a second later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 3000));
}

TEST(EncryptionKeyImport, wrong_keys_are_ignored_and_the_user_keeps_typing)
{
    struct Case {
        const char* name;
        bool sameKey;
        QString sessionUserID;
    };
    const Case cases[] = {
        { "another key of the account", false, accountID },
        { "the key of another signed-in account", true, QStringLiteral("999") },
        { "no signed-in session", true, QString() },
    };
    for (const Case& c : cases) {
        FakeAccount account(UserMasterKey::randomKey(accountID));
        account.sessionUserID = c.sessionUserID;
        PrefsImportCryptoKeyViewController window(account.environment());
        window.show();
        account.answer();
        const UserMasterKey typed = c.sameKey ? account.key : UserMasterKey::randomKey(accountID);
        window.encryptionKeyField()->setText(typed.userString());
        EXPECT_TRUE(window.masterKey().has_value()) << c.name;
        EXPECT_FALSE(window.isAccepted()) << c.name;
        EXPECT_TRUE(account.imported.isEmpty()) << c.name;
        EXPECT_TRUE(account.savedKeys.isEmpty()) << c.name;
        EXPECT_TRUE(window.encryptionKeyField()->isEnabled()) << c.name;
    }
}

TEST(EncryptionKeyImport, a_scanned_key_link_is_imported_and_later_scans_are_ignored)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    PrefsImportCryptoKeyViewController window(account.environment());
    window.show();
    account.answer();
    window.clickedScanButton();
    EXPECT_TRUE(window.isScanning());
    EXPECT_FALSE(window.encryptionKeyField()->isVisible());
    // A QR code of the bare key text, or of another link, is no key link.
    window.qrScanningView()->qrHandler(account.key.userString());
    window.qrScanningView()->qrHandler(QStringLiteral("https://example.org/?userString=") + account.key.userString());
    EXPECT_FALSE(window.isAccepted());
    window.qrScanningView()->qrHandler(account.key.url().toString());
    ASSERT_TRUE(window.isAccepted());
    EXPECT_EQ(window.qrScanningView()->borderColor(), QRScanningView::acceptedBorderColor());
    window.qrScanningView()->qrHandler(UserMasterKey::randomKey(accountID).url().toString());
    EXPECT_EQ(account.savedKeys, QList<UserMasterKey> { account.key });
    EXPECT_EQ(window.masterKey(), account.key);
}

TEST(EncryptionKeyImport, a_picture_of_the_qr_code_is_read_from_a_file)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    PrefsImportCryptoKeyViewController window(account.environment());
    window.show();
    account.answer();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A photographed code: smaller, on a grey page with other marks.
    QImage photo(700, 500, QImage::Format_RGB32);
    photo.fill(QColor(200, 200, 190));
    {
        QPainter painter(&photo);
        painter.drawText(20, 30, QStringLiteral("Recovery kit"));
        painter.drawImage(QRect(300, 100, 300, 300), account.key.urlQRCode());
    }
    const QString withCode = folder.filePath(QStringLiteral("code.jpg"));
    ASSERT_TRUE(photo.save(withCode, "JPEG", 90));
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString withoutCode = folder.filePath(QStringLiteral("blank.png"));
    ASSERT_TRUE(blank.save(withoutCode));

    EXPECT_FALSE(window.scanImageFile(withoutCode));
    EXPECT_FALSE(window.scanImageFile(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(window.isAccepted());
    EXPECT_TRUE(window.scanImageFile(withCode));
    EXPECT_TRUE(window.isAccepted());
    EXPECT_EQ(account.savedKeys, QList<UserMasterKey> { account.key });
}

TEST(EncryptionKeyImport, the_backup_hints_follow_where_the_key_is_kept)
{
    struct Case {
        bool cloud;
        bool drive;
        const char* description; // empty: hidden
        const char* prompt;
    };
    const Case cases[] = {
        { true, true,
            "It looks like your encryption key was backed up to these services. Sign in to one and we'll retrieve it "
            "for you.",
            "Or enter your code manually." },
        { true, false,
            "It looks like your encryption key was backed up to your online account. Sign in and we’ll retrieve it for "
            "you.",
            "Or enter your code manually." },
        { false, true,
            "It looks like your encryption key was backed up to Google Drive. Sign in and we’ll retrieve it for you.",
            "Or enter your code manually." },
        { false, false, "", "Enter your encryption key." },
    };
    for (const Case& c : cases) {
        FakeAccount account(UserMasterKey::randomKey(accountID));
        account.inCloudKit = c.cloud;
        account.inDrive = c.drive;
        PrefsImportCryptoKeyViewController window(account.environment());
        window.show();
        const QString description = QString::fromUtf8(c.description);
        EXPECT_EQ(window.descriptionTextField()->text(), description);
        EXPECT_EQ(window.descriptionTextField()->isVisible(), !description.isEmpty());
        EXPECT_EQ(window.enterManuallyTextField()->text(), QString::fromUtf8(c.prompt));
        EXPECT_EQ(window.signInWithIcloudButton()->isVisible(), c.cloud);
        EXPECT_EQ(window.signInWithGoogleButton()->isVisible(), c.drive);
        // Back from scanning, the same hints.
        window.clickedScanButton();
        window.clickedEnterManuallyButton();
        EXPECT_EQ(window.signInWithGoogleButton()->isVisible(), c.drive);
        EXPECT_EQ(window.descriptionTextField()->isVisible(), !description.isEmpty());
    }
}

TEST(EncryptionKeyImport, without_a_user_who_expects_a_key_the_window_closes_and_asks_nothing)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    account.expectsKey = false;
    PrefsImportCryptoKeyViewController window(account.environment());
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_FALSE(account.pendingFetch);
}

TEST(EncryptionKeyImport, showing_the_prompt_again_brings_the_same_window_forward)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    PrefsImportCryptoKeyViewController* first
        = PrefsImportCryptoKeyViewController::showEncryptionKeyImportPrompt(account.environment());
    PrefsImportCryptoKeyViewController* second
        = PrefsImportCryptoKeyViewController::showEncryptionKeyImportPrompt(account.environment());
    EXPECT_EQ(first, second);
    EXPECT_EQ(PrefsImportCryptoKeyViewController::existingImportCryptoKeyViewController(), first);
    QPointer<PrefsImportCryptoKeyViewController> weak = first;
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !weak; }, 2000));
    EXPECT_EQ(PrefsImportCryptoKeyViewController::existingImportCryptoKeyViewController(), nullptr);
}

TEST(EncryptionKeyImport, help_opens_the_encryption_page)
{
    FakeAccount account(UserMasterKey::randomKey(accountID));
    PrefsImportCryptoKeyViewController window(account.environment());
    window.show();
    QTest::mouseClick(window.helpButton(), Qt::LeftButton);
    ASSERT_EQ(account.opened.size(), 1);
    EXPECT_EQ(account.opened.front().path(), QStringLiteral("/encryption"));
}

} // namespace encryption_key_import_test
