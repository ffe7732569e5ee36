// The developer pane: listed last on developer machines only, its tabs, and its switches and
// actions.
#include "Quillmark/Developer/AppReviewSettings.h"
#include "Quillmark/Developer/PrefsDeveloperPane.h"
#include "Quillmark/Developer/QMXDeveloperSyncStatusViewController.h"
#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace developerpanetest {

// Each round drains the main dispatch queue, delivers posted Qt events and then processes pending
// window events, so a preference change announced by any of these routes reaches its view before
// the next assertion.
void settle()
{
    // Work done in one round can queue more for the next, such as a main-queue block that posts an
    // event. Four rounds is a fixed bound, so a longer chain would still be pending on return.
    for (int i = 0; i < 4; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The preferences these tests write, as they were.
class SavedPreferences {
public:
    // Declare this object first in a test. Locals are destroyed in reverse order, so the panes,
    // tabs and stores declared after it are gone before the old values are written back.
    SavedPreferences()
    {
        QMXPrefs& p = compositiontest::installedKitPrefs();
        developer = p.isDeveloperDevice();
        showAudio = p.dev_showAudio();
        preset = p.videoExportPreset();
        length = p.videoMaxLengthSeconds();
        lastReview = p.lastReviewRequestDate();
        days = p.distinctDaysWithSessionsCount();
        review = p.isEligibleForReviewPrompt();
        feedback = p.isEligibleForFeedbackPrompt();
        shown = p.reviewPromptShownSessionCount();
        lastSession = p.lastSessionDate();
    }
    // Runs even when a failed ASSERT returns from the test early, so one failing test does not
    // leave its values to the next.
    ~SavedPreferences()
    {
        QMXPrefs& p = QMXPrefs::sharedPrefs();
        p.setIsDeveloperDevice(developer);
        p.setDev_showAudio(showAudio);
        p.setVideoExportPreset(preset);
        p.setVideoMaxLengthSeconds(length);
        p.setLastReviewRequestDate(lastReview);
        p.setDistinctDaysWithSessionsCount(days);
        p.setIsEligibleForReviewPrompt(review);
        p.setIsEligibleForFeedbackPrompt(feedback);
        p.setReviewPromptShownSessionCount(shown);
        p.setLastSessionDate(lastSession);
        // Putting the developer flag back rebuilds the preferences window
        // on the main queue: within this test, not in the middle of the next.
        settle();
    }

private:
    // These have no defaults; the constructor fills them. A preference added here needs a line in
    // both the constructor and the destructor, or it is either not restored or restored from an
    // unset value.
    bool developer, showAudio, review, feedback;
    QString preset;
    qint64 length, days, shown;
    QDateTime lastReview, lastSession;
};

// Records what the pane asks of its environment instead of doing it. The callbacks hold a
// reference to it, so it must outlive the pane or tab under test.
struct Calls {
    int alerts = 0;
    // Read afresh at each alert, so a test can change the reply between two clicks on the same
    // tab.
    int answer = platform::AlertFirstButtonReturn;
    QStringList titles;
    int keysDeleted = 0;
    // The upgrade argument of each login request, in order, so both the number of calls and their
    // kind can be compared.
    QList<bool> logins;
    int tokensDeleted = 0;
    int syncWindows = 0;
};

// Builds an environment whose callbacks only count or record. It keeps a reference to the calls
// and a bare pointer to the store, and owns neither.
PrefsDeveloperEnvironment environmentFor(Calls& calls, QMTestStore* store)
{
    PrefsDeveloperEnvironment environment;
    // Replies without showing the alert, so click() returns with the question already answered and
    // no modal loop blocks the test.
    environment.runAlert = [&calls](platform::Alert& alert) {
        ++calls.alerts;
        calls.titles << alert.messageText();
        return calls.answer;
    };
    // With no store the callback yields a null context, which is enough for tests that touch no
    // journals.
    environment.mainContext
        = [store]() -> platform::ManagedObjectContext* { return store ? &store->mainContext() : nullptr; };
    environment.deleteEncryptionKeys = [&calls] { ++calls.keysDeleted; };
    environment.showLogin = [&calls](bool upgrade) { calls.logins << upgrade; };
    environment.deleteAuthToken = [&calls] { ++calls.tokensDeleted; };
    environment.openSyncStatusWindow = [&calls] { ++calls.syncWindows; };
    return environment;
}

QStringList identifiers(const QList<QMXPrefPaneClass>& classes)
{
    QStringList names;
    for (const QMXPrefPaneClass& paneClass : classes)
        names << paneClass.identifier;
    return names;
}

// Switches the developer flag off, on and off again, and checks the list of panes and the
// installed window against it.
TEST(PrefsDeveloperPane, it_is_listed_last_only_on_a_developers_machine_and_a_change_rebuilds_the_window)
{
    SavedPreferences saved;
    // Forces a known start, since the machine running the test may itself have the flag set.
    QMXPrefs::sharedPrefs().setIsDeveloperDevice(false);
    EXPECT_FALSE(identifiers(QMXPreferencePaneClasses()).contains(QStringLiteral("Developer")));
    QMXPrefsWC* before = QMXInstallPreferencesWindow(nullptr);
    EXPECT_FALSE(before->itemIdentifiers().contains(QStringLiteral("Developer")));
    // A QPointer turns null when its object is deleted, so it can tell that the old window is gone
    // where the raw pointer would only dangle.
    QPointer<QMXPrefsWC> old = before;

    QMXPrefs::sharedPrefs().setIsDeveloperDevice(true);
    // The setter only queues the rebuild; without settle() the shared window would still be the
    // old one.
    settle();
    QMXPrefsWC* after = QMXPrefsWC::shared();
    ASSERT_TRUE(after);
    // Compared before the deferred delete below is flushed. Once the old window is freed, its
    // address could be reused and the comparison would mean little.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->itemIdentifiers().last(), QStringLiteral("Developer"));
    // Outside a running event loop, plain event processing leaves deleteLater() requests waiting.
    // Asking for DeferredDelete by type carries them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the old window is gone";

    QMXPrefs::sharedPrefs().setIsDeveloperDevice(false);
    settle();
    // The window is fetched again because the second change replaced it too; the pointer from the
    // first rebuild must not be used here.
    EXPECT_FALSE(QMXPrefsWC::shared()->itemIdentifiers().contains(QStringLiteral("Developer")));
    EXPECT_EQ(PrefsDeveloperPane::prefLocalizedDisplayName(), QStringLiteral("Developer"));
    EXPECT_FALSE(PrefsDeveloperPane::prefItemImageIcon().isNull());
}

TEST(PrefsDeveloperPane, no_tab_is_chosen_at_first_and_each_tab_shows_its_page)
{
    SavedPreferences saved;
    Calls calls;
    PrefsDeveloperPane pane(environmentFor(calls, nullptr));
    // Called for its effect, with the result dropped: the settings view is asked for only after
    // the pane's view has been requested.
    pane.view();
    DeveloperSettingsView* view = pane.settingsView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sideTabBar()->count(), 3);
    EXPECT_TRUE(view->selectedTab().isEmpty());
    EXPECT_FALSE(view->selectedContent());
    struct Case {
        QString tab;
        const char* page;
    };
    // Pairs each tab title with the object name of its page. The order matters, because the check
    // after the loop relies on New Features being the tab left selected.
    for (const Case& c : { Case { "General", "PrefsDeveloperGeneral" }, Case { "Review Prompts", "AppReviewSettings" },
             Case { "New Features", "PrefsNewFeatures" } }) {
        view->selectTab(c.tab);
        EXPECT_EQ(view->selectedTab(), c.tab);
        // An ASSERT rather than an EXPECT, since the next line dereferences the content.
        ASSERT_TRUE(view->selectedContent());
        // The search is by object name among the descendants of the content, so a page must keep
        // its object name and sit inside the content widget.
        EXPECT_TRUE(view->selectedContent()->findChild<QWidget*>(QString::fromLatin1(c.page))) << c.page;
    }
    auto* empty = view->selectedContent()->findChild<PrefsNewFeatures*>();
    EXPECT_TRUE(empty->findChildren<QAbstractButton*>().isEmpty()) << "New Features is an empty page";
}

// Covers both directions: a click writes the preference, and a preference changed elsewhere is
// shown by the control.
TEST(PrefsDeveloperGeneralTest, switches_and_pickers_write_the_preferences_and_show_what_they_read)
{
    SavedPreferences saved;
    Calls calls;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // Set before the tab is built, so its controls start from known values and the first click on
    // Show Audio turns it on.
    prefs.setDev_showAudio(false);
    prefs.setVideoExportPreset(QStringLiteral("Passthrough"));
    prefs.setVideoMaxLengthSeconds(45);
    PrefsDeveloperGeneral tab(environmentFor(calls, nullptr));
    QCheckBox* audio = tab.switchTitled(QStringLiteral("Show Audio"));
    ASSERT_TRUE(audio);
    audio->click();
    EXPECT_TRUE(prefs.dev_showAudio());
    // Changes the preference behind the tab's back. The view follows through queued work, hence
    // the settle() before the checkbox is read.
    prefs.setDev_showAudio(false);
    settle();
    EXPECT_FALSE(audio->isChecked()) << "a change made elsewhere shows at once";

    QCheckBox* markdown = tab.switchTitled(QStringLiteral("Force Editor to use Markdown Storage"));
    ASSERT_TRUE(markdown);
    // The click alone would leave the box checked. It ends unchecked only because the tab shows
    // what the preference reads rather than the box's own state.
    markdown->click();
    EXPECT_FALSE(markdown->isChecked()) << "the preference always reads off";

    // An index of -1 is how a QComboBox says nothing is selected; an unknown stored value must not
    // show as some other option.
    EXPECT_EQ(tab.videoQualityPicker()->currentIndex(), -1) << "a preset of no option chooses none";
    EXPECT_EQ(tab.videoLengthPicker()->currentIndex(), -1) << "45 s is no option";
    const int noLimit = tab.videoLengthPicker()->findText(QStringLiteral("No Limit"));
    // Checks that No Limit comes last, and also that it exists: findText() gives -1 for an absent
    // text, which cannot be the last index of a filled picker.
    ASSERT_EQ(noLimit, tab.videoLengthPicker()->count() - 1);
    tab.videoLengthPicker()->setCurrentIndex(noLimit);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex(), so the test
    // sends it by hand.
    emit tab.videoLengthPicker()->activated(noLimit);
    // No limit is stored as -1 seconds, not as zero or a very large length.
    EXPECT_EQ(prefs.videoMaxLengthSeconds(), -1);
    prefs.setVideoMaxLengthSeconds(120);
    settle();
    EXPECT_EQ(tab.videoLengthPicker()->currentText(), QStringLiteral("2 Minutes"));
    // The index is not moved first here, so the handler has to use the signal's argument. Option
    // 7, the eighth in the list, stores 1920x1080.
    emit tab.videoQualityPicker()->activated(7);
    EXPECT_EQ(prefs.videoExportPreset(), QStringLiteral("1920x1080"));

    // These switches are checked for presence only; they are not clicked and their preferences are
    // not read.
    for (const char* title : { "Show Sync Logging", "Simulate slow migration at launch", "Should log events" })
        EXPECT_TRUE(tab.switchTitled(QString::fromLatin1(title))) << title;
}

// Each destructive button is pressed twice, first with the question declined and then with it
// accepted, so a deletion that ignored the reply would show in the first round.
TEST(PrefsDeveloperGeneralTest, journals_and_keys_go_only_after_the_first_button_of_their_question)
{
    SavedPreferences saved;
    QMTestStore store;
    // Each journal gets one entry, so the later count of zero entries proves that deleting a
    // journal takes its entries along.
    for (const char* name : { "One", "Two" }) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QString::fromLatin1(name));
        QMEntry::insertInManagedObjectContext(&store.mainContext())->setJournal(journal);
    }
    QMTestStore::save(store.mainContext());
    Calls calls;
    PrefsDeveloperGeneral tab(environmentFor(calls, &store));

    // Stands for the second button. The tab reads the reply at each click, so changing it here
    // needs no new tab.
    calls.answer = platform::AlertFirstButtonReturn + 1;
    tab.buttonTitled(QStringLiteral("Delete All Journals"))->click();
    tab.buttonTitled(QStringLiteral("Delete Encryption Keys"))->click();
    // Comparing the whole list proves that each button asked exactly one question, in the order
    // pressed.
    EXPECT_EQ(calls.titles, QStringList({ "Delete all journals?", "Delete all encryption keys?" }));
    EXPECT_EQ(QMJournal::allJournalsInContext(store.mainContext()).size(), 2) << "Cancel keeps the journals";
    EXPECT_EQ(calls.keysDeleted, 0) << "and the keys";

    calls.answer = platform::AlertFirstButtonReturn;
    tab.buttonTitled(QStringLiteral("Delete All Journals"))->click();
    tab.buttonTitled(QStringLiteral("Delete Encryption Keys"))->click();
    // Refreshes the context first, so the two counts below do not rest on objects it already held.
    store.mainContext().refreshAllObjects();
    EXPECT_TRUE(QMJournal::allJournalsInContext(store.mainContext()).isEmpty());
    EXPECT_EQ(QMEntryQueries::totalEntryCount(store.mainContext()), 0) << "their entries went with them";
    // The count covers both rounds: the declined press added nothing and the accepted one added 1.
    EXPECT_EQ(calls.keysDeleted, 1);

    // The login debugging rows and the sync status window.
    tab.buttonTitled(QStringLiteral("Show Upgrade To SIWA"))->click();
    tab.buttonTitled(QStringLiteral("Show Login Window"))->click();
    tab.buttonTitled(QStringLiteral("Delete auth token from keychain"))->click();
    tab.buttonTitled(QStringLiteral("Developer Sync Status"))->click();
    tab.buttonTitled(QStringLiteral("Developer Sync Status"))->click();
    // The upgrade button passes true and the plain login button false, in the order they were
    // pressed.
    EXPECT_EQ(calls.logins, (QList<bool> { true, false }));
    EXPECT_EQ(calls.tokensDeleted, 1);
    EXPECT_EQ(calls.syncWindows, 2) << "every press opens another window";
}

TEST(AppReviewSettingsTest, reset_keeps_the_date_and_days_and_the_clear_buttons_empty_them)
{
    SavedPreferences saved;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // Noon leaves twelve hours on either side before a time zone conversion would change the date
    // shown.
    const QDateTime requested = QDateTime(QDate(2026, 1, 15), QTime(12, 0));
    prefs.setLastReviewRequestDate(requested);
    prefs.setDistinctDaysWithSessionsCount(7);
    // This flag, the one below and the shown count start at the opposite of what a reset gives, so
    // each change is visible: true to false, false to true, and 3 to 0.
    prefs.setIsEligibleForFeedbackPrompt(true);
    prefs.setIsEligibleForReviewPrompt(false);
    prefs.setReviewPromptShownSessionCount(3);
    AppReviewSettings tab;
    EXPECT_EQ(tab.lastReviewPromptRow()->dateField()->text(), QStringLiteral("2026-01-15"));
    EXPECT_EQ(tab.uniqueDayCountRow()->countField()->text(), QStringLiteral("7"));
    EXPECT_TRUE(tab.feedbackEligibleSwitch()->isChecked());

    // The reset writes the preferences, and the switches catch up from them, so settle() must come
    // before the switches are read.
    tab.resetButton()->click();
    settle();
    EXPECT_EQ(prefs.lastReviewRequestDate(), requested);
    EXPECT_EQ(prefs.distinctDaysWithSessionsCount(), 7);
    EXPECT_EQ(prefs.reviewPromptShownSessionCount(), 0);
    EXPECT_FALSE(tab.feedbackEligibleSwitch()->isChecked()) << "the switch follows the reset";
    EXPECT_TRUE(tab.reviewEligibleSwitch()->isChecked());

    tab.lastReviewPromptRow()->clearButton()->click();
    tab.uniqueDayCountRow()->clearButton()->click();
    settle();
    // A cleared date is stored as an invalid QDateTime and shown as an empty field, while a
    // cleared count is shown as 0.
    EXPECT_FALSE(prefs.lastReviewRequestDate().isValid());
    EXPECT_TRUE(tab.lastReviewPromptRow()->dateField()->text().isEmpty());
    EXPECT_EQ(prefs.distinctDaysWithSessionsCount(), 0);
    EXPECT_EQ(tab.uniqueDayCountRow()->countField()->text(), QStringLiteral("0"));

    // A typed count is stored when the field is left.
    QLineEdit* days = tab.uniqueDayCountRow()->countField();
    days->setText(QStringLiteral("12"));
    // QLineEdit sends editingFinished on Return or on losing focus, not on setText(), so leaving
    // the field is imitated by sending it.
    emit days->editingFinished();
    EXPECT_EQ(prefs.distinctDaysWithSessionsCount(), 12);
}

TEST(AppReviewSettingsTest, six_months_ago_makes_the_next_review_check_reset_and_the_prompt_button_always_asks)
{
    SavedPreferences saved;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // Both flags off and a single day of use: if the prompt button consulted these values, they
    // would give it no reason to ask.
    prefs.setIsEligibleForReviewPrompt(false);
    prefs.setIsEligibleForFeedbackPrompt(false);
    prefs.setDistinctDaysWithSessionsCount(1);
    prefs.setReviewPromptShownSessionCount(6);
    AppReviewSettings tab;
    int asked = 0;
    // The handler captures the counter by reference. The counter is declared before the token, so
    // it is still alive when the token is destroyed.
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMXShowReviewPromptNotificationName, nullptr, {}, [&](const platform::Notification&) { ++asked; });
    tab.showPromptButton()->click();
    // No settle() comes between the click and this check, so the notification has to be posted and
    // delivered within the click itself.
    EXPECT_EQ(asked, 1) << "shown at once, whatever the counters say";
    EXPECT_EQ(prefs.reviewPromptShownSessionCount(), 6) << "no counter changes";

    tab.lastReviewPromptRow()->sixMonthsAgoButton()->click();
    const QDateTime stored = prefs.lastReviewRequestDate();
    // Only dates are compared, as the clock is read at two different moments.
    // QDateTime::addMonths() falls back to the month's last day, so 31 August gives 28 or 29
    // February on both sides.
    EXPECT_EQ(stored.date(), QMClock::currentDateLocal().addMonths(-6).date());
    // The manager works from the date the button just stored. Exactly six months is already enough
    // for the reset, which takes the shown count from 6 to 0.
    QMXReviewPromptManager::manager().showReviewPromptIfNeeded();
    EXPECT_EQ(prefs.reviewPromptShownSessionCount(), 0) << "six whole months: the counters were reset";
    tab.lastReviewPromptRow()->todayButton()->click();
    // Converted to local time before taking the date, since a value held in UTC can fall on the
    // neighbouring day near midnight.
    EXPECT_EQ(prefs.lastReviewRequestDate().toLocalTime().date(), QMClock::currentDateLocal().date());
}

// The four counters are all different, 2, 1, 3 and 4, so a label fed from the wrong one would fail
// the test.
QMDetailedSyncStatus statusWithOneEntry()
{
    QMDetailedSyncStatus status;
    status.overallDescription = QStringLiteral("2 entries waiting");
    status.pendingEntryUploadCount = 2;
    status.pendingMediaUploadCount = 1;
    status.missingThumbnailCount = 3;
    status.missingMediaCount = 4;
    QMDetailedSyncStatus::EntryStatus entry;
    entry.entryID = QStringLiteral("E1");
    entry.status = QMDetailedSyncStatus::ItemStatus::awaitingUpload;
    QMDetailedSyncStatus::AttachmentStatus first;
    first.type = QStringLiteral("photo");
    first.identifier = QStringLiteral("A");
    // The photo has no thumbnail status and takes one row. The video has one and takes two, so the
    // entry gives four rows: itself, the photo, the video and its thumbnail.
    first.fileStatus = QMDetailedSyncStatus::ItemStatus::synced;
    entry.attachments.append(first);
    QMDetailedSyncStatus::AttachmentStatus second;
    second.type = QStringLiteral("video");
    // 46 characters, long enough that the copied line has to cut it.
    second.identifier = QStringLiteral("0123456789012345678901234567890123456789ABCDEF");
    second.fileStatus = QMDetailedSyncStatus::ItemStatus::missingOnServer;
    second.thumbnailStatus = QMDetailedSyncStatus::ItemStatus::uploading;
    entry.attachments.append(second);
    status.entries.append(entry);
    return status;
}

TEST(QMXDeveloperSyncStatusViewControllerTest, loading_then_the_counters_and_one_cell_of_rows_per_entry)
{
    std::function<void(std::optional<QMDetailedSyncStatus>)> deliver;
    QList<QUrl> opened;
    QMXDeveloperSyncStatusViewController::Environment environment;
    // Keeps the completion instead of calling it, so the test can look at the loading state and
    // then deliver the result when it chooses.
    environment.fetchStatus
        = [&](std::function<void(std::optional<QMDetailedSyncStatus>)> completion) { deliver = completion; };
    environment.openURL = [&](const QUrl& url) { opened << url; };
    QMXDeveloperSyncStatusViewController controller(environment);
    controller.view();
    // Stops here if nothing was handed over, because calling an empty std::function throws.
    ASSERT_TRUE(deliver) << "gathering starts when the view loads";
    EXPECT_EQ(controller.overallStatusLabel()->text(), QStringLiteral("Loading"));
    EXPECT_TRUE(controller.pendingEntryUploadsLabel()->text().isEmpty());
    EXPECT_FALSE(controller.tableView()->showGrid());
    EXPECT_EQ(controller.tableView()->rowCount(), 0);

    deliver(statusWithOneEntry());
    settle();
    EXPECT_EQ(controller.overallStatusLabel()->text(), QStringLiteral("2 entries waiting"));
    EXPECT_EQ(controller.pendingEntryUploadsLabel()->text(), QStringLiteral("2 entries awaiting upload"));
    EXPECT_EQ(controller.pendingMediaUploadsLabel()->text(), QStringLiteral("1 media awaiting upload"));
    EXPECT_EQ(controller.missingThumbnailsLabel()->text(), QStringLiteral("3 thumbnails missing on server"));
    EXPECT_EQ(controller.missingMediaLabel()->text(), QStringLiteral("4 media missing on server"));
    EXPECT_TRUE(controller.tableView()->showGrid());
    ASSERT_EQ(controller.tableView()->rowCount(), 1);
    // The entry fills a single table row, whose cell widget stacks the four inner rows. The cast
    // gives null if the table holds some other widget.
    auto* cell = qobject_cast<QMXDeveloperSyncStatusCellView*>(controller.tableView()->cellWidget(0, 0));
    ASSERT_TRUE(cell);
    QList<int> indents;
    QStringList texts;
    for (int i = 0; i < cell->verticalStack()->count(); ++i) {
        QWidget* row = cell->verticalStack()->itemAt(i)->widget();
        // The depth of a row is the width of its child named indent: 0 for the entry, 16 for each
        // attachment and 34 for the thumbnail under the video.
        indents << row->findChild<QWidget*>(QStringLiteral("indent"))->width();
        texts << row->findChild<QLabel*>(QStringLiteral("text"))->text();
    }
    EXPECT_EQ(indents, (QList<int> { 0, 16, 16, 34 }));
    EXPECT_EQ(texts.at(3), QStringLiteral("Thumbnail"));

    // The table has one row, so row 5 must be ignored rather than looked up.
    controller.doubleClickedRow(5);
    EXPECT_TRUE(opened.isEmpty()) << "outside the rows nothing opens";
    controller.doubleClickedRow(0);
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("quillmark2://view?entryId=E1")) });

    // A marker text, so that a copy which cleared or replaced the clipboard without a selection
    // would be noticed.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    controller.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "nothing selected, nothing copied";
    controller.tableView()->selectRow(0);
    controller.copy();
    // Selecting the one table row copies a line for each of its four inner rows.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    // The left part is padded or cut to 45 characters, so the separator sits at index 45.
    // Searching from 44 skips colons in the text yet still catches a separator one place too
    // early.
    for (const QString& line : lines)
        EXPECT_EQ(line.indexOf(QStringLiteral(": "), 44), 45) << line.toStdString();
    // "- video " takes 8 characters, leaving 37 of the 46 in the identifier: 8 + 37 = 45.
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("- video 0123456789012345678901234567890123456: ")))
        << "a long left part is cut to 45";
    // Four spaces of indent and nine letters make 13 characters, so 32 spaces of padding follow
    // before the separator; the check looks at the first four.
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("    Thumbnail:    ")));
}

} // namespace developerpanetest
