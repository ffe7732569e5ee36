// The Streak widget: the entry of the streak and the six recent days, its
// timeline's reload at the next half hour or midnight, and its face (how
// many columns, which icon, the links, the colours of the two
// appearances).

#include "widgets/Streak/StreakProvider.h"
#include "widgets/Streak/StreakViews.h"
#include "widgets/Streak/StreakWidget.h"

#include "widgets/tests/QMWidgetTestSupport.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/Import/QMStrings.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace widgettest;

namespace {

// Asks the provider for one entry and waits for the callback, which may come after the call has
// returned. If it never comes, the expectation fails and a default entry is returned, so the
// caller never reads an empty optional.
StreakEntry entryFor(const StreakProvider& provider, const QDateTime& date)
{
    std::optional<StreakEntry> built;
    provider.getStreakWidgetTimelineEntry(date, [&](StreakEntry entry) { built = entry; });
    EXPECT_TRUE(waitFor([&] { return built.has_value(); }));
    return built.value_or(StreakEntry {});
}

StreakDay day(const QDateTime& date, bool written)
{
    return StreakDay(date, written);
}

// Index 0 is the given date and each further index is one day earlier, which is the newest-first
// order the provider uses. The length follows the flags: a list with one flag gives one day, as
// the appearance test uses it.
QList<StreakDay> sixDaysEndingOn(const QDateTime& date, const QList<bool>& written)
{
    QList<StreakDay> days;
    for (int i = 0; i < written.size(); ++i)
        days.append(day(date.addDays(-i), written[i]));
    return days;
}

TEST(StreakProviderTest, an_entry_holds_the_streak_and_six_days_newest_first)
{
    // Set before the first date is built, so the calendar days below do not depend on the zone of
    // the machine.
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    WidgetStore store;
    const QDateTime today = at(2024, 5, 10, 15);
    // Entries lie on 10, 9 and 7 May. The empty 8 May ends the run, so the streak is 2, although 7
    // May still counts as a written day in the row.
    store.entry(at(2024, 5, 10, 9));
    store.entry(at(2024, 5, 9, 20));
    store.entry(at(2024, 5, 7, 8));
    store.save();

    const StreakEntry entry = entryFor(StreakProvider(store.provider(), fixedClock(today)), today);
    EXPECT_EQ(entry.date, today);
    EXPECT_EQ(entry.streakCount, 2);
    // Has to stop the test on failure, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(entry.journaledDays.size(), 6);
    QList<bool> written;
    for (const StreakDay& day : entry.journaledDays)
        written.append(day.hasEntry);
    // Read from 10 May back to 5 May: written, written, missed on the 8th, written on the 7th,
    // then two missed days.
    EXPECT_EQ(written, (QList<bool> { true, true, false, true, false, false }));
    EXPECT_EQ(entry.journaledDays.first().date->date(), QDate(2024, 5, 10));
    EXPECT_EQ(entry.journaledDays.last().date->date(), QDate(2024, 5, 5));
}

TEST(StreakProviderTest, a_store_without_entries_gives_six_missed_days)
{
    WidgetStore store;
    // No clock is fixed here, since the day is passed in and an empty store gives the same answer
    // for any day.
    const StreakEntry entry = entryFor(StreakProvider(store.provider()), at(2024, 5, 10));
    EXPECT_EQ(entry.streakCount, 0);
    ASSERT_EQ(entry.journaledDays.size(), 6);
    for (const StreakDay& day : entry.journaledDays)
        EXPECT_FALSE(day.hasEntry);
}

TEST(StreakProviderTest, without_a_store_every_answer_is_empty_and_the_timeline_still_reloads)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    // Half an hour later would be 00:15 on 11 May, which lies past midnight, so the earlier of the
    // two moments, 00:00, must win.
    const QDateTime now = at(2024, 5, 10, 23, 45);
    const StreakProvider provider(QMNoWidgetContext(), fixedClock(now));
    const StreakEntry placeholder = provider.placeholder({});
    EXPECT_EQ(placeholder.date, now);
    EXPECT_EQ(placeholder.streakCount, 0);
    EXPECT_TRUE(placeholder.journaledDays.isEmpty());

    std::optional<StreakEntry> snapshot;
    provider.getSnapshot({}, [&](const StreakEntry& entry) { snapshot = entry; });
    std::optional<QMTimeline<StreakEntry>> timeline;
    provider.getTimeline({}, [&](const QMTimeline<StreakEntry>& built) { timeline = built; });
    // Both answers are awaited in one condition, so neither their order nor their delay matters.
    // The assertion also guards the dereferences that follow.
    ASSERT_TRUE(waitFor([&] { return snapshot && timeline; }));
    EXPECT_TRUE(snapshot->journaledDays.isEmpty());
    ASSERT_EQ(timeline->entries.size(), 1);
    EXPECT_EQ(timeline->entries.first().streakCount, 0);
    EXPECT_EQ(timeline->policy, QMTimelineReloadPolicy::after(at(2024, 5, 11, 0, 0)))
        << "at 23:45 the next update is midnight, not 00:15";
}

TEST(StreakViewsTest, the_row_runs_from_the_oldest_shown_day_to_the_entrys_day)
{
    const QDateTime today = at(2024, 5, 10);
    const QList<StreakDay> days = sixDaysEndingOn(today, { true, false, true, true, false, true });
    // The input is newest first and the result oldest first. The small family keeps the three
    // newest days and turns them round, so 10, 9, 8 becomes 8, 9, 10 May.
    const QList<StreakDay> small = StreakDisplayedDays(days, QMWidgetFamily::systemSmall);
    ASSERT_EQ(small.size(), 3);
    EXPECT_EQ(small[0].date->date(), QDate(2024, 5, 8));
    EXPECT_EQ(small[2].date->date(), QDate(2024, 5, 10));
    const QList<StreakDay> medium = StreakDisplayedDays(days, QMWidgetFamily::systemMedium);
    ASSERT_EQ(medium.size(), 6);
    EXPECT_EQ(medium.first().date->date(), QDate(2024, 5, 5));
    EXPECT_EQ(medium.last().date->date(), QDate(2024, 5, 10));
    // Only 10 and 9 May are passed. The row is not padded to the three columns the family could
    // hold.
    EXPECT_EQ(StreakDisplayedDays(days.mid(0, 2), QMWidgetFamily::systemSmall).size(), 2)
        << "fewer days, fewer columns";
    EXPECT_EQ(StreakDayIconSize(QMWidgetFamily::systemMedium), 42);
    EXPECT_EQ(StreakDayIconSize(QMWidgetFamily::systemSmall), 38);
}

TEST(StreakViewsTest, each_column_links_to_its_day_and_shows_its_icon)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    const QDateTime today = at(2024, 5, 3);
    QWidget host;
    // The flags start at 3 May and go back, so the second one marks 2 May as missed. On screen the
    // order is reversed: 1 May written, 2 May missed, 3 May written.
    QWidget* view = StreakView({ today, 4, sixDaysEndingOn(today, { true, false, true, true, true, true }) },
        QMWidgetFamily::systemSmall, &host);
    // The image is discarded. The call comes before widths and positions are read, because they
    // mean nothing until the view has been laid out.
    rendered(view, QMWidgetFamily::systemSmall);
    EXPECT_EQ(partLinksOf(view),
        (QStringList { QStringLiteral("quillmark://open?date=2024-05-01&source=streakWidget"),
            QStringLiteral("quillmark://open?date=2024-05-02&source=streakWidget"),
            QStringLiteral("quillmark://open?date=2024-05-03&source=streakWidget") }));
    // findChildren follows the order of the child widgets, so indexing the icons from the left
    // relies on the columns being added oldest first.
    const QList<StreakDayIcon*> icons = view->findChildren<StreakDayIcon*>();
    ASSERT_EQ(icons.size(), 3);
    EXPECT_TRUE(icons[0]->isCompleted());
    EXPECT_FALSE(icons[1]->isCompleted()) << "2 May has no entry";
    EXPECT_EQ(icons[0]->width(), QMWidgetPoints(38));
    const QStringList texts = textsOf(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Streak")));
    EXPECT_TRUE(texts.contains(QMStrings::nDays(4)));
    EXPECT_TRUE(texts.contains(QStringLiteral("1")) && texts.contains(QStringLiteral("3")));

    // A click on a column's icon opens that column's day.
    StreakDayIcon* missed = icons[1];
    // The icon's centre is in its own coordinates and has to be mapped to the view, against which
    // the link is looked up. The middle icon is the missed day, so this also shows that a day
    // without an entry can be opened.
    const QPoint centre = missed->mapTo(view, missed->rect().center());
    EXPECT_EQ(QMWidgetLinkAt(view, centre), QStringLiteral("quillmark://open?date=2024-05-02&source=streakWidget"));
}

TEST(StreakViewsTest, a_missed_day_shows_its_weekday_and_a_day_without_date_links_to_now)
{
    StreakDay undated(std::nullopt, false);
    EXPECT_TRUE(StreakDayWeekday(undated).isEmpty());
    EXPECT_TRUE(StreakDayNumber(undated).isEmpty());
    // The second argument stands in for the missing date. Here it is 24 December 2023, and that
    // day appears in the link while weekday and number stay empty.
    EXPECT_EQ(StreakDayLink(undated, at(2023, 12, 24)),
        QStringLiteral("quillmark://open?date=2023-12-24&source=streakWidget"));
    EXPECT_EQ(StreakDayNumber(day(at(2024, 5, 3), false)), QStringLiteral("3"));
    // Only checks that there is some text, so the spelling of the weekday is left open.
    EXPECT_FALSE(StreakDayWeekday(day(at(2024, 5, 3), false)).isEmpty());
}

TEST(StreakViewsTest, a_zero_streak_still_shows_its_count_and_the_medium_row_has_six_large_icons)
{
    QWidget host;
    QWidget* view = StreakView(
        { at(2024, 5, 3), 0, sixDaysEndingOn(at(2024, 5, 3), { false, false, false, false, false, false }) },
        QMWidgetFamily::systemMedium, &host);
    rendered(view, QMWidgetFamily::systemMedium);
    EXPECT_TRUE(textsOf(view).contains(QMStrings::nDays(0)));
    const QList<StreakDayIcon*> icons = view->findChildren<StreakDayIcon*>();
    ASSERT_EQ(icons.size(), 6);
    EXPECT_EQ(icons[0]->width(), QMWidgetPoints(42));
    // An icon's geometry is relative to its parent, so it is moved by the parent's origin in the
    // view before the comparison. The whole icon must lie inside: a sixth column cut off at the
    // edge would fail.
    for (StreakDayIcon* icon : icons)
        EXPECT_TRUE(view->rect().contains(icon->geometry().translated(icon->parentWidget()->mapTo(view, QPoint()))))
            << "every column fits the widget";
}

TEST(StreakViewsTest, the_light_appearance_is_blue_and_the_dark_one_dark_grey)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget host;
        QPalette palette = host.palette();
        // The appearance is chosen through the window colour of the host, near black or near
        // white. It is set before the view is created under that host, so the view starts out with
        // it.
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        host.setPalette(palette);
        const QImage image = rendered(StreakView({ at(2024, 5, 3), 1, sixDaysEndingOn(at(2024, 5, 3), { true }) },
                                          QMWidgetFamily::systemSmall, &host),
            QMWidgetFamily::systemSmall);
        // Two pixels from the left edge at half height, the sample hits the background rather than
        // the icon or a text.
        EXPECT_TRUE(alike(image.pixelColor(2, image.height() / 2), dark ? qmi_darkGrey() : qmi_quillmarkBlue()));
    }
}

TEST(StreakWidgetTest, the_configuration_names_its_kind_and_lists_medium_before_small)
{
    const QMWidgetConfiguration configuration = StreakWidget().body();
    EXPECT_EQ(configuration.kind, QStringLiteral("com.fernwright.quillmark.widget.streak"));
    // List equality includes the order, so swapping the two families would fail even though both
    // are still offered.
    EXPECT_EQ(configuration.supportedFamilies,
        (QList<QMWidgetFamily> { QMWidgetFamily::systemMedium, QMWidgetFamily::systemSmall }));
    EXPECT_EQ(configuration.displayName, QStringLiteral("Streak"));
    EXPECT_EQ(configuration.description, QStringLiteral("Keep track of your current journaling streak."));
}

} // namespace
