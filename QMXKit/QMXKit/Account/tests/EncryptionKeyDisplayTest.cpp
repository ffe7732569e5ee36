// The key display sheet and the QR views with their outside world replaced:
// the key as text and as a code that reads back to the key's link, the
// backup status and menu by where copies are kept, the iCloud backup that
// counts an existing copy as done, and the recovery kit as a PDF.

#include "QMXKit/Account/PrefsShowCryptoKeyViewController.h"
#include "QMXKit/Account/QRBorderView.h"
#include "QMXKit/Account/QRCameraScanningView.h"
#include "QMXKit/Account/QRCodeReader.h"
#include "QMXKit/Account/QRCodeView.h"
#include "QMXKit/Account/QRScanningView.h"
#include "QMXKit/Account/QRScreenScanningView.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/model/Store/QMNotificationNames.h"

#include "platform/cloudkit/CloudDatabase.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace encryption_key_display_test {

// Drives the key sheet through a replaced environment, and the QR views in real Qt windows with
// real decoding. FakeKeyPlaces supplies closures over its own fields: a test sets the fields,
// builds the sheet from them and reads the same fields back to see what the sheet did. Results
// that come later are awaited by running the event loop or the main queue, with a time limit.
const QString accountID = QStringLiteral("4711");

// The closures capture this, so an instance must stay in place and outlive the sheet built from
// it. The tests declare it before the sheet, which is then destroyed first.
struct FakeKeyPlaces {
    PrefsShowCryptoKeyEnvironment environment()
    {
        PrefsShowCryptoKeyEnvironment environment;
        // Read at each call, so a test can take the key away from a sheet that already exists.
        environment.currentKey = [this] { return key; };
        environment.keyIsInCloudKit = [this] { return inCloudKit; };
        environment.keyIsInDrive = [this] { return inDrive; };
        environment.userHasSavedKeyToCloudKit = [this] { return savedFlag; };
        environment.markUserHasSavedKeyToCloudKit = [this] { savedFlag = true; };
        environment.saveKeyToCloudKit
            = [this](const UserMasterKey& saved, std::function<void(std::optional<QMError>)> completion) {
                  // Recorded before the answer is given, so failed attempts count too. The
                  // completion runs inside this call, not later.
                  cloudSaves.append(saved);
                  completion(cloudError);
              };
        environment.recoveryKitHTML = [](const UserMasterKey& shown) -> std::optional<QString> {
            return QStringLiteral("<html><body><h1>Recovery kit</h1><p>%1</p></body></html>").arg(shown.userString());
        };
        environment.recordScreenView = [this](const QString& screen) { screens.append(screen); };
        return environment;
    }

    // A new random key for each instance, so expectations must be derived from places.key and not
    // from a fixed text.
    std::optional<UserMasterKey> key = UserMasterKey::randomKey(accountID);
    bool inCloudKit = false;
    bool inDrive = false;
    // Three states: true for saved, false for not yet saved, and none when there is no user.
    std::optional<bool> savedFlag = false;
    // None lets the save succeed; a value is handed to the completion as its failure.
    std::optional<QMError> cloudError;
    QList<UserMasterKey> cloudSaves;
    QStringList screens;
};

// Keeps the menu's order, so comparing the list checks the order of the entries as well.
QStringList titlesOf(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    return titles;
}

TEST(EncryptionKeyDisplay, shows_the_key_as_text_and_as_a_code_that_reads_back_to_its_link)
{
    FakeKeyPlaces places;
    PrefsShowCryptoKeyViewController sheet(places.environment());
    sheet.show();
    EXPECT_EQ(sheet.encryptionKeyField()->text(), places.key->userString());
    const QImage code = sheet.qrCodeView()->image();
    ASSERT_FALSE(code.isNull());
    EXPECT_GE(code.width(), 200);
    EXPECT_EQ(QRCodeReader::firstMessage(code), places.key->url().toString());
    // What the view draws on screen reads back too.
    sheet.resize(600, 700);
    // Grabbing renders the view at its new size, so this checks the scaled drawing and not just
    // the source picture.
    const QImage drawn = sheet.qrCodeView()->grab().toImage();
    EXPECT_EQ(QRCodeReader::firstMessage(drawn), places.key->url().toString());
    // Comparing the whole list also proves that the screen was recorded once, not again on
    // resizing.
    EXPECT_EQ(places.screens, QStringList { QStringLiteral("settings_sync_encryptionKey") });
}

TEST(EncryptionKeyDisplay, the_status_badges_and_backup_menu_follow_where_copies_are_kept)
{
    struct Case {
        bool cloud;
        bool drive;
        bool backupButton;
        QStringList menu;
        bool red;
    };
    // All four combinations of the two places. The menu offers just the places still without a
    // copy: with cloud true and drive false only the Google Drive entry is left. Red is expected
    // only when both are missing.
    const Case cases[] = {
        { true, true, false, {}, false },
        { true, false, true, { QStringLiteral("Backup to Google Drive") }, false },
        { false, true, true, { QStringLiteral("Backup to Online Account") }, false },
        { false, false, true, { QStringLiteral("Backup to Online Account"), QStringLiteral("Backup to Google Drive") },
            true },
    };
    for (const Case& c : cases) {
        FakeKeyPlaces places;
        places.inCloudKit = c.cloud;
        places.inDrive = c.drive;
        PrefsShowCryptoKeyViewController sheet(places.environment());
        sheet.show();
        // isVisible is true only inside a shown window, so the sheet has to be shown before these
        // checks.
        EXPECT_EQ(sheet.backedUpToIcloudView()->isVisible(), c.cloud);
        EXPECT_EQ(sheet.backedUpToGoogleView()->isVisible(), c.drive);
        EXPECT_EQ(sheet.createNewBackupButton()->isVisible(), c.backupButton);
        // The warning colour is looked for as markup in the label's text; the accessible name
        // below must carry the same message without colour.
        EXPECT_EQ(sheet.encryptionStatusDescriptionLabel()->text().contains(QStringLiteral("color:")), c.red);
        EXPECT_TRUE(sheet.encryptionStatusDescriptionLabel()->accessibleName().startsWith(
            c.red ? QStringLiteral("Not backed up.") : QStringLiteral("Your encryption key is safely backed up.")));
        QMenu* menu = sheet.backupMenu();
        EXPECT_EQ(titlesOf(menu), c.menu);
        delete menu;
    }
}

TEST(EncryptionKeyDisplay, without_a_key_the_sheet_closes)
{
    FakeKeyPlaces places;
    // Taken away before the sheet is built, so the sheet meets the missing key from its start.
    places.key.reset();
    PrefsShowCryptoKeyViewController sheet(places.environment());
    sheet.show();
    EXPECT_TRUE(sheet.encryptionKeyField()->text().isEmpty());
    // Closing may come only after show has returned, so the event loop runs for up to two seconds
    // until the sheet is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 2000));
    // A sheet that had no key to show must not count as a viewed screen.
    EXPECT_TRUE(places.screens.isEmpty());
}

TEST(EncryptionKeyDisplay, an_icloud_backup_sets_the_flag_unless_it_fails_and_an_existing_copy_counts_as_done)
{
    // Each row gives the flag and the cloud's answer before the backup, then the expected number
    // of saves, the flag and the number of notifications after it.
    struct Case {
        const char* name;
        std::optional<bool> flagBefore;
        std::optional<QMError> error;
        int saves;
        std::optional<bool> flagAfter;
        int notifications;
    };
    // ServerRecordChanged means the cloud already holds a record, so that row ends like a success:
    // one save tried, flag true, one notification. A flag that is already true, or none for lack
    // of a user, must stop the backup before any save.
    const Case cases[] = {
        { "saved", false, std::nullopt, 1, true, 1 },
        { "a copy exists", false, QMError(platform::CloudErrorDomain, platform::CloudErrorServerRecordChanged), 1, true,
            1 },
        { "already saved", true, std::nullopt, 0, true, 0 },
        { "no user", std::nullopt, std::nullopt, 0, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        FakeKeyPlaces places;
        places.savedFlag = c.flagBefore;
        places.cloudError = c.error;
        int notifications = 0;
        // The observer counts into this round's variable by reference, so both belong to the same
        // loop body, and the counter is declared first so that it is destroyed last.
        platform::ObserverToken token
            = platform::NotificationCenter::defaultCenter().addObserver(QMNotificationName::userKeyWasSavedToCloudKit,
                nullptr, {}, [&](const platform::Notification&) { ++notifications; });
        PrefsShowCryptoKeyViewController sheet(places.environment());
        sheet.show();
        sheet.backupToIcloud();
        // The outcome is told on the main queue.
        ASSERT_TRUE(platform::runMainQueueUntilCaughtUp(std::chrono::seconds(10))) << c.name;
        // The case name goes with each check because all rows fail on the same lines.
        EXPECT_EQ(places.cloudSaves.size(), c.saves) << c.name;
        EXPECT_EQ(places.savedFlag, c.flagAfter) << c.name;
        EXPECT_EQ(notifications, c.notifications) << c.name;
    }
}

TEST(EncryptionKeyDisplay, the_recovery_kit_is_written_as_a_pdf_named_for_the_key)
{
    FakeKeyPlaces places;
    PrefsShowCryptoKeyViewController sheet(places.environment());
    // The sheet is not shown here: writing the kit must work without a visible window.
    const std::optional<QString> path = sheet.writeRecoveryKit();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->endsWith(QStringLiteral("/QuillmarkKey.pdf")));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A PDF file begins with these bytes; the size check below rules out a file with little more
    // than a header.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 500);
    // The kit contains the key in readable form, so neither group nor others may read it. Mode
    // 0600 leaves nothing under this mask, while 0644 would leave both bits.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // The sheet asks its environment again for the key, so without one there must be no kit.
    places.key.reset();
    EXPECT_FALSE(sheet.recoveryKitPDF().has_value());
}

TEST(QRCodeReaderTest, reads_every_code_of_a_picture_and_nothing_from_one_without)
{
    // Two keys for two accounts give two different links, so one code reported twice could not
    // pass for both.
    const UserMasterKey first = UserMasterKey::randomKey(accountID);
    const UserMasterKey second = UserMasterKey::randomKey(QStringLiteral("12"));
    // Room for both codes side by side: the first starts at x 20 and the second at x 380, so they
    // stay apart while a code is narrower than 360 pixels. The white fill gives them the light
    // margin that QR codes need.
    QImage picture(700, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in a block of its own so that painting has ended before the picture is
        // read.
        QPainter painter(&picture);
        painter.drawImage(QPoint(20, 20), first.urlQRCode());
        painter.drawImage(QPoint(380, 20), second.urlQRCode());
    }
    const QStringList found = QRCodeReader::messages(picture);
    // Number and membership are checked but not the order, which is ZBar's to choose; for the same
    // reason the single message below only has to be one of the two.
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(first.url().toString()));
    EXPECT_TRUE(found.contains(second.url().toString()));
    const std::optional<QString> one = QRCodeReader::firstMessage(picture);
    ASSERT_TRUE(one.has_value());
    EXPECT_TRUE(found.contains(*one));

    // A new QImage has undefined pixels, so it must be filled to be a picture surely without a
    // code.
    QImage empty(300, 300, QImage::Format_RGB32);
    empty.fill(Qt::white);
    EXPECT_TRUE(QRCodeReader::messages(empty).isEmpty());
    // A null picture is answered before the decoder's library is even asked for.
    EXPECT_TRUE(QRCodeReader::messages(QImage()).isEmpty());
    EXPECT_FALSE(QRCodeReader::firstMessage(empty).has_value());
}

TEST(QRScanningViewTest, only_the_scanner_of_the_mode_runs_and_hiding_stops_both)
{
    QWidget window;
    window.resize(400, 400);
    // The window owns the view and deletes it at the end of the test.
    auto* view = new QRScanningView(&window);
    view->setGeometry(20, 20, 300, 300);
    window.show();
    // Showing takes effect through the window system, so the checks wait until the window is
    // really exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(view->screenScanningView()->isVisible());
    // No mode has been set yet: the screen scanner is the one that starts by default.
    EXPECT_TRUE(view->screenScanningView()->isScanning());
    EXPECT_FALSE(view->cameraScanningView()->isVisible());

    view->setScanningMode(QRScanningView::ScanningMode::camera);
    // No waiting is needed, as the hide event that stops the timer is delivered within
    // setScanningMode.
    EXPECT_FALSE(view->screenScanningView()->isScanning());
    // Visibility is checked instead of a running camera, so the test also holds on a computer
    // without one.
    EXPECT_TRUE(view->cameraScanningView()->isVisible());

    // Back to the screen scanner first, so that hiding has a running timer to stop.
    view->setScanningMode(QRScanningView::ScanningMode::screen);
    view->hide();
    EXPECT_FALSE(view->screenScanningView()->isScanning());
    EXPECT_FALSE(view->cameraScanningView()->isVisible());
    // The mode outlasts hiding: showing the view again restarts the same scanner without setting
    // the mode anew.
    view->show();
    EXPECT_TRUE(view->screenScanningView()->isScanning());

    // The scanners sit inside the frame.
    EXPECT_EQ(view->screenScanningView()->geometry(), view->rect().adjusted(4, 4, -4, -4));
    EXPECT_EQ(view->borderColor(), QColor(Qt::black));
    // Acceptance shows at once in borderColor, which is worked out from the flag at each call.
    view->setScanningAccepted(true);
    EXPECT_EQ(view->borderColor(), QColor(68, 192, 255));
}

TEST(QRScanningViewTest, a_camera_frame_with_a_code_reaches_the_handler_of_the_scanning_view)
{
    QWidget window;
    window.resize(400, 400);
    auto* view = new QRScanningView(&window);
    view->setGeometry(0, 0, 300, 300);
    // Set before the window is shown, so the screen scanner does not start and cannot add codes it
    // finds elsewhere on the screen.
    view->setScanningMode(QRScanningView::ScanningMode::camera);
    QStringList received;
    // Assigned after construction, which also checks that the scanners' forwarder looks up the
    // current handler.
    view->qrHandler = [&](const QString& message) { received.append(message); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const UserMasterKey key = UserMasterKey::randomKey(accountID);
    // Feeds a picture in where a camera frame would come, so no camera is needed.
    view->cameraScanningView()->searchFrame(key.urlQRCode());
    // The search runs on a global queue and answers on the main thread, so the event loop has to
    // run for the text to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList { key.url().toString() });
}

TEST(QRBorderViewTest, paints_around_a_hole_only_while_the_scanner_shows)
{
    QWidget window;
    window.resize(300, 300);
    auto* border = new QRBorderView(&window);
    border->setGeometry(window.rect());
    auto* hole = new QWidget(&window);
    // The hole covers 100 to 180 in both directions, so (140, 140) is its middle and (20, 20) lies
    // well outside.
    hole->setGeometry(100, 100, 80, 80);
    border->setTransparentRectView(hole);
    // The hole counts only while it is visible, and as a child it becomes visible with its window.
    window.show();
    EXPECT_FALSE(border->backgroundPath().contains(QPointF(140, 140)));
    EXPECT_TRUE(border->backgroundPath().contains(QPointF(20, 20)));
    // The path follows the hole's present visibility when asked, so the same middle point is
    // covered right after hiding, without waiting for a repaint.
    hole->hide();
    EXPECT_TRUE(border->backgroundPath().contains(QPointF(140, 140)));
}

} // namespace encryption_key_display_test
