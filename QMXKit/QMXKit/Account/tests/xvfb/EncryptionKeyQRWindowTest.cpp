// The encryption key shown as a QR code in one real window and read back
// from the screen by the import window's scanner on a real X server: a
// real click switches the import window to scanning, the screen capture
// finds the code, the key opens the account's sealed user key and ends up
// in the keychain. The screenshots go to docs/screenshots/pickers-account/
// (the import window and the key sheet, light, dark, 2x and with a large
// font).

#include "QMXKit/Account/PrefsImportCryptoKeyViewController.h"
#include "QMXKit/Account/PrefsShowCryptoKeyViewController.h"
#include "QMXKit/Account/QRCodeView.h"
#include "QMXKit/Account/QRScanningView.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

using namespace platform::uitest;

namespace encryption_key_qr_window_test {

const QString accountID = QStringLiteral("4711");
const QByteArray privateKeyPEM(
    "-----BEGIN PRIVATE KEY-----\nMIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8wggE7AgEAAkEA\n-----END PRIVATE KEY-----\n");

bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

PrefsShowCryptoKeyEnvironment displayEnvironment(const UserMasterKey& key)
{
    PrefsShowCryptoKeyEnvironment environment;
    environment.currentKey = [key] { return key; };
    environment.keyIsInCloudKit = [] { return false; };
    environment.keyIsInDrive = [] { return true; };
    environment.userHasSavedKeyToCloudKit = [] { return false; };
    return environment;
}

struct ImportRecorder {
    PrefsImportCryptoKeyEnvironment environment(const UserMasterKey& accountKey)
    {
        const QByteArray sealed = accountKey.cryptor()->encryptData(privateKeyPEM).value();
        PrefsImportCryptoKeyEnvironment environment;
        environment.userExpectsKey = [] { return true; };
        environment.fetchUserKey = [sealed](std::function<void(QMResult<std::optional<QMWebUserKey>>)> completion) {
            QMWebUserKey record;
            record.encryptedPrivateKey = QMWebLockedKey(sealed);
            completion(std::optional<QMWebUserKey>(record));
        };
        environment.sessionUserID = [] { return accountID; };
        environment.importUserKeyPair = [this](const QString& userID, const QByteArray& pem) {
            imported.append(userID + QLatin1Char(' ') + QString::fromLatin1(pem.left(27)));
            return true;
        };
        // The real keychain of the test's home.
        environment.saveMasterKey = [](const UserMasterKey& key) { return key.saveToKeychain(); };
        environment.syncJournals = [this] { ++syncs; };
        environment.keyIsInCloudKit = [] { return false; };
        environment.keyIsInDrive = [] { return false; };
        return environment;
    }
    QStringList imported;
    int syncs = 0;
};

TEST(EncryptionKeyQRWindow, the_key_shown_as_a_qr_code_is_read_back_from_the_screen_and_stored)
{
    QM_REQUIRE_XVFB();
    const UserMasterKey key = UserMasterKey::randomKey(accountID);
    ASSERT_FALSE(UserMasterKey::fromKeychain(accountID).has_value());

    // The other device: the key sheet on a window at the left of the screen.
    QWidget host;
    host.setWindowTitle(QStringLiteral("Sync"));
    host.setGeometry(20, 40, 560, 720);
    ASSERT_TRUE(showAndActivate(&host));
    auto* sheet = new PrefsShowCryptoKeyViewController(displayEnvironment(key), &host);
    ASSERT_TRUE(sheet->beginSheet(&host));
    ASSERT_TRUE(waitUntil([&] { return sheet->windowHandle() && sheet->windowHandle()->isExposed(); }));
    ASSERT_EQ(sheet->encryptionKeyField()->text(), key.userString());

    // This device: the import window beside it, typing at first.
    ImportRecorder recorder;
    PrefsImportCryptoKeyViewController importer(recorder.environment(key));
    importer.move(640, 40);
    ASSERT_TRUE(showAndActivate(&importer));
    EXPECT_FALSE(importer.isScanning());
    ASSERT_TRUE(clickOn(importer.scanQRCodeButton()));
    ASSERT_TRUE(waitUntil([&] { return importer.isScanning(); }));
    ASSERT_TRUE(waitUntil([&] { return importer.isAccepted(); }, 20000)) << "the code on the screen was not read";
    const Screenshot shot
        = screenshotOfWindow(&importer, QStringLiteral("pickers-account"), QStringLiteral("key-import-accepted"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    EXPECT_EQ(importer.masterKey(), key);
    EXPECT_EQ(recorder.imported, QStringList { accountID + QStringLiteral(" -----BEGIN PRIVATE KEY-----") });
    EXPECT_EQ(recorder.syncs, 1);
    EXPECT_EQ(importer.qrScanningView()->borderColor(), QRScanningView::acceptedBorderColor());
    // What lasts: the key in the keychain.
    EXPECT_EQ(UserMasterKey::fromKeychain(accountID), key);
    EXPECT_TRUE(waitUntil([&] { return !importer.isVisible(); }, 5000));
    sheet->endSheet(platform::ModalResponseOK);
    delete sheet;
    EXPECT_TRUE(key.deleteFromKeychain().ok());
}

struct LookCase {
    const char* testName;
    const char* name;
    bool dark;
    double points; // 0: the default font
    int pixelRatio;
};

class EncryptionKeyLook : public testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        desktopLook.emplace(DesktopLook { GetParam().name, GetParam().dark, GetParam().points, GetParam().pixelRatio });
    }
    void TearDown() override { desktopLook.reset(); }
    // Drawn rather than grabbed, at the case's pixel ratio: a large font's
    // window may be larger than the screen.
    void saveLook(QWidget* window, const QString& name)
    {
        // Once the layouts and repaints pending from the last change have run.
        EXPECT_FALSE(settledImage([window] { return grabWindowImage(window); }).isNull()) << name.toStdString();
        const int ratio = GetParam().pixelRatio;
        QImage picture(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        window->render(&picture);
        const Screenshot shot
            = saveScreenshot(picture, QStringLiteral("pickers-account"), name + QString::fromLatin1(GetParam().name));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        // Every text has the room it needs.
        QStringList cut;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            if (auto* button = qobject_cast<QPushButton*>(widget);
                button && button->sizeHint().width() > button->width() + 1)
                cut.append(button->objectName() + QStringLiteral(": ") + button->text());
        }
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
    std::optional<DesktopLookScope> desktopLook;
};

TEST_P(EncryptionKeyLook, the_import_window_and_the_key_sheet_read_well)
{
    QM_REQUIRE_XVFB();
    const UserMasterKey key = UserMasterKey::randomKey(accountID);
    ImportRecorder recorder;
    PrefsImportCryptoKeyEnvironment environment = recorder.environment(key);
    environment.keyIsInDrive = [] { return true; };
    PrefsImportCryptoKeyViewController importer(environment);
    ASSERT_TRUE(showAndActivate(&importer));
    importer.adjustSize();
    saveLook(&importer, QStringLiteral("key-import"));
    importer.clickedScanButton();
    saveLook(&importer, QStringLiteral("key-import-scanning"));
    importer.close();

    QWidget host;
    host.resize(200, 200);
    ASSERT_TRUE(showAndActivate(&host));
    PrefsShowCryptoKeyViewController sheet(displayEnvironment(key), &host);
    ASSERT_TRUE(sheet.beginSheet(&host));
    ASSERT_TRUE(waitUntil([&] { return sheet.windowHandle() && sheet.windowHandle()->isExposed(); }));
    sheet.adjustSize();
    saveLook(&sheet, QStringLiteral("key-display"));
    sheet.endSheet(platform::ModalResponseOK);
}

INSTANTIATE_TEST_SUITE_P(Looks, EncryptionKeyLook,
    testing::Values(LookCase { "light", "", false, 0, 1 }, LookCase { "dark", "-dark", true, 0, 1 },
        LookCase { "twice", "-2x", false, 0, 2 }, LookCase { "large_font", "-large-font", false, 16, 1 }),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.testName); });

} // namespace encryption_key_qr_window_test
