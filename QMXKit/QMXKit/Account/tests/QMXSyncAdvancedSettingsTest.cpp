// The advanced sync settings sheet with its outside world replaced: turning
// a protection off waits for "I understand", turning sync back on does not,
// the key buttons follow whether this device holds the key, and the core's
// footer links become links the label opens.

#include "QMXKit/Account/QMXSyncAdvancedSettingsViewController.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/model/Store/QMNotificationNames.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/Alert.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sync_advanced_settings_test {

// Checks the settings sheet through a struct of callbacks: a fake keeps the preferences, the key
// and the scripted alert answer as plain fields, which the callbacks read, write or count. The
// sheet tests set the fields, build the sheet from those callbacks, click its real buttons and
// then read the fields back. The callbacks point into the fake, so it is declared before the sheet
// and outlives it. The footer test needs none of this and calls the static HTML conversion
// directly.
struct FakeSettings {
    QMXSyncAdvancedSettingsEnvironment environment()
    {
        QMXSyncAdvancedSettingsEnvironment environment;
        environment.userHasOptedOutOfSync = [this] { return optedOut; };
        environment.setUserHasOptedOutOfSync = [this](bool value) {
            optedOut = value;
            // Both preference setters count here, so a test can tell a preference left alone from
            // one rewritten with the value it already had.
            ++stores;
        };
        environment.onlyStoreMasterKeyLocally = [this] { return onlyLocal; };
        environment.setOnlyStoreMasterKeyLocally = [this](bool value) {
            onlyLocal = value;
            ++stores;
        };
        environment.masterKeyInCloudKit = [] { return false; };
        environment.masterKeyInDrive = [] { return false; };
        environment.currentMasterKey = [this] { return key; };
        environment.updateUserNow = [this] { ++refreshes; };
        // The completion runs before this callback returns, as it does in the alert callback
        // below, so a single click passes through the question, the answer and the deletion result
        // without a dialog or a network.
        environment.deleteKeyFromCloudKit
            = [this](const UserMasterKey&, std::function<void(std::optional<QMError>)> completion) {
                  ++deletions;
                  completion(deletionError);
              };
        environment.forgetCloudKitCopy = [this] { ++forgets; };
        environment.showEncryptionKey = [this](QWidget*) { ++keyShows; };
        environment.showEncryptionKeyImportPrompt = [this] { ++importShows; };
        environment.runSheetAlert
            = [this](platform::Alert& alert, QWidget*, std::function<void(platform::ModalResponse)> completion) {
                  warnings.append(alert.informativeText());
                  completion(answer);
              };
        return environment;
    }

    bool optedOut = false;
    bool onlyLocal = false;
    // Present by default; tests for a device without the key reset it. The sheet gets it through a
    // callback that returns the current value, so a reset made after the sheet is built shows on
    // its next read.
    std::optional<UserMasterKey> key = UserMasterKey::randomKey(QStringLiteral("77"));
    // Empty means that the deletion succeeds.
    std::optional<QMError> deletionError;
    // The default answer confirms the warning; a test that wants a refusal sets the cancel
    // response before it clicks.
    platform::ModalResponse answer = platform::AlertFirstButtonReturn;
    QStringList warnings;
    int stores = 0;
    int refreshes = 0;
    int deletions = 0;
    int forgets = 0;
    int keyShows = 0;
    int importShows = 0;
};

TEST(QMXSyncAdvancedSettings, turning_sync_off_asks_first_and_turning_it_back_on_does_not)
{
    FakeSettings settings;
    settings.answer = platform::ModalResponseCancel;
    QMXSyncAdvancedSettingsViewController sheet(settings.environment());
    // Kept so that the title change can be checked without fixing its wording: the title must
    // differ once sync is off and be the same again once it is back on.
    const QString onTitle = sheet.disableSyncButton()->text();
    QTest::mouseClick(sheet.disableSyncButton(), Qt::LeftButton);
    EXPECT_EQ(settings.warnings,
        QStringList { QStringLiteral("Quillmark will not be able to help you recover your data if you lose it.") });
    EXPECT_FALSE(settings.optedOut);
    // The flag was false from the start, so it can't show by itself that nothing was written; the
    // count can.
    EXPECT_EQ(settings.stores, 0);

    settings.answer = platform::AlertFirstButtonReturn;
    QTest::mouseClick(sheet.disableSyncButton(), Qt::LeftButton);
    EXPECT_TRUE(settings.optedOut);
    EXPECT_NE(sheet.disableSyncButton()->text(), onTitle);

    // The earlier clicks left their warnings in the list, so it is emptied to make a question
    // asked by the next click visible.
    settings.warnings.clear();
    QTest::mouseClick(sheet.disableSyncButton(), Qt::LeftButton);
    EXPECT_TRUE(settings.warnings.isEmpty());
    EXPECT_FALSE(settings.optedOut);
    EXPECT_EQ(sheet.disableSyncButton()->text(), onTitle);
}

TEST(QMXSyncAdvancedSettings, keeping_the_key_on_this_device_only_is_confirmed_and_removes_the_icloud_copy)
{
    struct Case {
        const char* name;
        platform::ModalResponse answer;
        bool hasKey;
        std::optional<QMError> deletionError;
        bool onlyLocalAfter;
        int deletions;
        int forgets;
    };
    const QMError failure = QMError::fromRecord(QStringLiteral("test"), 1);
    // The last row shows the order of the steps: the preference switches to local only and one
    // deletion is tried, but as it fails, the copy is not forgotten (1 deletion, 0 forgets).
    // Without a key on this device there is nothing to hand to the deletion, so both counts stay 0
    // while the preference still changes.
    const Case cases[] = {
        { "cancelled", platform::ModalResponseCancel, true, std::nullopt, false, 0, 0 },
        { "understood", platform::AlertFirstButtonReturn, true, std::nullopt, true, 1, 1 },
        { "understood without a key here", platform::AlertFirstButtonReturn, false, std::nullopt, true, 0, 0 },
        { "the deletion fails", platform::AlertFirstButtonReturn, true, failure, true, 1, 0 },
    };
    for (const Case& c : cases) {
        FakeSettings settings;
        settings.answer = c.answer;
        settings.deletionError = c.deletionError;
        if (!c.hasKey)
            settings.key.reset();
        QMXSyncAdvancedSettingsViewController sheet(settings.environment());
        sheet.show();
        ASSERT_TRUE(sheet.keySavingToggle()->isChecked()) << c.name;
        QTest::mouseClick(sheet.keySavingToggle(), Qt::LeftButton);
        // The cloud copy is forgotten on the main queue.
        ASSERT_TRUE(platform::runMainQueueUntilCaughtUp(std::chrono::seconds(10))) << c.name;
        EXPECT_EQ(settings.warnings.size(), 1) << c.name;
        EXPECT_EQ(settings.onlyLocal, c.onlyLocalAfter) << c.name;
        // The toggle shows the opposite of the preference. In the cancelled row the click has
        // already unchecked the box, so the sheet must check it again to match a preference that
        // is still false.
        EXPECT_EQ(sheet.keySavingToggle()->isChecked(), !c.onlyLocalAfter) << c.name;
        EXPECT_EQ(settings.deletions, c.deletions) << c.name;
        EXPECT_EQ(settings.forgets, c.forgets) << c.name;
    }
}

TEST(QMXSyncAdvancedSettings, turning_icloud_storage_back_on_stores_it_and_refreshes_the_user)
{
    FakeSettings settings;
    // Set before the sheet is built, so the toggle starts unchecked and the click turns storage
    // on, the direction that asks nothing.
    settings.onlyLocal = true;
    QMXSyncAdvancedSettingsViewController sheet(settings.environment());
    sheet.show();
    EXPECT_FALSE(sheet.keySavingToggle()->isChecked());
    QTest::mouseClick(sheet.keySavingToggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.warnings.isEmpty());
    EXPECT_FALSE(settings.onlyLocal);
    EXPECT_EQ(settings.refreshes, 1);
}

TEST(QMXSyncAdvancedSettings, the_key_buttons_follow_the_key_on_this_device)
{
    FakeSettings settings;
    QMXSyncAdvancedSettingsViewController sheet(settings.environment());
    sheet.show();
    EXPECT_TRUE(sheet.viewEncryptionKeyButton()->isVisible());
    EXPECT_FALSE(sheet.enterEncryptionKeyButton()->isVisible());
    QTest::mouseClick(sheet.viewEncryptionKeyButton(), Qt::LeftButton);
    EXPECT_EQ(settings.keyShows, 1);

    settings.key.reset();
    // Resetting the field tells the sheet nothing; the notification makes it look at the key
    // again. The wait that follows allows for an update that comes after the post has returned.
    platform::NotificationCenter::defaultCenter().post(QMNotificationName::encryptionKeyStatusDidChangeNotification);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.enterEncryptionKeyButton()->isVisible(); }, 2000));
    EXPECT_FALSE(sheet.viewEncryptionKeyButton()->isVisible());
    QTest::mouseClick(sheet.enterEncryptionKeyButton(), Qt::LeftButton);
    EXPECT_EQ(settings.importShows, 1);
}

TEST(QMXSyncAdvancedSettings, every_link_of_a_footer_becomes_a_link_of_the_label)
{
    platform::MutableAttributedString text(QStringLiteral("Read <this> and that, then more."));
    // Ranges are a start and a length: 5 and 6 cover "<this>" with its angle brackets, 16 and 4
    // cover "that", and 27 and 4 cover "more".
    text.addAttributes({ { QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.org/a?x=1&y=2")) } },
        platform::TextRange(5, 6));
    text.addAttributes(
        { { QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.org/b")) } }, platform::TextRange(16, 4));
    // A value that is no URL stays text.
    text.addAttributes({ { QMTextAttributes::linkURL(), QStringLiteral("not a url") } }, platform::TextRange(27, 4));
    // Escaping is needed in two places: the ampersand in the address becomes &amp; inside the
    // href, and the brackets of the linked text become &lt; and &gt;. Unescaped, "<this>" would be
    // read as a tag and vanish from the label.
    const QString html = QMXSyncAdvancedSettingsViewController::labelHTML(text);
    EXPECT_EQ(html,
        QStringLiteral("Read <a href=\"https://example.org/a?x=1&amp;y=2\">&lt;this&gt;</a> and <a "
                       "href=\"https://example.org/b\">that</a>, then more."));
}

} // namespace sync_advanced_settings_test
