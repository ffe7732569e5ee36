// The Today widget: the day an entry shows (the day before until 11:00),
// its title, what it has to list, the single-entry timeline, and the face
// of the small and medium families.

#include "widgets/Today/TodayProvider.h"
#include "widgets/Today/TodayViews.h"
#include "widgets/Today/TodayWidget.h"

#include "widgets/tests/QMWidgetTestSupport.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"
#include "core/entities/Entries/Days/QMDaySummaryBuilder.h"
#include "core/entities/EntryContext/QMVisit.h"

#include "platform/testsupport/ProcessTimeZone.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace widgettest;

namespace {

// Only entries and visits can be filled; photos, events and the other parts stay empty. The
// entries are raw pointers made by a WidgetStore, so callers declare the store before the summary
// and it is destroyed after it.
std::shared_ptr<QMDaySummary> summaryOf(QList<QMEntry*> entries, QList<QMVisit*> visits = {})
{
    return std::make_shared<QMDaySummary>(std::move(entries), QList<platform::PhotoAsset> {},
        QList<platform::PhotoAsset> {}, std::move(visits), QList<platform::CalendarEvent> {}, std::nullopt,
        QList<QMEntry*> {});
}

// A new QImage has undefined pixels until it is filled. With one flat colour, a single sampled
// pixel is enough to tell whether the photo was drawn there.
QImage picture(const QColor& color, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(TodayProviderTest, before_eleven_an_entry_shows_the_day_before)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    struct Case {
        const char* name;
        QDateTime date;
        QDate shown;
    };
    // The boundary belongs to the new day: 10:59:59 on 3 May still shows 2 May, and 11:00:00 shows
    // 3 May. One second after midnight also shows 2 May, not the day that has just begun.
    for (const Case& c : { Case { "a second before eleven", at(2024, 5, 3, 10, 59, 59), QDate(2024, 5, 2) },
             Case { "eleven", at(2024, 5, 3, 11, 0, 0), QDate(2024, 5, 3) },
             Case { "just after midnight", at(2024, 5, 3, 0, 0, 1), QDate(2024, 5, 2) },
             Case { "the evening", at(2024, 5, 3, 21, 0), QDate(2024, 5, 3) } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodayProvider::representedDate(c.date).date(), c.shown);
    }
}

TEST(TodayProviderTest, a_timeline_holds_one_entry_and_reloads_at_the_half_hour_or_midnight)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    // The reload is thirty minutes from now, not the next half hour on the clock: 10:59:59 gives
    // 11:29:59. At 23:45 the sum would be 00:15, so midnight comes first and is used instead.
    for (const auto& [now, reload] : { std::pair { at(2024, 5, 3, 10, 59, 59), at(2024, 5, 3, 11, 29, 59) },
             std::pair { at(2024, 5, 3, 23, 45), at(2024, 5, 4, 0, 0) } }) {
        const TodayProvider provider(QMNoWidgetContext(), fixedClock(now));
        std::optional<QMTimeline<TodayEntry>> timeline;
        provider.getTimeline({}, [&](const QMTimeline<TodayEntry>& built) { timeline = built; });
        // There is no waiting here on purpose: the callback must have run before getTimeline
        // returns.
        ASSERT_TRUE(timeline) << "without a store the answer comes at once";
        ASSERT_EQ(timeline->entries.size(), 1);
        // The entry keeps the real moment, even at 10:59:59, when the day it represents is already
        // the one before.
        EXPECT_EQ(timeline->entries[0].date, now);
        EXPECT_FALSE(timeline->entries[0].daySummary);
        EXPECT_EQ(timeline->policy, QMTimelineReloadPolicy::after(reload));
    }
    const TodayEntry placeholder = TodayProvider(QMNoWidgetContext(), fixedClock(at(2024, 5, 3, 9))).placeholder({});
    // At nine o'clock an ordinary entry would step back to 2 May. The placeholder skips that rule
    // and keeps 3 May.
    EXPECT_EQ(placeholder.representedDate, at(2024, 5, 3, 9)) << "the placeholder shows now";
    EXPECT_FALSE(placeholder.hasDetail());
    // The placeholder gives no lines at all, whereas an entry with a summary also lists its zero
    // counts, such as "0 Places".
    EXPECT_TRUE(placeholder.detailStrings(QMWidgetFamily::systemSmall).isEmpty());
}

TEST(TodayProviderTest, an_entry_gathers_the_represented_days_summary_and_photos)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    WidgetStore store;
    // The real time is needed because the picture file written below carries the time of this run,
    // which a fixed date in the past would not match.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime shown = TodayProvider::representedDate(now);
    store.entry(shown.addSecs(-60));
    store.save();
    const QString pictures
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("today-widget"))).filePath(QStringLiteral("Pictures"));
    // The folder must exist before the picture is saved, since QImage does not create missing
    // directories.
    QDir().mkpath(pictures);
    ASSERT_TRUE(picture(Qt::darkRed, QSize(64, 48)).save(QDir(pictures).filePath(QStringLiteral("one.png"))));
    // The file is of today; only an entry showing today finds it.
    const bool showsToday = shown.date() == now.date();
    // The builder only gets a raw pointer to the manager. This local is declared before the
    // provider and lives to the end of the test, so the pointer stays valid while the entry is
    // built.
    auto manager = std::make_shared<QMPhotoImageManager>(
        platform::PhotoLibrary(pictures, pictures + QStringLiteral("/../index.json")));
    // Points photos and events at the scratch directory and switches visits off, so the counts do
    // not depend on what the machine holds. The index and calendars lie beside the Pictures
    // folder, not inside it.
    const TodayProvider provider(store.provider(), fixedClock(now), [&](QMDaySummaryBuilder& builder) {
        builder.setPhotoLibrary(platform::PhotoLibrary(pictures, pictures + QStringLiteral("/../index.json")));
        builder.setEventStore(platform::CalendarEventStore(pictures + QStringLiteral("/../Calendars")));
        builder.setImageManager(manager.get());
        builder.setVisitsEnabled([] { return false; });
    });
    std::optional<TodayEntry> entry;
    provider.getEntry(now, [&](const TodayEntry& built) { entry = built; });
    ASSERT_TRUE(waitFor([&] { return entry.has_value(); }));
    ASSERT_TRUE(entry->daySummary);
    EXPECT_EQ(entry->daySummary->entries.size(), 1);
    EXPECT_EQ(entry->images.size(), showsToday ? 1 : 0);
    EXPECT_TRUE(entry->hasDetail());
    const QStringList lines = entry->detailStrings(QMWidgetFamily::systemMedium);
    // The lines come in a fixed order: places, events, photos, videos, entries. Only the first and
    // last are compared, because the photo count depends on the hour at which the test runs.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("0 Places"));
    EXPECT_EQ(lines[4], QStringLiteral("1 Entry"));
}

TEST(TodayEntryTest, detail_needs_a_visit_an_event_a_photo_or_an_entry)
{
    WidgetStore store;
    QMEntry* written = store.entry(at(2024, 5, 3));
    const QDateTime day = at(2024, 5, 3, 15);
    // A summary that exists but is empty is not detail. In the next case an image alone is enough,
    // even though the same empty summary counts no photos.
    EXPECT_FALSE((TodayEntry { day, day, summaryOf({}), {} }).hasDetail());
    EXPECT_TRUE((TodayEntry { day, day, summaryOf({}), { picture(Qt::red) } }).hasDetail()) << "one photo is enough";
    const TodayEntry oneEntry { day, day, summaryOf({ written }), {} };
    EXPECT_TRUE(oneEntry.hasDetail());
    // Zero counts stay in the list, and the noun follows the number: "1 Entry" here, "2 Entries"
    // below.
    EXPECT_EQ(oneEntry.detailStrings(QMWidgetFamily::systemSmall),
        (QStringList { QStringLiteral("0 Places"), QStringLiteral("0 Events"), QStringLiteral("0 Photos"),
            QStringLiteral("0 Videos"), QStringLiteral("1 Entry") }));
    EXPECT_EQ(
        oneEntry.detailStrings(QMWidgetFamily::systemSmall), oneEntry.detailStrings(QMWidgetFamily::systemMedium));
    const TodayEntry twoEntries { day, day, summaryOf({ written, store.entry(at(2024, 5, 3, 9)) }), {} };
    EXPECT_EQ(twoEntries.detailStrings(QMWidgetFamily::systemSmall).last(), QStringLiteral("2 Entries"));
}

TEST(TodayEntryTest, the_title_names_the_day_relative_to_now)
{
    // The first date is when the entry applies, the second the day it represents. The title is
    // measured from the second, so an entry of 3 May that represents 2 May reads "Yesterday" when
    // asked on 3 May.
    const TodayEntry yesterday { at(2024, 5, 3, 9), at(2024, 5, 2, 9), nullptr, {} };
    EXPECT_EQ(yesterday.dateText(at(2024, 5, 3, 10)), QStringLiteral("Yesterday"));
    const TodayEntry today { at(2024, 5, 3, 12), at(2024, 5, 3, 12), nullptr, {} };
    EXPECT_EQ(today.dateText(at(2024, 5, 3, 13)), QStringLiteral("Today"));
    // The same entry gives another title as time passes: 3 May seen from 5 May is two days back,
    // so the text depends on the moment passed in.
    EXPECT_EQ(today.dateText(at(2024, 5, 5, 13)), QStringLiteral("2 Days Ago"));
}

TEST(TodayViewsTest, columns_follow_the_number_of_photos_and_the_shape_of_the_space)
{
    // Reduces each column to a pair of its height and its widths, so that a whole layout can be
    // compared with a literal. In those literals the inner list has one number per photo: { 1, {
    // 1, 1 } } is one column with two photos stacked.
    const auto shape = [](const QList<CollageRow>& columns) {
        QList<std::pair<double, QList<double>>> result;
        for (const CollageRow& column : columns)
            result.append({ column.height, column.widths });
        return result;
    };
    using S = QList<std::pair<double, QList<double>>>;
    EXPECT_EQ(shape(TodayColumnLayout(1, 3)), (S { { 1, { 1 } } }));
    EXPECT_EQ(shape(TodayColumnLayout(2, 0.69)), (S { { 1, { 1, 1 } } })) << "stacked in a narrow space";
    // The limit belongs to the wide side: exactly 0.7 already gives two columns, while 0.69 gives
    // one.
    EXPECT_EQ(shape(TodayColumnLayout(2, 0.7)), (S { { 1, { 1 } }, { 1, { 1 } } })) << "side by side at 0.7";
    EXPECT_EQ(shape(TodayColumnLayout(3, 5)), (S { { 1, { 1 } }, { 1, { 1, 1 } } }));
    EXPECT_EQ(shape(TodayColumnLayout(4, 1.3)), (S { { 1, { 1 } }, { 1, { 1, 1 } } })) << "the fourth is not shown";
    // Just above 1.3 the fourth photo gets its place: a first column of height 2, one of height 1,
    // and a last column with two photos. At exactly 1.3 four photos are laid out like three.
    EXPECT_EQ(shape(TodayColumnLayout(4, 1.31)), (S { { 2, { 1 } }, { 1, { 1 } }, { 1, { 1, 1 } } }));
    // Six photos still fill only four places, and they get them even at 0.5, a shape in which four
    // photos would not.
    EXPECT_EQ(shape(TodayColumnLayout(6, 0.5)), (S { { 2, { 1 } }, { 1, { 1 } }, { 1, { 1, 1 } } }));
    // With no photos the result is still one column with one place, the same as for a single
    // photo, not an empty list.
    EXPECT_EQ(shape(TodayColumnLayout(0, 1)), (S { { 1, { 1 } } }));
}

TEST(TodayViewsTest, the_empty_state_is_blue_with_the_title_and_nothing_to_show)
{
    for (QMWidgetFamily family : { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium }) {
        SCOPED_TRACE(QMWidgetFamilyName(family).toStdString());
        QWidget host;
        // The view is given no clock, so its title can only read "Today" if the entry is dated at
        // the real present.
        const QDateTime now = QDateTime::currentDateTime();
        QWidget* view = TodayWidgetView({ now, now, nullptr, {} }, family, &host);
        const QImage image = rendered(view, family);
        // Three pixels in from the bottom right corner the sample meets the background, away from
        // the title and the text.
        EXPECT_TRUE(alike(image.pixelColor(image.width() - 3, image.height() - 3), qmi_quillmarkBlue()));
        const QStringList texts = textsOf(view);
        EXPECT_TRUE(texts.contains(QStringLiteral("Today")));
        EXPECT_TRUE(texts.contains(QStringLiteral("(Nothing to show yet)")));
        EXPECT_EQ(QMWidgetLinkAt(view, QPoint(5, 5)), QStringLiteral("quillmark://open?date=today&source=todayWidget"));
        // The small family has no such child, so findChild gives null and these checks run only in
        // the medium pass.
        if (auto* medium = view->findChild<TodayWidgetMediumView*>()) {
            EXPECT_EQ(medium->sectionCount(), 1);
            EXPECT_EQ(medium->textSection()->width(), medium->width()) << "the text takes the whole width";
        }
    }
}

TEST(TodayViewsTest, a_medium_widget_with_three_photos_halves_its_width)
{
    WidgetStore store;
    const QDateTime day = at(2024, 5, 3, 15);
    // The three images alone decide the photo section; the summary itself holds one entry and no
    // photos, which is why the text still has something to list.
    const TodayEntry entry { day, day, summaryOf({ store.entry(day) }),
        { picture(Qt::red), picture(Qt::green), picture(Qt::blue) } };
    QWidget host;
    QWidget* view = TodayWidgetView(entry, QMWidgetFamily::systemMedium, &host);
    rendered(view, QMWidgetFamily::systemMedium);
    auto* medium = view->findChild<TodayWidgetMediumView*>();
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->sectionCount(), 2);
    // One is taken off before the integer division, so a width of 329 gives 164 for the text. The
    // layout must already have run, which the rendering above sees to.
    EXPECT_EQ(medium->textSection()->width(), (medium->width() - 1) / 2);
    ASSERT_TRUE(medium->photoSection());
    // This is the layout TodayColumnLayout gives for three photos: a column with one place, then a
    // column with two.
    EXPECT_EQ(medium->photoSection()->columns().size(), 2) << "one photo on the left, two stacked on the right";
    EXPECT_EQ(medium->photoSection()->columns()[1].widths.size(), 2);
    EXPECT_FALSE(medium->title()->graphicsEffect()) << "a title over detail casts no shadow";
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("1 Entry")));
}

TEST(TodayViewsTest, a_small_widget_draws_its_first_photo_behind_a_shadowed_title)
{
    WidgetStore store;
    const QDateTime day = at(2024, 5, 3, 15);
    const TodayEntry entry { day, day, summaryOf({ store.entry(day) }),
        { picture(QColor(200, 30, 30), QSize(30, 60)) } };
    QWidget host;
    QWidget* view = TodayWidgetView(entry, QMWidgetFamily::systemSmall, &host);
    const QImage image = rendered(view, QMWidgetFamily::systemSmall);
    // The tolerance allows small colour shifts from scaling and drawing, but red stays far from
    // the blue of the empty state.
    EXPECT_TRUE(alike(image.pixelColor(image.width() - 3, image.height() - 3), QColor(200, 30, 30), 12))
        << "a portrait photo fills the whole widget";
    EXPECT_FALSE(textsOf(view).contains(QStringLiteral("(Nothing to show yet)")));
}

TEST(TodayViewsTest, another_family_draws_an_empty_text_that_still_links)
{
    QWidget host;
    const QDateTime day = at(2024, 5, 3, 15);
    // The large family is not among those the widget offers. The view must still be built, with
    // its link on the outermost widget and no text, not even the title.
    QWidget* view = TodayWidgetView({ day, day, nullptr, {} }, QMWidgetFamily::systemLarge, &host);
    EXPECT_EQ(QMWidgetLinkOf(view), QStringLiteral("quillmark://open?date=today&source=todayWidget"));
    EXPECT_TRUE(textsOf(view).isEmpty());
}

TEST(TodayWidgetTest, the_configuration_offers_medium_and_small)
{
    const QMWidgetConfiguration configuration = TodayWidget().body();
    EXPECT_EQ(configuration.kind, QStringLiteral("com.fernwright.quillmark.widget.today"));
    // The order is compared too: medium has to come before small.
    EXPECT_EQ(configuration.supportedFamilies,
        (QList<QMWidgetFamily> { QMWidgetFamily::systemMedium, QMWidgetFamily::systemSmall }));
    EXPECT_EQ(configuration.description, QStringLiteral("See what you've done today."));
}

} // namespace
