// The Daily Prompt widget: the recent schedules of an entry, the timeline
// until midnight, the single and multi-prompt faces with their dimming and
// links, and the families by language.

#include "widgets/DailyPrompt/DailyPromptProvider.h"
#include "widgets/DailyPrompt/DailyPromptViews.h"
#include "widgets/DailyPrompt/DailyPromptWidget.h"

#include "widgets/tests/QMWidgetTestSupport.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// The ending is the single character U+2026, not three dots; the comparisons below are exact.
const QString kOpenToLoad = QStringLiteral("Open Quillmark to load prompts\u2026");

// Members are destroyed in reverse order: `host` goes first and takes its child views with it,
// while the store and the schedules they were made from still exist. The time zone is set before
// the store is made and restored last. Keep this order when adding members.
class DailyPromptTest : public ::testing::Test {
protected:
    testsupport::ScopedProcessTimeZone zone { "Europe/Berlin" };
    WidgetStore store;

    // Inserts a prompt and its schedule for one day, given as "yyyy-MM-dd" text. Nothing is saved
    // here; a test calls store.save() once its data is complete.
    QMPromptSchedule* scheduled(const QString& day, const QString& promptID, const QString& content)
    {
        QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&store.context());
        prompt->setId(promptID);
        prompt->setContent(content);
        QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(&store.context());
        schedule->setId(QStringLiteral("schedule-") + day);
        schedule->setDate(day);
        schedule->setPrompt(prompt);
        return schedule;
    }

    // The answer is tied to the prompt by the id alone: no schedule is touched, and `promptID` has
    // to match the one given to scheduled().
    void answer(const QString& promptID, const QDateTime& when)
    {
        QMEntry* entry = store.entry(when);
        entry->setPromptID(promptID);
    }

    // Builds the face for 10 March, 15:00, and draws it once; the image is dropped, since callers
    // look at texts, links and child widgets. The view belongs to `host`.
    QWidget* view(const QList<QMPromptSchedule*>& schedules, QMWidgetFamily family)
    {
        QWidget* made = DailyPromptWidgetView({ at(2024, 3, 10, 15), schedules }, family, &host);
        rendered(made, family);
        return made;
    }

    QWidget host;
};

// The clock stands on 10 March. That day and the 8th have no schedule and leave no gap in the
// list; the 7th has one but is too old to appear.
TEST_F(DailyPromptTest, an_entry_lists_the_recent_schedules_and_skips_missing_days)
{
    QMPromptSchedule* yesterday = scheduled(QStringLiteral("2024-03-09"), QStringLiteral("p9"), QStringLiteral("Nine"));
    scheduled(QStringLiteral("2024-03-07"), QStringLiteral("p7"), QStringLiteral("Seven"));
    store.save();
    const DailyPromptProvider provider(store.provider(), fixedClock(at(2024, 3, 10, 14, 10)));
    std::optional<QMTimeline<DailyPromptEntry>> timeline;
    // The completion has to run before getTimeline() returns, otherwise the optional is still
    // empty at the assertion.
    provider.getTimeline({}, [&](const QMTimeline<DailyPromptEntry>& built) { timeline = built; });
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->policy, QMTimelineReloadPolicy::atEnd());
    // Half-hour steps from 14:40 to 0:10 the next day: nine and a half hours are 19 steps, hence
    // 20 entries.
    ASSERT_EQ(timeline->entries.size(), 20);
    EXPECT_EQ(timeline->entries.first().date, at(2024, 3, 10, 14, 40));
    EXPECT_EQ(timeline->entries.last().date, at(2024, 3, 11, 0, 10));
    // Holds for the last entry too, although that one is already dated 11 March.
    for (const DailyPromptEntry& entry : timeline->entries)
        EXPECT_EQ(entry.promptSchedules, QList<QMPromptSchedule*> { yesterday });
    std::optional<DailyPromptEntry> snapshot;
    provider.getSnapshot({}, [&](const DailyPromptEntry& entry) { snapshot = entry; });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->promptSchedules.size(), 1);
}

TEST_F(DailyPromptTest, without_a_store_every_entry_is_empty)
{
    // Half an hour after 23:45 is 0:15, past midnight, so the timeline ends with its first entry.
    const DailyPromptProvider provider(QMNoWidgetContext(), fixedClock(at(2024, 3, 10, 23, 45)));
    EXPECT_TRUE(provider.placeholder({}).promptSchedules.isEmpty());
    std::optional<QMTimeline<DailyPromptEntry>> timeline;
    provider.getTimeline({}, [&](const QMTimeline<DailyPromptEntry>& built) { timeline = built; });
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->entries.size(), 1);
    EXPECT_EQ(timeline->entries[0].date, at(2024, 3, 11, 0, 15));
    EXPECT_TRUE(timeline->entries[0].promptSchedules.isEmpty());
}

TEST_F(DailyPromptTest, no_schedule_asks_to_open_the_application_dimmed)
{
    for (QMWidgetFamily family : { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium }) {
        QWidget* shown = view({}, family);
        EXPECT_EQ(textsOf(shown), QStringList { kOpenToLoad });
        // A null schedule is a valid argument and means there is no prompt to show; it is dimmed
        // like an answered one.
        EXPECT_EQ(PromptTextOf(nullptr).opacity, 0.4);
        // Without a schedule the link has no promptId at all, unlike the empty promptId of a
        // schedule that lacks its prompt.
        EXPECT_EQ(QMWidgetLinkOf(shown), QStringLiteral("quillmark://new/daily-prompt?source=dailyPromptWidget"));
    }
    QWidget* large = view({}, QMWidgetFamily::systemLarge);
    EXPECT_TRUE(textsOf(large).isEmpty()) << "no row, only the logo";
    EXPECT_TRUE(large->findChildren<HLine*>().isEmpty());
}

TEST_F(DailyPromptTest, a_large_widget_dims_and_relinks_an_answered_prompt)
{
    QMPromptSchedule* today = scheduled(QStringLiteral("2024-03-10"), QStringLiteral("p10"), QStringLiteral("Ten"));
    QMPromptSchedule* yesterday = scheduled(QStringLiteral("2024-03-09"), QStringLiteral("p9"), QStringLiteral("Nine"));
    QMPromptSchedule* before = scheduled(QStringLiteral("2024-03-08"), QStringLiteral("p8"), QStringLiteral("Eight"));
    // Only p10 has an entry, so the first row should differ from the other two in both opacity and
    // link.
    answer(QStringLiteral("p10"), at(2024, 3, 10, 9));
    store.save();

    QWidget* large = view({ today, yesterday, before }, QMWidgetFamily::systemLarge);
    EXPECT_EQ(textsOf(large), (QStringList { QStringLiteral("Ten"), QStringLiteral("Nine"), QStringLiteral("Eight") }));
    // The answered prompt leads to the recent prompts; the open ones start a new entry with their
    // own promptId. The order is that of the rows.
    EXPECT_EQ(partLinksOf(large),
        (QStringList { QStringLiteral("quillmark://recentPrompts?source=dailyPromptWidget"),
            QStringLiteral("quillmark://new/daily-prompt?promptId=p9&source=dailyPromptWidget"),
            QStringLiteral("quillmark://new/daily-prompt?promptId=p8&source=dailyPromptWidget") }));
    EXPECT_EQ(large->findChildren<HLine*>().size(), 2) << "rules after the first and second rows only";
    EXPECT_EQ(PromptTextOf(today).opacity, 0.4);
    EXPECT_EQ(PromptTextOf(yesterday).opacity, 1.0);

    QWidget* single = view({ yesterday }, QMWidgetFamily::systemLarge);
    EXPECT_TRUE(single->findChildren<HLine*>().isEmpty()) << "one row, no rule";
}

TEST_F(DailyPromptTest, a_schedule_without_prompt_text_asks_to_open_the_application)
{
    // Two ways to lack a text: `empty` has a prompt with null content, `bare` has no prompt at
    // all.
    QMPromptSchedule* empty = scheduled(QStringLiteral("2024-03-10"), QStringLiteral("p"), QString());
    QMPromptSchedule* bare = QMPromptSchedule::insertInManagedObjectContext(&store.context());
    bare->setDate(QStringLiteral("2024-03-09"));
    store.save();
    EXPECT_EQ(PromptTextOf(empty).text, kOpenToLoad);
    EXPECT_EQ(PromptTextOf(empty).opacity, 1.0) << "drawn white while not answered";
    EXPECT_EQ(PromptTextOf(bare).text, kOpenToLoad);
    EXPECT_EQ(PromptTextOf(bare).opacity, 1.0) << "a schedule without a prompt never counts as answered";
    // The key stays in the link with an empty value when there is no prompt to take an id from.
    EXPECT_EQ(
        MultiPromptRowLink(bare), QStringLiteral("quillmark://new/daily-prompt?promptId=&source=dailyPromptWidget"));
}

TEST_F(DailyPromptTest, the_background_follows_the_appearance)
{
    for (const bool dark : { false, true }) {
        // The window colour of the host's palette is the only thing that changes between the
        // rounds. It is set before the view is made, so the view is built under the new palette.
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, dark ? QColor(35, 35, 35) : QColor(245, 245, 245));
        host.setPalette(palette);
        QWidget* shown = DailyPromptWidgetView({ at(2024, 3, 10), {} }, QMWidgetFamily::systemSmall, &host);
        const QImage image = rendered(shown, QMWidgetFamily::systemSmall);
        // The pixel near the corner stands for the background, away from the text.
        EXPECT_TRUE(alike(image.pixelColor(2, 2), dark ? qmi_darkGrey() : qmi_quillmarkBlue()));
    }
}

TEST(DailyPromptWidgetTest, the_families_need_english_among_the_languages)
{
    // English in second place is enough; the test needs no store, so it runs without the fixture.
    EXPECT_EQ(DailyPromptWidget::supportedFamilies({ QStringLiteral("de-DE"), QStringLiteral("en-GB") }),
        (QList<QMWidgetFamily> {
            QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium, QMWidgetFamily::systemLarge }));
    EXPECT_TRUE(DailyPromptWidget::supportedFamilies({ QStringLiteral("de-DE"), QStringLiteral("fr") }).isEmpty());
    EXPECT_EQ(DailyPromptWidget::supportedFamilies({ QStringLiteral("C") }).size(), 3) << "the C locale is English";
    EXPECT_EQ(DailyPromptWidget::supportedFamilies({ QStringLiteral("POSIX") }).size(), 3);
    // Begins with the letter C but is not the C locale, so matching on the first letter alone
    // would fail here.
    EXPECT_TRUE(DailyPromptWidget::supportedFamilies({ QStringLiteral("Cy") }).isEmpty());
    EXPECT_EQ(DailyPromptWidget().body().kind, QStringLiteral("com.fernwright.quillmark.widget.dailyPrompt"));
    EXPECT_EQ(DailyPromptWidget().body().displayName, QStringLiteral("Daily Prompt"));
}

} // namespace
