// The counters and one-time questions of the application shell: entry
// creations and finished edits, when a review or feedback prompt is due,
// the analytics consent alert, and error-recovery choices.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"
#include "Quillmark/Errors/QMMErrorRecoveryAttempter.h"
#include "Quillmark/Launch/QMXAnalyticsController.h"
#include "Quillmark/Windows/AboutWindowController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Alert.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include <QPushButton>

using namespace journalwindowtest;

namespace {

// Drives the shared prompt manager with a clock and a store under the test's control, and counts
// the notifications it posts. Tests move `now` by hand, so days and months pass without waiting.
class QMXReviewPromptManagerTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it supplies the store that the context provider
        // hands out.
        JournalWindowFixture::SetUp();
        manager().setNowProvider([this] { return now; });
        manager().setContextProvider([this] { return &context(); });
        manager().resetReviewPrompt();
        prefs().setIsEligibleForFeedbackPrompt(false);
        // A null date stands for no earlier request, so the waiting period cannot hold back the
        // first prompt.
        prefs().setLastReviewRequestDate(QDateTime());
        prefs().setDistinctDaysWithSessionsCount(0);
        observations.push_back(
            platform::NotificationCenter::defaultCenter().addObserver(QMXShowReviewPromptNotificationName, nullptr, {},
                [this](const platform::Notification&) { ++reviewPosts; }));
        observations.push_back(
            platform::NotificationCenter::defaultCenter().addObserver(QMXShowFeedbackPromptNotificationName, nullptr,
                {}, [this](const platform::Notification&) { ++feedbackPosts; }));
    }
    void TearDown() override
    {
        // The manager outlives the fixture, and the observers and providers capture `this`. They
        // are removed before the base class takes the store down, so nothing calls into a
        // destroyed test.
        observations.clear();
        manager().setNowProvider({});
        manager().setContextProvider({});
        JournalWindowFixture::TearDown();
    }
    static QMXReviewPromptManager& manager() { return QMXReviewPromptManager::manager(); }
    static QMXPrefs& prefs() { return QMXPrefs::s(); }
    // Entries added until the store holds `count` (the fixture has four).
    void entriesInStore(int count)
    {
        // Counts on from what is already stored: with four entries and a count of 9, the indexes 4
        // to 8 add five. The remainder keeps the day between 1 and 28, which exists in every
        // month. If the store already holds enough, nothing is added.
        for (qint64 index = QMEntryQueries::totalEntryCount(context()); index < count; ++index)
            makeEntry(work, day2024(4, 1 + int(index % 28)), QStringLiteral("more %1").arg(index));
        QMTestStore::save(context());
    }
    // `days` launches, one a day from now on.
    void launchOnDays(int days)
    {
        // The clock moves after each launch, so it ends one day past the last one: five launches
        // from June 1 fall on June 1 to 5 and leave `now` at June 6.
        for (int index = 0; index < days; ++index) {
            manager().appDidLaunch();
            now = now.addDays(1);
        }
    }

    // A fixed morning hour leaves room to add an hour without crossing midnight.
    QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(10, 0));
    int reviewPosts = 0;
    int feedbackPosts = 0;
    std::vector<platform::ObserverToken> observations;
};

TEST_F(QMXReviewPromptManagerTest, launching_twice_on_one_day_counts_one_session_day)
{
    manager().appDidLaunch();
    now = now.addSecs(3600);
    manager().appDidLaunch();
    EXPECT_EQ(prefs().distinctDaysWithSessionsCount(), 1);
    now = now.addDays(1);
    manager().appDidLaunch();
    EXPECT_EQ(prefs().distinctDaysWithSessionsCount(), 2);
}

TEST_F(QMXReviewPromptManagerTest, a_review_needs_more_than_four_days_and_more_than_nine_entries)
{
    entriesInStore(9);
    ASSERT_EQ(QMEntryQueries::totalEntryCount(context()), 9);
    // Four days and nine entries sit exactly on both limits, so this shows that neither limit is
    // inclusive. The next steps pass one limit at a time.
    launchOnDays(4);
    EXPECT_FALSE(manager().showReviewPromptIfNeeded()) << "four days, nine entries";
    launchOnDays(1);
    EXPECT_FALSE(manager().showReviewPromptIfNeeded()) << "five days, but exactly nine entries";
    entriesInStore(10);
    EXPECT_TRUE(manager().showReviewPromptIfNeeded()) << "five days and ten entries";
    EXPECT_EQ(reviewPosts, 1);

    manager().resetReviewPrompt();
    // The day count is cleared separately while the ten entries stay, so this time only the days
    // fall short.
    prefs().setDistinctDaysWithSessionsCount(0);
    launchOnDays(4);
    EXPECT_FALSE(manager().showReviewPromptIfNeeded()) << "ten entries, but four days";
    EXPECT_EQ(reviewPosts, 1);
}

TEST_F(QMXReviewPromptManagerTest, six_prompts_at_most_until_five_months_after_the_last_request)
{
    entriesInStore(12);
    launchOnDays(5);
    int shown = 0;
    // Ten attempts against a limit of six: the last four must be refused, although days and
    // entries still suffice.
    for (int attempt = 0; attempt < 10; ++attempt)
        shown += manager().showReviewPromptIfNeeded() ? 1 : 0;
    EXPECT_EQ(shown, 6);
    // Eligibility is switched on so that only the shared limit can be the reason for the refusal.
    prefs().setIsEligibleForFeedbackPrompt(true);
    EXPECT_FALSE(manager().showFeedbackPromptIfNeeded()) << "the feedback prompt shares the limit";
    EXPECT_EQ(feedbackPosts, 0);

    // The last request was on June 6, so this is November 6, exactly five months later and still
    // too early. The next step reaches December 6.
    now = now.addMonths(5);
    EXPECT_FALSE(manager().showReviewPromptIfNeeded()) << "five whole months are not more than five";
    now = now.addMonths(1);
    // Five fresh launch days are made because the day count must pass its limit anew. They leave
    // `now` at December 11, the request date expected below.
    launchOnDays(5);
    EXPECT_TRUE(manager().showReviewPromptIfNeeded()) << "the counters started again";
    EXPECT_EQ(prefs().lastReviewRequestDate(), now);
}

TEST_F(QMXReviewPromptManagerTest, new_days_after_the_first_prompt_use_up_prompts)
{
    entriesInStore(12);
    launchOnDays(5);
    ASSERT_TRUE(manager().showReviewPromptIfNeeded());
    EXPECT_EQ(prefs().reviewPromptShownSessionCount(), 1);
    // The launches on June 6 and 7 add one each to the prompt already counted, 1 + 2 = 3, though
    // no prompt is shown on those days.
    launchOnDays(2);
    EXPECT_EQ(prefs().reviewPromptShownSessionCount(), 3);
}

TEST_F(QMXReviewPromptManagerTest, without_a_store_no_review_is_asked_for)
{
    entriesInStore(12);
    launchOnDays(5);
    // Days and entries are sufficient, so the missing context alone must stop the prompt.
    manager().setContextProvider([] { return nullptr; });
    EXPECT_FALSE(manager().showReviewPromptIfNeeded());
    EXPECT_EQ(reviewPosts, 0);
}

TEST_F(QMXReviewPromptManagerTest, the_monitor_counts_creations_and_finished_edits)
{
    // Enough entries and days are prepared so that the finished edit below meets the conditions
    // for a prompt.
    entriesInStore(12);
    launchOnDays(5);
    const qint64 created = prefs().entryCreationCount();
    const qint64 saved = prefs().entrySaveCount();
    // One entry made by hand and one imported: both sources count, which gives the 2 expected
    // below.
    QMXEntryEventMonitor::entryCreated(workEntries.first(), QMXEntrySource::handleNewEntry);
    QMXEntryEventMonitor::entryCreated(workEntries.last(), QMXEntrySource::fileImport);
    EXPECT_EQ(prefs().entryCreationCount(), created + 2);
    EXPECT_EQ(QMXEntryEventMonitor::sharedEventMonitor().entryCreationCount(), created + 2);
    QMXEntryEventMonitor::finishedEditingEntry();
    EXPECT_EQ(prefs().entrySaveCount(), saved + 1);
    EXPECT_EQ(reviewPosts, 1) << "a finished edit may ask for a review";
}

TEST_F(QMXReviewPromptManagerTest, the_consent_alert_shows_once_and_sets_the_preference)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // Button 0 shares and button 1 declines. The preference starts as the opposite of each
    // outcome, so the click has to change it.
    for (const int button : { 0, 1 }) {
        prefs().setHasSeenAnalyticsAlert(false);
        prefs().setReportUsageMetrics(button == 1);
        // Each pass makes a new controller; what stops a second alert is the mark in the
        // preferences, which the loop clears.
        QMXAnalyticsController controller(prefs());
        platform::Alert* alert = controller.presentAnalyticsAlertIfNeeded(&window);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(prefs().hasSeenAnalyticsAlert()) << "marked before the answer";
        EXPECT_EQ(alert->messageText(), QStringLiteral("App Analytics"));
        ASSERT_EQ(alert->buttons().size(), 2);
        EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Share with Quillmark"));
        EXPECT_EQ(alert->buttons().at(1)->text(), QStringLiteral("Don't Share"));
        settle();
        alert->buttons().at(button)->click();
        settle();
        EXPECT_EQ(prefs().reportUsageMetrics(), button == 0) << button;
        EXPECT_EQ(controller.presentAnalyticsAlertIfNeeded(&window), nullptr) << "never again";
    }
}

TEST(QMMErrorRecoveryAttempterTest, handlers_run_by_index_and_a_repeated_title_replaces_its_handler)
{
    QMMErrorRecoveryAttempter attempter;
    QStringList ran;
    // Returns false so that, if this replaced handler still ran, the attempt at index 0 would
    // fail.
    attempter.addRecoveryOptionWithTitle(QStringLiteral("Retry"), [&](const QMError&) {
        ran.append(QStringLiteral("first retry"));
        return false;
    });
    attempter.addRecoveryOptionWithTitle(QStringLiteral("Ignore"), [&](const QMError& error) {
        ran.append(error.domain());
        return true;
    });
    attempter.addRecoveryOptionWithTitle(QStringLiteral("Retry"), [&](const QMError&) {
        ran.append(QStringLiteral("second retry"));
        return true;
    });
    // Replacing a handler does not merge the titles: the list keeps three entries, and indexes 0
    // and 2 both lead to the second Retry handler.
    EXPECT_EQ(attempter.recoveryOptionTitles(), (QStringList { "Retry", "Ignore", "Retry" }));
    const QMError error = QMError::fromRecord(QStringLiteral("TestDomain"), 7);
    EXPECT_TRUE(attempter.attemptRecoveryFromError(error, 0));
    EXPECT_TRUE(attempter.attemptRecoveryFromError(error, 1));
    // Three titles make 0 to 2 the valid indexes. An index outside them on either side gives false
    // and runs no handler.
    EXPECT_FALSE(attempter.attemptRecoveryFromError(error, 3)) << "no option there";
    EXPECT_FALSE(attempter.attemptRecoveryFromError(error, -1));
    EXPECT_EQ(ran, (QStringList { "second retry", "TestDomain" }));
    // An optional tells a callback that never ran from one that reported false.
    std::optional<bool> told;
    attempter.attemptRecoveryFromError(error, 2, [&](bool recovered) { told = recovered; });
    EXPECT_EQ(told, true);
}

TEST(AboutWindowControllerTest, the_window_states_version_and_copyright_and_alt_triple_click_toggles_developer_mode)
{
    EXPECT_EQ(AboutWindowController::versionTextFor(QStringLiteral("2.8"), QStringLiteral("2812")),
        QStringLiteral("Version: 2.8 (2812)"));
    EXPECT_TRUE(AboutWindowController::copyrightText(2026).contains(QStringLiteral("2026")));

    AboutWindowController about;
    QList<QUrl> opened;
    // Set before any click, so the links are recorded here and not opened in a browser.
    about.setLinkOpener([&](const QUrl& url) { opened.append(url); });
    about.showWindow();
    QApplication::processEvents();
    ASSERT_TRUE(about.versionText());
    EXPECT_TRUE(about.versionText()->text().startsWith(QStringLiteral("Version: ")));
    EXPECT_TRUE(about.copyrightField()->text().contains(QString::number(QDate::currentDate().year())));

    QMXPrefs& prefs = QMXPrefs::s();
    // The preference is shared, so a known starting value is needed to see the toggle. The
    // sequence ends with it off again.
    prefs.setIsDeveloperDevice(false);
    about.tripleClickedFernLogo(Qt::NoModifier);
    EXPECT_FALSE(prefs.isDeveloperDevice()) << "a triple click without Alt does nothing";
    about.tripleClickedFernLogo(Qt::AltModifier);
    EXPECT_TRUE(prefs.isDeveloperDevice());
    about.tripleClickedFernLogo(Qt::AltModifier);
    EXPECT_FALSE(prefs.isDeveloperDevice()) << "again turns it off";

    about.legalButtonClicked();
    about.quillmarkClicked();
    // A list, not a set, so it also proves that each click opens one address, in the order of the
    // clicks.
    EXPECT_EQ(opened, (QList<QUrl> { AboutWindowController::librariesURL(), AboutWindowController::homeURL() }));
    about.close();
}

} // namespace
