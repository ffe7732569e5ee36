// The developer pane in a real preferences window, its tabs chosen and its
// Reset button pressed with real clicks, and the sync-status window; each
// photographed for docs/screenshots/ (preferences/ and shell/), also dark, at
// 2x and with a large font.

#include "Quillmark/Developer/AppReviewSettings.h"
#include "Quillmark/Developer/PrefsDeveloperPane.h"
#include "Quillmark/Developer/QMXDeveloperSyncStatusViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace developer_pane_window_test {

// Two tests drive developer windows and photograph them once per entry of this array. The first
// uses real clicks on the preferences pane to check what a reset changes, closes that window, then
// makes a new one for each look; the second hands the sync-status controller a status built in the
// test, so its rows never depend on a real sync. Both end in photograph, which renders, saves and
// checks the buttons. The preferences outlive a single window, so the first test writes the values
// it relies on before making one and puts the developer setting back at the end.
const DesktopLook looks[] = { lightLook, otherLooks[0], otherLooks[1], otherLooks[2] };

// Takes the window as it stands, so callers show it and let it settle first. The file name is the
// name, a hyphen and the look's name, which keeps the pictures of one window in different looks
// apart. Failures here are EXPECTs, so one bad picture does not stop the remaining looks.
void photograph(QWidget* window, const DesktopLook& look, const QString& area, const QString& name)
{
    const QImage picture = renderedAt(window, look.ratio);
    const Screenshot shot = saveScreenshot(picture, area, name + QLatin1Char('-') + QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            // One pixel of slack: with a hint of 80 a button 79 wide passes and one 78 wide counts
            // as cut.
            EXPECT_GE(button->width() + 1, button->sizeHint().width()) << button->text().toStdString() << " is cut";
        }
    }
}

// An item's rectangle is in viewport coordinates, so the viewport does the mapping; mapping from
// the list itself would be off by its frame. The row has to exist.
QPoint tabPoint(QListWidget* tabs, int row)
{
    return tabs->viewport()->mapToGlobal(tabs->visualItemRect(tabs->item(row)).center());
}

TEST(DeveloperPaneXvfb, the_tabs_open_with_clicks_and_reset_keeps_the_date_and_days)
{
    QM_REQUIRE_XVFB();
    QMXPrefs& prefs = compositiontest::installedKitPrefs();
    // Read before the setting is overwritten, so that the last line of the test can restore it.
    const bool wasDeveloper = prefs.isDeveloperDevice();
    prefs.setIsDeveloperDevice(true);
    // Both counts start above zero and differ, so after the reset a 0 can only be a cleared count
    // and a 9 one that was kept.
    prefs.setDistinctDaysWithSessionsCount(9);
    prefs.setReviewPromptShownSessionCount(4);
    prefs.setIsEligibleForFeedbackPrompt(true);
    // The developer setting's observers run on the main queue: one left by
    // an earlier window rebuilds that window, and would replace the one
    // made here while it is waited for.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QMXPrefsWC* controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
    ASSERT_EQ(controller->itemIdentifiers().last(), QStringLiteral("Developer"));
    QMXShowPreferencesWindow(PrefsDeveloperPane::prefItemIdentifier());
    ASSERT_TRUE(showAndActivate(controller->window()));
    auto* pane = qobject_cast<PrefsDeveloperPane*>(controller->activeVC());
    ASSERT_TRUE(pane);
    QListWidget* tabs = pane->settingsView()->sideTabBar();
    // No tab is chosen when the pane opens, so the selection waited for below has to come from the
    // click.
    EXPECT_TRUE(pane->settingsView()->selectedTab().isEmpty());

    ASSERT_TRUE(journalwindowtest::clickAt(tabPoint(tabs, 1)));
    ASSERT_TRUE(waitUntil([&] { return pane->settingsView()->selectedTab() == QStringLiteral("Review Prompts"); }));
    // Looked up inside the selected content, hence after the wait: the review settings are reached
    // through the tab that is showing.
    auto* review = pane->settingsView()->selectedContent()->findChild<AppReviewSettings*>();
    ASSERT_TRUE(review);
    // The button's place on screen has to be final before it is clicked, or the click could land
    // beside it.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    ASSERT_TRUE(journalwindowtest::clickOn(review->resetButton()));
    ASSERT_TRUE(waitUntil([&] { return prefs.reviewPromptShownSessionCount() == 0; })) << "the click reset nothing";
    EXPECT_EQ(prefs.distinctDaysWithSessionsCount(), 9);
    // The switch follows the preference when its change notice comes in,
    // which may be after the count is already reset.
    EXPECT_TRUE(waitUntil([&] { return !review->feedbackEligibleSwitch()->isChecked(); }))
        << "the reset left the feedback switch on";
    EXPECT_FALSE(prefs.isEligibleForFeedbackPrompt());

    controller->close();
    // Each look gets a window made in it, as the desktop would give it.
    for (const DesktopLook& look : looks) {
        SCOPED_TRACE(look.name);
        const DesktopLookScope scope(look);
        controller = QMXInstallPreferencesWindow(&QMXAppLockingManager::sharedInstance());
        QMXShowPreferencesWindow(PrefsDeveloperPane::prefItemIdentifier());
        ASSERT_TRUE(showAndActivate(controller->window()));
        // The earlier pane belonged to a window now closed, so the pointer is fetched again from
        // each new controller.
        pane = qobject_cast<PrefsDeveloperPane*>(controller->activeVC());
        ASSERT_TRUE(pane);
        // Row 0 is the general tab and row 1 the review prompts. They are set directly here, as
        // choosing a tab by click is already covered above.
        for (int row : { 0, 1 }) {
            pane->settingsView()->sideTabBar()->setCurrentRow(row);
            EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
            const QListWidget* side = pane->settingsView()->sideTabBar();
            // An item wider than the viewport would have its name cut off at the edge, which a
            // large font is the likeliest to cause.
            for (int item = 0; item < side->count(); ++item)
                EXPECT_GE(side->viewport()->width(), side->visualItemRect(side->item(item)).width())
                    << "a tab name is cut";
            photograph(controller->window(), look, QStringLiteral("preferences"),
                row == 0 ? QStringLiteral("developer-general") : QStringLiteral("developer-review-prompts"));
        }
        controller->close();
    }
    prefs.setIsDeveloperDevice(wasDeveloper);
}

TEST(DeveloperPaneXvfb, the_sync_status_window_reads_well_in_every_look)
{
    QM_REQUIRE_XVFB();
    compositiontest::installedKitPrefs();
    QMDetailedSyncStatus status;
    status.overallDescription = QStringLiteral("Up to date, 1 entry waiting for upload");
    // Agrees with the entries below: of the two, one awaits upload and the other is synced.
    status.pendingEntryUploadCount = 1;
    QMDetailedSyncStatus::EntryStatus entry;
    entry.entryID = QStringLiteral("6F1C2A4B9D3E4F5A8B7C6D5E4F3A2B1C");
    entry.status = QMDetailedSyncStatus::ItemStatus::awaitingUpload;
    // Filled by position, so a change in the order of the struct's fields changes what these
    // values mean.
    QMDetailedSyncStatus::AttachmentStatus photo { QStringLiteral("photo"), QStringLiteral("A1B2C3D4E5F6"),
        QMDetailedSyncStatus::ItemStatus::synced, QMDetailedSyncStatus::ItemStatus::missingOnServer, false,
        std::nullopt };
    entry.attachments = { photo };
    // Both start as copies with the same attachment; the second then gets an ID and a status of
    // its own, so the table shows two different rows.
    status.entries = { entry, entry };
    status.entries[1].entryID = QStringLiteral("0E9D8C7B6A5F4E3D2C1B0A9F8E7D6C5B");
    status.entries[1].status = QMDetailedSyncStatus::ItemStatus::synced;

    for (const DesktopLook& look : looks) {
        SCOPED_TRACE(look.name);
        const DesktopLookScope scope(look);
        QMXDeveloperSyncStatusViewController::Environment environment;
        // The status is captured by copy and handed over within the call itself, without a request
        // going out.
        environment.fetchStatus
            = [status](std::function<void(std::optional<QMDetailedSyncStatus>)> done) { done(status); };
        // Declared before the window, which is given its address: locals are destroyed in reverse
        // order, so the window goes while the controller still exists.
        QMXDeveloperSyncStatusViewController controller(environment);
        platform::Window window;
        window.setWindowTitle(QStringLiteral("Developer Sync Status"));
        window.setContentViewController(&controller);
        window.resize(controller.view()->size());
        ASSERT_TRUE(showAndActivate(&window));
        ASSERT_TRUE(waitUntil([&] { return controller.tableView()->rowCount() == 2; }));
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
        photograph(&window, look, QStringLiteral("shell"), QStringLiteral("developer-sync-status"));
        window.close();
    }
}

} // namespace developer_pane_window_test
