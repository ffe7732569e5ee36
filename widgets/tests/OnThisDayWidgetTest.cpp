// The On This Day widget: which photos an entry takes (thumbnails only, at
// most one or four, every entry counted), the age and link of a photo, the
// timeline, and the face in its three states.

#include "widgets/OnThisDay/OnThisDayProvider.h"
#include "widgets/OnThisDay/OnThisDayViews.h"
#include "widgets/OnThisDay/OnThisDayWidget.h"
#include "widgets/QMWidgetSurface.h"

#include "widgets/tests/QMWidgetTestSupport.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/Import/QMStrings.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace widgettest;

namespace {

// Keeps the order the store gave.
void noShuffle(QList<OnThisDayPhotoItem>&) { }

// The zone is declared first, so it is in force when the store and `today` are made and is
// restored after both are gone. `today` is what the fixed clock reports in provider().
class OnThisDayProviderTest : public ::testing::Test {
protected:
    testsupport::ScopedProcessTimeZone zone { "Europe/Berlin" };
    WidgetStore store;
    const QDateTime today = at(2026, 12, 15, 10);

    // Without an argument the photos keep the store's order, which makes the result predictable.
    // Tests of the random choice build their own provider instead.
    OnThisDayProvider provider(OnThisDayProvider::Shuffle shuffle = &noShuffle)
    {
        return OnThisDayProvider(store.provider(), fixedClock(today), std::move(shuffle));
    }
};

TEST_F(OnThisDayProviderTest, photos_come_from_every_earlier_year_up_to_the_familys_limit)
{
    int shade = 0;
    for (int year : { 2019, 2021, 2023 }) {
        // Each round adds one red and one blue photo. The shade runs from 1 to 6, giving channel
        // values 40, 80, 120, 160, 200 and 240, so no two colours are equal and none exceeds 255.
        // A seventh photo would need a smaller step.
        QMEntry* entry = store.entry(at(year, 12, 15, 9));
        // Thumbnails are named by their bytes' digest: six colours, six files.
        store.photo(entry, QColor(40 * ++shade, 0, 0));
        store.photo(entry, QColor(0, 0, 40 * ++shade));
    }
    store.entry(at(2026, 12, 15, 8)); // today's own entry does not count
    store.save();

    const OnThisDayEntry small = provider().getEntry(today, { QMWidgetFamily::systemSmall, {} });
    // Three entries with two photos each: the count is of entries, while the family's limit
    // applies to the photos.
    EXPECT_EQ(small.entryCount, 3);
    EXPECT_EQ(small.photoItems.size(), 1);
    QSet<QString> seen;
    // No shuffle is passed here, so the provider's own one runs. Four of six photos are taken per
    // round; with an even choice a given photo is missed in one round out of three, and missing it
    // in all 40 has a chance of (1/3)^40, so the test does not fail by bad luck.
    for (int round = 0; round < 40; ++round) {
        const OnThisDayEntry medium = OnThisDayProvider(store.provider(), fixedClock(today))
                                          .getEntry(today, { QMWidgetFamily::systemMedium, {} });
        ASSERT_EQ(medium.photoItems.size(), 4);
        for (const OnThisDayPhotoItem& item : medium.photoItems) {
            seen.insert(item.photoURL.toString());
            EXPECT_TRUE(item.photoURL.isLocalFile());
            EXPECT_TRUE(QFile::exists(item.photoURL.toLocalFile())) << "a thumbnail file";
        }
    }
    EXPECT_EQ(seen.size(), 6) << "the random choice draws from all six photos";
    // Large has the same limit of four as medium.
    EXPECT_EQ(provider().getEntry(today, { QMWidgetFamily::systemLarge, {} }).photoItems.size(), 4);
}

// Three entries, of which one has no photo, one has a photo without a digest and one has a usable
// photo. Each is counted, but just the last gives an item, well below the limit of four.
TEST_F(OnThisDayProviderTest, entries_without_usable_photos_are_counted_but_give_no_items)
{
    QMEntry* withoutPhoto = store.entry(at(2020, 12, 15));
    (void)withoutPhoto;
    QMEntry* undigested = store.entry(at(2021, 12, 15));
    store.photo(undigested, std::nullopt);
    QMEntry* single = store.entry(at(2023, 12, 15));
    store.photo(single);
    store.save();

    const OnThisDayEntry entry = provider().getEntry(today, { QMWidgetFamily::systemLarge, {} });
    EXPECT_EQ(entry.entryCount, 3);
    ASSERT_EQ(entry.photoItems.size(), 1) << "the limit is an upper bound";
    // The item carries the id of the entry, not of the photo; the link to the entry is built from
    // it.
    EXPECT_EQ(entry.photoItems[0].entryId, single->uuid());
    EXPECT_FALSE(entry.photoItems[0].concealed);
}

// A concealed journal does not remove the photo from the choice. The flag travels with the item,
// and the view answers it with a blur.
TEST_F(OnThisDayProviderTest, a_concealed_journals_photo_is_marked)
{
    QMJournal* hidden = QMJournal::insertInManagedObjectContext(&store.context());
    hidden->setName(QStringLiteral("Private"));
    hidden->setConceal(true);
    store.photo(store.entry(at(2024, 12, 15), hidden));
    store.save();
    const OnThisDayEntry entry = provider().getEntry(today, { QMWidgetFamily::systemSmall, {} });
    ASSERT_EQ(entry.photoItems.size(), 1);
    EXPECT_TRUE(entry.photoItems[0].concealed);
}

TEST_F(OnThisDayProviderTest, the_timeline_has_half_hours_until_midnight_then_reloads)
{
    // Half an hour after 23:45 falls past midnight, so there is one entry, at 0:15, while the
    // reload is set for midnight itself.
    const QDateTime late = at(2026, 12, 15, 23, 45);
    const OnThisDayProvider lateProvider(store.provider(), fixedClock(late), &noShuffle);
    std::optional<QMTimeline<OnThisDayEntry>> timeline;
    // The completion writes to a local by reference, which works because it runs before
    // getTimeline() returns.
    lateProvider.getTimeline({}, [&](const QMTimeline<OnThisDayEntry>& built) { timeline = built; });
    ASSERT_TRUE(timeline) << "answered before returning";
    ASSERT_EQ(timeline->entries.size(), 1);
    EXPECT_EQ(timeline->entries[0].date, at(2026, 12, 16, 0, 15));
    EXPECT_EQ(timeline->policy, QMTimelineReloadPolicy::after(at(2026, 12, 16, 0, 0)));
}

TEST(OnThisDayProviderWithoutStoreTest, the_placeholder_shows_one_entry_and_no_store_shows_none)
{
    const QDateTime now = at(2024, 3, 7, 9);
    const OnThisDayProvider provider(QMNoWidgetContext(), fixedClock(now));
    // The placeholder claims one entry without reading a store, while a real snapshot without a
    // store reports none.
    const OnThisDayEntry placeholder = provider.placeholder({});
    EXPECT_EQ(placeholder.date, now);
    EXPECT_EQ(placeholder.entryCount, 1);
    EXPECT_TRUE(placeholder.photoItems.isEmpty());
    std::optional<OnThisDayEntry> snapshot;
    provider.getSnapshot({}, [&](const OnThisDayEntry& entry) { snapshot = entry; });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->entryCount, 0);
    std::optional<QMTimeline<OnThisDayEntry>> timeline;
    provider.getTimeline({}, [&](const QMTimeline<OnThisDayEntry>& built) { timeline = built; });
    ASSERT_TRUE(timeline);
    // Checked first, because the loop below would pass without testing anything on an empty
    // timeline.
    ASSERT_FALSE(timeline->entries.isEmpty());
    for (const OnThisDayEntry& entry : timeline->entries)
        EXPECT_EQ(entry.entryCount, 0);
}

TEST(OnThisDayPhotoItemTest, age_and_link_follow_the_entrys_wall_clock_day)
{
    testsupport::ScopedProcessTimeZone zone("Europe/London");
    // 23:30 on 15 December in Tokyo is the afternoon of the 15th in London.
    const QTimeZone tokyo("Asia/Tokyo");
    const OnThisDayPhotoItem item { QMWallClockDate(QDateTime(QDate(2019, 12, 15), QTime(23, 30), tokyo), tokyo),
        QUrl::fromLocalFile(QStringLiteral("/t.jpeg")), QStringLiteral("E1"), false };
    // A year counts from the anniversary itself: 2019 to 2026 is 7 on 15 December, but still 6 the
    // evening before.
    EXPECT_EQ(item.yearsAgo(at(2026, 12, 15, 9)), 7);
    EXPECT_EQ(item.yearsAgo(at(2026, 12, 14, 23)), 6);
    // The day is month and day with two digits each, without a year, taken from the date in Tokyo.
    EXPECT_EQ(item.urlToEntry(), QStringLiteral("quillmark://open?day=12-15&entryId=E1"));

    const OnThisDayPhotoItem march { QMWallClockDate(at(2020, 3, 7), QTimeZone::systemTimeZone()), {}, std::nullopt,
        false };
    // Without an entry id the key stays, with neither a value nor an equals sign. March also shows
    // the leading zeros.
    EXPECT_EQ(march.urlToEntry(), QStringLiteral("quillmark://open?day=03-07&entryId"));
}

// An item for 15 December of `year`, the day the view tests use. The id is made from the year, so
// an expected link tells which item it came from. The system time zone is read on each call, so a
// scoped zone has to be set up before.
OnThisDayPhotoItem photoItem(const QString& file, int year, bool concealed = false)
{
    return { QMWallClockDate(at(year, 12, 15), QTimeZone::systemTimeZone()), QUrl::fromLocalFile(file),
        QStringLiteral("entry-%1").arg(year), concealed };
}

TEST(OnThisDayViewsTest, rows_follow_the_family_and_the_number_of_photos)
{
    // Reduces the rows to the shares of their cells, so most checks can leave the heights aside.
    const auto widths = [](const QList<CollageRow>& rows) {
        QList<QList<double>> all;
        for (const CollageRow& row : rows)
            all.append(row.widths);
        return all;
    };
    using W = QList<QList<double>>;
    // The small family has one cell, however many photos there are.
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemSmall, 4)), (W { { 1 } }));
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemMedium, 3)), (W { { 155, 86, 86 } }));
    // Seven photos still give four cells. The shares fall from left to right, 155, 81, 47 and 43,
    // and are relative, not pixels.
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemMedium, 7)), (W { { 155, 81, 47, 43 } }));
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemLarge, 3)), (W { { 1 }, { 1, 1 } }));
    const QList<CollageRow> large = OnThisDayRowLayout(QMWidgetFamily::systemLarge, 4);
    ASSERT_EQ(large.size(), 2);
    // The upper row gets 189 parts of 344, a little more than half the height.
    EXPECT_EQ(large[0].height, 189);
    EXPECT_EQ(large[1].height, 155);
    // Families without a layout of their own, and a count of zero, fall back to a single cell.
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemExtraLarge, 4)), (W { { 1 } }));
    EXPECT_EQ(widths(OnThisDayRowLayout(QMWidgetFamily::systemMedium, 0)), (W { { 1 } }));
}

TEST(OnThisDayViewsTest, the_states_without_photos_show_their_colour_and_count)
{
    struct Case {
        const char* name;
        qint64 count;
        QColor background;
    };
    // An entry without photos is blue and a day without entries dark grey. Neither case passes any
    // photos, so the count alone decides the colour.
    for (const Case& c : { Case { "entries", 1, qmi_quillmarkBlue() }, Case { "empty", 0, qmi_darkGrey() } }) {
        SCOPED_TRACE(c.name);
        QWidget host;
        QWidget* view = OnThisDayWidgetView({ at(2024, 12, 15), c.count, {} }, QMWidgetFamily::systemSmall, &host);
        const QImage image = rendered(view, QMWidgetFamily::systemSmall);
        // Taken close to the right edge at half height, to meet the background rather than a text.
        EXPECT_TRUE(alike(image.pixelColor(image.width() - 3, image.height() / 2), c.background));
        const QStringList texts = textsOf(view);
        EXPECT_TRUE(texts.contains(QStringLiteral("On This Day")));
        EXPECT_TRUE(texts.contains(QMStrings::nEntries(c.count)));
        EXPECT_TRUE(partLinksOf(view).isEmpty()) << "no photo, no link";
    }
}

TEST(OnThisDayViewsTest, four_photos_in_a_medium_widget_take_their_shares_and_short_captions)
{
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    // Made after the zone, so it is destroyed before the zone is restored. It has to stay alive
    // while the view is drawn, because the items point to its thumbnail files.
    WidgetStore store; // thumbnails of real files
    QList<OnThisDayPhotoItem> items;
    for (int year : { 2016, 2018, 2020, 2022 }) {
        QMPhoto* photo = store.photo(store.entry(at(year, 12, 15)));
        items.append(photoItem(photo->thumbnail()->dataURL().toLocalFile(), year));
    }
    QWidget host;
    QWidget* view = OnThisDayWidgetView({ at(2026, 12, 15), 4, items }, QMWidgetFamily::systemMedium, &host);
    rendered(view, QMWidgetFamily::systemMedium);
    const QList<OnThisDayPhotoCell*> cells = view->findChildren<OnThisDayPhotoCell*>();
    ASSERT_EQ(cells.size(), 4);
    for (OnThisDayPhotoCell* cell : cells)
        EXPECT_TRUE(cell->loaded());
    // These follow the shares 155, 81 and 47. The last two cells, 47 and 43, are close together
    // and are not compared.
    EXPECT_GT(cells[0]->width(), cells[1]->width());
    EXPECT_GT(cells[1]->width(), cells[2]->width());
    EXPECT_TRUE(cells[0]->leadingShade()) << "the first cell of a row carries the horizontal shade";
    EXPECT_FALSE(cells[1]->leadingShade());
    EXPECT_TRUE(cells[3]->bottomShade());
    // The ages run to 15 December 2026: 2016 gives 10, 2020 gives 6 and 2022 gives 4. The wide
    // first cell has room for the words, the narrow ones show the bare number.
    EXPECT_EQ(cells[0]->caption()->fullText(), QMStrings::nYearsAgo(10));
    EXPECT_EQ(cells[2]->caption()->fullText(), QStringLiteral("6"));
    EXPECT_EQ(cells[3]->caption()->fullText(), QStringLiteral("4"));
    // Each cell links to its entry's day; the collage to the first photo's.
    EXPECT_EQ(QMWidgetLinkAt(view, cells[2]->mapTo(view, cells[2]->rect().center())),
        QStringLiteral("quillmark://open?day=12-15&entryId=entry-2020&source=otdWidget"));
    EXPECT_TRUE(
        partLinksOf(view).contains(QStringLiteral("quillmark://open?day=12-15&entryId=entry-2016&source=otdWidget")));
    EXPECT_FALSE(textsOf(view).contains(QMStrings::nEntries(4))) << "the photos state shows no count";
}

// The cells come in reading order: index 0 is the upper row, 1 to 3 the lower one.
TEST(OnThisDayViewsTest, a_large_widget_has_one_wide_photo_over_three)
{
    WidgetStore store;
    QList<OnThisDayPhotoItem> items;
    for (int year : { 2016, 2018, 2020, 2022 }) {
        QMPhoto* photo = store.photo(store.entry(at(year, 12, 15)));
        items.append(photoItem(photo->thumbnail()->dataURL().toLocalFile(), year));
    }
    QWidget host;
    QWidget* view = OnThisDayWidgetView({ at(2026, 12, 15), 4, items }, QMWidgetFamily::systemLarge, &host);
    rendered(view, QMWidgetFamily::systemLarge);
    const QList<OnThisDayPhotoCell*> cells = view->findChildren<OnThisDayPhotoCell*>();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_GT(cells[0]->height(), cells[1]->height());
    EXPECT_TRUE(cells[0]->leadingShade());
    // The shade belongs to the start of a row, not to the first photo, so two cells carry it here.
    EXPECT_TRUE(cells[1]->leadingShade()) << "the first cell of the lower row";
    // The expected number comes from the item itself, so this line is about the wording: the same
    // fourth photo has a bare number in the medium widget.
    EXPECT_EQ(cells[3]->caption()->fullText(), QMStrings::nYearsAgo(items[3].yearsAgo()))
        << "the long form in every cell";
}

TEST(OnThisDayViewsTest, a_missing_file_is_plain_blue_and_a_concealed_photo_is_blurred)
{
    WidgetStore store;
    QMPhoto* photo = store.photo(store.entry(at(2020, 12, 15)));
    QWidget host;
    // The order decides the cells: the missing file becomes cell 0, the concealed photo cell 1.
    const QList<OnThisDayPhotoItem> items { photoItem(QStringLiteral("/nowhere/missing.jpeg"), 2019),
        photoItem(photo->thumbnail()->dataURL().toLocalFile(), 2020, true) };
    QWidget* view = OnThisDayWidgetView({ at(2026, 12, 15), 2, items }, QMWidgetFamily::systemMedium, &host);
    rendered(view, QMWidgetFamily::systemMedium);
    const QList<OnThisDayPhotoCell*> cells = view->findChildren<OnThisDayPhotoCell*>();
    ASSERT_EQ(cells.size(), 2);
    // A file that cannot be read does not drop the cell; it keeps its place and falls back to the
    // blue ground.
    EXPECT_FALSE(cells[0]->loaded());
    EXPECT_FALSE(cells[0]->bottomShade()) << "a plain cell has no shades";
    EXPECT_EQ(cells[0]->picture()->color(), qmi_quillmarkBlue());
    EXPECT_TRUE(cells[1]->loaded());
    // The concealed photo is loaded like any other and blurred when drawn, so loaded() says
    // nothing about whether it can be recognised.
    EXPECT_EQ(cells[1]->picture()->blurRadius(), 20);
    EXPECT_FALSE(cells[1]->caption()->fullText().isEmpty()) << "caption and link unchanged";
}

// The view must not rely on the provider having cut the list to the family's limit: here it gets
// four items for a face with one cell.
TEST(OnThisDayViewsTest, a_small_widget_with_four_items_draws_and_links_only_the_first)
{
    WidgetStore store;
    QList<OnThisDayPhotoItem> items;
    for (int year : { 2016, 2018, 2020, 2022 })
        items.append(photoItem(store.photo(store.entry(at(year, 12, 15)))->thumbnail()->dataURL().toLocalFile(), year));
    QWidget host;
    QWidget* view = OnThisDayWidgetView({ at(2026, 12, 15), 4, items }, QMWidgetFamily::systemSmall, &host);
    rendered(view, QMWidgetFamily::systemSmall);
    ASSERT_EQ(view->findChildren<OnThisDayPhotoCell*>().size(), 1);
    // The centre of the widget belongs to the single cell, so the link has to name the first item,
    // that of 2016.
    EXPECT_EQ(QMWidgetLinkAt(view, QPoint(view->width() / 2, view->height() / 2)),
        QStringLiteral("quillmark://open?day=12-15&entryId=entry-2016&source=otdWidget"));
}

TEST(OnThisDayWidgetTest, the_configuration_is_offered_in_the_default_families)
{
    // Made without a store: kind, names and families do not depend on one.
    const QMWidgetConfiguration configuration = OnThisDayWidget().body();
    EXPECT_EQ(configuration.kind, QStringLiteral("com.fernwright.quillmark.widget.onThisDay"));
    EXPECT_EQ(configuration.supportedFamilies, QMDefaultWidgetFamilies());
    EXPECT_EQ(configuration.displayName, QStringLiteral("On This Day"));
    EXPECT_EQ(configuration.description, QStringLiteral("Reflect on memories from this day in previous years."));
}

} // namespace
