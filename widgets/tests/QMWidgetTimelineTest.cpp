// The widgets' shared timing: entries every half hour until the coming
// midnight, the earlier of half an hour and midnight, and the static
// configuration that pairs entries with their views.

#include "widgets/QMWidgetConfiguration.h"
#include "widgets/QMWidgetTimeline.h"

#include "widgets/tests/QMWidgetTestSupport.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// The tests check the moments at which widgets are due to change and the way a configuration joins
// a provider's entries to views. The date tests set the process time zone before building any
// moment, because at() reads the system zone and midnight depends on it. The configuration test
// uses a small provider whose numbers show which of its methods an entry came from.
TEST(QMWidgetTimelineTest, half_hours_run_to_the_first_at_or_after_midnight)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    struct Case {
        const char* name;
        QDateTime now;
        qsizetype count;
        QDateTime first;
        QDateTime last;
    };
    // The list starts half an hour after now, not on the clock's half hours, and ends with the
    // first moment at or past midnight. From 23:45 the first step, 00:15, is already past it, so
    // there is one entry. From 00:00 there are 48, the last exactly on the next midnight. From
    // 14:10 it takes 20 steps, ten hours, to reach 00:10.
    const QList<Case> cases {
        { "a quarter before midnight", at(2024, 5, 3, 23, 45), 1, at(2024, 5, 4, 0, 15), at(2024, 5, 4, 0, 15) },
        { "midnight itself", at(2024, 5, 3, 0, 0), 48, at(2024, 5, 3, 0, 30), at(2024, 5, 4, 0, 0) },
        { "ten past two", at(2024, 5, 3, 14, 10), 20, at(2024, 5, 3, 14, 40), at(2024, 5, 4, 0, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QDateTime> dates = QMHalfHoursUntilTomorrow(c.now);
        ASSERT_EQ(dates.size(), c.count);
        EXPECT_EQ(dates.first(), c.first);
        EXPECT_EQ(dates.last(), c.last);
        for (qsizetype i = 1; i < dates.size(); ++i)
            EXPECT_EQ(dates[i - 1].secsTo(dates[i]), 1800);
    }
}

TEST(QMWidgetTimelineTest, the_next_update_is_half_an_hour_away_but_never_past_midnight)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    // Half an hour after 23:45 would be 00:15, so midnight wins as the earlier of the two.
    EXPECT_EQ(QMNextHalfHourOrMidnight(at(2024, 5, 3, 23, 45)), at(2024, 5, 4, 0, 0));
    EXPECT_EQ(QMNextHalfHourOrMidnight(at(2024, 5, 3, 10, 0)), at(2024, 5, 3, 10, 30));
    // The half hour is counted from now to the second and is not rounded to the clock.
    EXPECT_EQ(QMNextHalfHourOrMidnight(at(2024, 5, 3, 10, 59, 59)), at(2024, 5, 3, 11, 29, 59));
    EXPECT_EQ(QMStartOfTomorrow(at(2024, 5, 3, 10, 0)), at(2024, 5, 4, 0, 0));
}

// The configuration takes the date of each item from the entry; the number is there only to
// recognize the entry when its view is made.
struct NumberEntry {
    QDateTime date;
    int number = 0;
};

// Each method answers with its own date and number: -1 for the placeholder, the family of the
// context for the snapshot, 3 and 4 for the timeline. The completions are called before the
// methods return, which lets the test read the results without waiting.
struct NumberProvider {
    NumberEntry placeholder(const QMWidgetContext&) const { return { at(2024, 1, 1), -1 }; }
    void getSnapshot(const QMWidgetContext& context, std::function<void(const NumberEntry&)> completion) const
    {
        completion({ at(2024, 1, 2), int(context.family) });
    }
    void getTimeline(const QMWidgetContext&, std::function<void(const QMTimeline<NumberEntry>&)> completion) const
    {
        completion({ { { at(2024, 1, 3), 3 }, { at(2024, 1, 4), 4 } }, QMTimelineReloadPolicy::never() });
    }
};

TEST(QMWidgetTimelineTest, a_static_configuration_pairs_each_entry_with_its_view)
{
    QList<std::pair<int, QMWidgetFamily>> drawn;
    // The view function notes each call, so the order and the arguments can be compared at the
    // end. The views are children of the parent passed in, which deletes them.
    const QMWidgetConfiguration configuration = QMStaticConfiguration(QStringLiteral("kind"), NumberProvider(),
        [&drawn](const NumberEntry& entry, QMWidgetFamily family, QWidget* parent) {
            drawn.append({ entry.number, family });
            return new QWidget(parent);
        });
    EXPECT_EQ(configuration.kind, QStringLiteral("kind"));
    QWidget parent;

    const QMWidgetTimelineItem placeholder = configuration.placeholder({});
    EXPECT_EQ(placeholder.date, at(2024, 1, 1));
    QWidget* view = placeholder.makeView(QMWidgetFamily::systemLarge, &parent);
    EXPECT_EQ(view->parentWidget(), &parent);

    // Starts empty, so the assertion after the call fails if the completion never ran.
    std::optional<QMWidgetTimelineItem> snapshot;
    configuration.snapshot({ QMWidgetFamily::systemMedium, {} }, [&](QMWidgetTimelineItem item) { snapshot = item; });
    ASSERT_TRUE(snapshot);
    snapshot->makeView(QMWidgetFamily::systemMedium, &parent);

    std::optional<QMWidgetTimelineItems> timeline;
    configuration.timeline({}, [&](QMWidgetTimelineItems items) { timeline = items; });
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->policy, QMTimelineReloadPolicy::never());
    ASSERT_EQ(timeline->items.size(), 2);
    EXPECT_EQ(timeline->items[1].date, at(2024, 1, 4));
    // Only the second timeline item is drawn, so the entry numbered 3 must be absent from the
    // record. Making the items does not make their views; that happens when makeView is called.
    timeline->items[1].makeView(QMWidgetFamily::systemSmall, &parent);

    EXPECT_EQ(drawn,
        (QList<std::pair<int, QMWidgetFamily>> { { -1, QMWidgetFamily::systemLarge },
            { int(QMWidgetFamily::systemMedium), QMWidgetFamily::systemMedium }, { 4, QMWidgetFamily::systemSmall } }));
}

TEST(QMWidgetTimelineTest, families_have_names_and_sizes)
{
    // Each name must lead back to its own family, while an unknown name gives an empty result. The
    // extra large family has a name too but is not among the default ones.
    for (QMWidgetFamily family : { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium,
             QMWidgetFamily::systemLarge, QMWidgetFamily::systemExtraLarge })
        EXPECT_EQ(QMWidgetFamilyFromName(QMWidgetFamilyName(family)), family);
    EXPECT_FALSE(QMWidgetFamilyFromName(QStringLiteral("systemHuge")));
    EXPECT_EQ(QMWidgetFamilyDisplaySize(QMWidgetFamily::systemMedium), QSizeF(364, 170));
    EXPECT_EQ(QMDefaultWidgetFamilies(),
        (QList<QMWidgetFamily> {
            QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium, QMWidgetFamily::systemLarge }));
}

} // namespace
