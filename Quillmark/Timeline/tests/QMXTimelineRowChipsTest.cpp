// The tag chips and the checklist badge of the timeline's rows on the
// offscreen platform: a row paints its tags as chips in the journal's
// colour instead of listing them in its text, a click on a chip goes to
// that tag's filter link and leaves the row unselected while a click
// elsewhere on the row still selects it, the link carries any tag name
// whole, and a row with a checklist paints its progress badge. The chips
// laid out off screen are no window a screen reader finds.

#include "TimelineFixture.h"

#include "Quillmark/Timeline/QMXChecklistProgressView.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineMetadataChips.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

namespace {

// How many pixels of `area` are within `tolerance` of `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40)
{
    // Opposite signs do not cancel, because the three channel differences are summed as absolute
    // values, and the sum must stay under the tolerance. At 40, a pixel off by 10 in each channel
    // sums to 30 and counts, while one off by 20 in red and 20 in green sums to 40 and does not.
    int near = 0;
    // Clipping to the image keeps pixelColor() within valid coordinates. An area wholly outside it
    // leaves an empty rect, whose right and bottom lie before its left and top, so the loops do
    // not run and the count is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            near += std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                        + std::abs(seen.blue() - colour.blue())
                    < tolerance
                ? 1
                : 0;
        }
    return near;
}

// The controller under test is built over entries that SetUp() has already changed and saved. The
// helpers ask its delegate for a row's cell, geometry and painting, all in the coordinates of the
// list's viewport, so their rects can be compared, clicked and looked up in the painted image
// without conversion.
class QMXTimelineRowChipsTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        // The preferences are one shared object, so the scroll position and the open entries are
        // cleared before the controller is made. The tests need the rows at known places and no
        // row selected at the start.
        QMXPrefs::sharedPrefs().setTimelineScrollPosition(0);
        QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
        // Red 208, green 64, blue 48. The chip tests expect each channel a tenth lower on the
        // painted chip, about 187, 58, 43.
        work->setColor(QColor(0xD0, 0x40, 0x30));
        entries.value(QStringLiteral("MAR15"))
            ->addTagsWithTagNames({ QStringLiteral("harbour"), QStringLiteral("birds") });
        // Three items with one ticked, which the badge test reads back as "1 / 3".
        entries.value(QStringLiteral("MAR05B"))
            ->setMarkdownText(QStringLiteral("Packing\n- [x] rope\n- [ ] lamp\n- [ ] map"));
        save();
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(520, 500);
        // Links are recorded here instead of being opened. The opener belongs to this controller's
        // delegate, and the tests that build another controller do not set it again, as they click
        // nothing.
        timeline->cellDelegate()->setProgramLinkOpener([this](const QUrl& url) { links.append(url); });
        timeline->view()->show();
        // Work queued on the main queue runs now, before a test asks for rows and rects.
        drainMainQueue();
    }
    void TearDown() override
    {
        // The controller goes first, while the fixture's entries and journal that it shows are
        // still there.
        timeline.reset();
        TimelineFixture::TearDown();
    }

    QModelIndex indexOf(const char* uuid)
    {
        return timeline->model()->index(timeline->model()->rowOfEntry(entries.value(QString::fromLatin1(uuid))));
    }
    const QMXTimeLineEntryView& cellOf(const char* uuid)
    {
        // Tests that rebuild the controller ask for the cell again afterwards, because it comes
        // from that controller's delegate.
        const QMXTimeLineEntryView* cell = timeline->cellDelegate()->cellForIndex(indexOf(uuid));
        EXPECT_TRUE(cell);
        return *cell;
    }
    QRect rowRect(const char* uuid) { return timeline->table()->visualRect(indexOf(uuid)); }
    // Where each tag chip of the row lies in the list, by its title.
    QHash<QString, QRect> chipsOf(const char* uuid)
    {
        // One set of chips serves the rows in turn, so its widgets hold the layout of the row last
        // measured. Reading chip or count geometry for a row needs that row measured first.
        QMXTimelineMetadataChips& chips = timeline->cellDelegate()->chips();
        const QMXTimeLineEntryView& cell = cellOf(uuid);
        const QRectF tags = cell.metadataLine(rowRect(uuid), chips).tags;
        // Called for its layout, not its result: it arranges the chips for this row's tags at this
        // width, and the loop below reads them.
        chips.tagsSize(cell.tags(), tags.width());
        QHash<QString, QRect> found;
        for (QMXFlatButton* chip : chips.tagsView().tagViews())
            found.insert(chip->title(), chip->geometry().translated(tags.topLeft().toPoint()));
        return found;
    }
    // The row as the list paints it.
    QImage paintRow(const char* uuid, bool selected = false)
    {
        const QRect rect = rowRect(uuid);
        // As large as the whole viewport, so that a rect from rowRect() or chipsOf() addresses the
        // same pixels here.
        QImage image(timeline->table()->viewport()->size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Filling it gives a known ground on which the colour
        // counts mean something.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // initFrom() also sets the rect and state from the viewport, so the row's own rect and
        // state must be assigned after it.
        option.initFrom(timeline->table()->viewport());
        option.rect = rect;
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        timeline->cellDelegate()->paint(&painter, option, indexOf(uuid));
        painter.end();
        return image;
    }

    std::unique_ptr<QMXTimeLineViewController> timeline;
    QList<QUrl> links;
};

TEST_F(QMXTimelineRowChipsTest, a_row_paints_its_tags_as_chips_in_the_journals_colour)
{
    const QMXTimeLineEntryView& cell = cellOf("MAR15");
    // The tags were added as harbour, birds; the cell gives them sorted by name.
    EXPECT_EQ(cell.tags().names, (QStringList { QStringLiteral("birds"), QStringLiteral("harbour") }));
    EXPECT_EQ(cell.tags().color, work->color());
    EXPECT_FALSE(cell.metadataText().string().contains(QStringLiteral("harbour")))
        << "the tags are chips, not text: " << cell.metadataText().string().toStdString();
    EXPECT_TRUE(cellOf("JAN10").tags().names.isEmpty());

    const QHash<QString, QRect> chips = chipsOf("MAR15");
    // The test must stop here if chips are missing: two null rects would pass the next checks,
    // since a null rect has right() -1 and left() 0, and their centres are equal.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_LT(chips.value(QStringLiteral("birds")).right(), chips.value(QStringLiteral("harbour")).left())
        << "sorted by name, on one line";
    EXPECT_EQ(chips.value(QStringLiteral("birds")).center().y(), chips.value(QStringLiteral("harbour")).center().y());
    // Both chips lie in the row, below its excerpt.
    const QRect row = rowRect("MAR15");
    for (const QRect& chip : chips)
        EXPECT_TRUE(row.contains(chip)) << chip.x() << "," << chip.y();

    // The chip colour is the journal's, a tenth darker; nothing of it on
    // an untagged row.
    const QColor journal = work->color();
    const QColor chipColour = QColor::fromRgbF(journal.redF() * 0.9f, journal.greenF() * 0.9f, journal.blueF() * 0.9f);
    const QImage painted = paintRow("MAR15");
    // A third of the area is enough, as the name's letters also take up part of the chip. A chip
    // of 60 by 18 has 1080 pixels and needs more than 360 near the colour.
    for (const QRect& chip : chips)
        EXPECT_GT(pixelsNear(painted, chip, chipColour), chip.width() * chip.height() / 3);
    const QImage untagged = paintRow("JAN10");
    // The match must be exactly zero, so this also shows that nothing else painted in a plain row
    // comes near the chip colour and could feed the counts above.
    EXPECT_EQ(pixelsNear(untagged, rowRect("JAN10"), chipColour), 0);
}

TEST_F(QMXTimelineRowChipsTest, a_click_lands_on_the_chip_under_it_and_only_there)
{
    QMXTimelineMetadataChips& chips = timeline->cellDelegate()->chips();
    const QMXTimeLineEntryView& cell = cellOf("MAR15");
    const QRect row = rowRect("MAR15");
    const QHash<QString, QRect> placed = chipsOf("MAR15");
    const QRectF line = cell.metadataLine(row, chips).tags;
    // An empty tag stands for a point that hits no chip. The third probe lies one pixel inside a
    // chip's corner, so the chip's whole rect answers and not just its middle.
    const struct {
        QPointF point;
        QString tag;
    } cases[] = {
        { placed.value(QStringLiteral("birds")).center(), QStringLiteral("birds") },
        { placed.value(QStringLiteral("harbour")).center(), QStringLiteral("harbour") },
        { placed.value(QStringLiteral("harbour")).topLeft() + QPointF(1, 1), QStringLiteral("harbour") },
        { row.center(), QString() }, // the excerpt
        { QPointF(line.right() + 20, line.center().y()), QString() }, // the rest of the line
        { QPointF(line.left() - 3, line.center().y()), QString() }, // before the chips
    };
    for (const auto& probe : cases)
        EXPECT_EQ(cell.tagAt(row, probe.point, chips), probe.tag) << probe.point.x() << "," << probe.point.y();
}

TEST_F(QMXTimelineRowChipsTest, a_click_on_a_chip_opens_its_tags_filter_and_does_not_choose_the_row)
{
    InteractionTableView* table = timeline->table();
    const QRect harbour = chipsOf("MAR15").value(QStringLiteral("harbour"));
    // A missing chip would give a null rect with a null centre, and QTest takes a null point to
    // mean the middle of the widget, so the click would land on some other place in the list.
    ASSERT_FALSE(harbour.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, harbour.center());
    // Exactly one link for one click, and the test stops otherwise because first() needs a list
    // that is not empty.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first(), QMXTimeLineEntryView::filterURLForTag(QStringLiteral("harbour")));
    EXPECT_EQ(links.first().scheme(), QStringLiteral("quillmark2"));
    EXPECT_EQ(links.first().host(), QStringLiteral("filter"));
    EXPECT_TRUE(timeline->currentlySelectedEntriesInTable().isEmpty()) << "the chip's click chose the row";

    // Elsewhere on the row the click chooses the row as before.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect("MAR15").center());
    // Still the one link from the chip: the click on the excerpt selects and opens nothing.
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(timeline->currentlySelectedEntriesInTable(), QList<QMEntry*> { entries.value(QStringLiteral("MAR15")) });
}

TEST_F(QMXTimelineRowChipsTest, a_row_with_hundreds_of_tags_shows_the_chips_that_fit_then_the_count)
{
    QMEntry* entry = entries.value(QStringLiteral("MAR15"));
    // Tags pile up over the rounds, because each round adds to the same entry: 62 after the first
    // and 1062 after the second.
    int total = 2; // "birds" and "harbour"
    for (const int added : { 60, 1000 }) {
        SCOPED_TRACE(added);
        QStringList names;
        // Numbering starts at the running total, so the rounds never repeat a name: gull0002 to
        // gull0061, then gull0062 to gull1061.
        for (int i = 0; i < added; ++i)
            names.append(QStringLiteral("gull%1").arg(total + i, 4, 10, QLatin1Char('0')));
        entry->addTagsWithTagNames(names);
        total += added;
        save();
        // A new controller is made after the save, so its rows are built from the entry with the
        // added tags.
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(520, 500);
        timeline->view()->show();
        drainMainQueue();

        const QMXTimeLineEntryView& cell = cellOf("MAR15");
        // The cell keeps the full list of names; the cut to what fits happens in the chips'
        // layout.
        ASSERT_EQ(cell.tags().names.size(), total);
        const QHash<QString, QRect> chips = chipsOf("MAR15");
        QMXTimelineMetadataChips& metadata = timeline->cellDelegate()->chips();
        QMXFlatButton* overflow = metadata.tagsView().overflowButton();
        ASSERT_NE(overflow, nullptr) << "no count of the tags left out";
        // The smaller round has 62 tags, so fewer than 60 chips means that at least three were
        // left out in either round.
        ASSERT_LT(chips.size(), 60) << "a chip for every tag";
        // The number is written in the user's locale: with 12 chips shown out of 1062, an English
        // locale gives "+1,050".
        EXPECT_EQ(overflow->title(), QStringLiteral("+") + QLocale().toString(total - int(chips.size())));
        // What is laid out is the first line, inside the row.
        const QRect row = rowRect("MAR15");
        const QRectF line = cell.metadataLine(row, metadata).tags;
        for (const QRect& chip : chips) {
            EXPECT_TRUE(row.contains(chip)) << chip.x() << "," << chip.y();
            // One pixel of slack, since the chip was moved by a rounded corner while the line
            // keeps its fractions.
            EXPECT_LE(chip.right(), line.right() + 1);
        }
        // The time still reads whole after the count.
        const QRectF rest = cell.metadataLine(row, metadata).rest;
        EXPECT_GE(rest.left(), line.right());
        // The space left after the tags must hold the metadata text at its full width in the font
        // it is measured with, or the time would be cut.
        EXPECT_GE(rest.width(),
            QFontMetricsF(QMXTimeLineEntryView::metadataFont()).horizontalAdvance(cell.metadataText().string()))
            << cell.metadataText().string().toStdString();
        const QRect count = overflow->geometry().translated(line.topLeft().toPoint());
        EXPECT_TRUE(row.contains(count)) << "the count is not on the row";
        // The count button lies on the tags' line but is no tag, so a click there must not look up
        // a tag by its title.
        EXPECT_TRUE(cell.tagAt(row, count.center(), metadata).isEmpty()) << "the count is taken for a tag";
        // The count is painted as a chip in the journal's colour.
        const QColor journal = work->color();
        const QColor chipColour
            = QColor::fromRgbF(journal.redF() * 0.9f, journal.greenF() * 0.9f, journal.blueF() * 0.9f);
        EXPECT_GT(pixelsNear(paintRow("MAR15"), count, chipColour), count.width() * count.height() / 3);
    }
}

TEST_F(QMXTimelineRowChipsTest, the_count_of_tags_left_out_fits_the_row_in_every_desktop_look)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names.append(QStringLiteral("tern%1").arg(i, 3, 10, QLatin1Char('0')));
    entries.value(QStringLiteral("MAR15"))->addTagsWithTagNames(names);
    save();
    // The 300 terns and the two tags from SetUp().
    const int total = 302;
    std::vector<platform::uitest::DesktopLook> looks { platform::uitest::lightLook };
    for (const platform::uitest::DesktopLook& look : platform::uitest::otherLooks) {
        // Looks at another pixel ratio are left out; paintRow() paints on an image with one pixel
        // to each logical unit.
        if (look.ratio == 1)
            looks.push_back(look);
    }
    for (const platform::uitest::DesktopLook& look : looks) {
        SCOPED_TRACE(look.name);
        // The look is put in place before the controller is built, so that the rows and chips are
        // measured with its font and palette. It lasts until the end of this round.
        const platform::uitest::DesktopLookScope scope(look);
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(520, 500);
        timeline->view()->show();
        drainMainQueue();

        const QHash<QString, QRect> chips = chipsOf("MAR15");
        QMXTimelineMetadataChips& metadata = timeline->cellDelegate()->chips();
        QMXFlatButton* overflow = metadata.tagsView().overflowButton();
        ASSERT_NE(overflow, nullptr);
        EXPECT_EQ(overflow->title(), QStringLiteral("+") + QLocale().toString(total - int(chips.size())));
        const QRect row = rowRect("MAR15");
        const QMXTimeLineEntryView& cell = cellOf("MAR15");
        const QRectF line = cell.metadataLine(row, metadata).tags;
        // The time still reads whole after the count.
        const QRectF rest = cell.metadataLine(row, metadata).rest;
        EXPECT_GE(rest.left(), line.right());
        EXPECT_GE(rest.width(),
            QFontMetricsF(QMXTimeLineEntryView::metadataFont()).horizontalAdvance(cell.metadataText().string()))
            << cell.metadataText().string().toStdString();
        const QRect count = overflow->geometry().translated(line.topLeft().toPoint());
        EXPECT_TRUE(row.contains(count)) << "the count is cut off the row";
        // Measured in the button's own font, which need not be the font of the metadata text.
        EXPECT_GE(count.width(), int(QFontMetricsF(overflow->font()).horizontalAdvance(overflow->title())))
            << "the count's text is cut";
        const QImage painted = paintRow("MAR15");
        // The painted image covers the whole viewport, so the row is cut out of it. The suffix
        // keeps one look's picture from replacing another's.
        const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(painted.copy(row),
            QStringLiteral("timeline"), QStringLiteral("row-with-many-tags") + platform::uitest::lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
}

TEST(QMXTimelineTagLink, the_filter_link_carries_any_tag_name_whole)
{
    // The names hold characters with a meaning of their own in a link: "&" and "=" part query
    // items, "#" starts the fragment, "%" starts an escape. The accented name checks text beyond
    // ASCII.
    for (const QString& tag : { QStringLiteral("harbour"), QStringLiteral("50% off"), QStringLiteral("a&tag=b"),
             QStringLiteral("café au lait"), QStringLiteral("#one+two"), QStringLiteral("?/x#y") }) {
        // The application reads the link back from its text.
        const QUrl read(QMXTimeLineEntryView::filterURLForTag(tag).toString(QUrl::FullyEncoded));
        const QUrlQuery query(read);
        EXPECT_EQ(read.host(), QStringLiteral("filter")) << tag.toStdString();
        // An unescaped "a&tag=b" would read back as two items, so the count catches a name that
        // was split even where its first part looks right.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << tag.toStdString();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded), tag);
    }
}

// The showing objects named `name` under `node`, as a reader walks the
// program's windows: nothing under an object that does not show.
int showingNamed(QAccessibleInterface* node, const QString& name, int depth = 0)
{
    // An invisible node ends the walk for its whole subtree, so a visible child of a hidden parent
    // is not counted. The depth limit keeps the walk finite.
    if (!node || depth > 30 || node->state().invisible)
        return 0;
    int found = node->text(QAccessible::Name) == name ? 1 : 0;
    for (int i = 0; i < node->childCount(); ++i)
        found += showingNamed(node->child(i), name, depth + 1);
    return found;
}

TEST(QMXTimelineMetadataChipsReading, the_chips_laid_out_off_screen_show_in_no_window_a_reader_finds)
{
    QMXTimelineMetadataChips chips;
    QMXTimelineMetadataChips::Tags tags;
    tags.names = { QStringLiteral("evening"), QStringLiteral("harbour") };
    // Measuring lays out the chips, so they exist before the search. Without it, finding none
    // would prove nothing.
    ASSERT_GT(chips.tagsSize(tags, 400).width(), 0);
    // The application object is the root of the accessible tree, with the program's top-level
    // windows as its children.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    for (const QString& tag : tags.names)
        EXPECT_EQ(showingNamed(application, tag), 0) << tag.toStdString() << " reads as showing in a window";
    // Still drawn and clicked as before.
    EXPECT_EQ(chips.tagAt(tags, 400, QPointF(5, 5)), QStringLiteral("evening"));
}

TEST_F(QMXTimelineRowChipsTest, a_row_with_a_checklist_paints_its_progress_badge)
{
    QMXTimelineMetadataChips& chips = timeline->cellDelegate()->chips();
    const QRect row = rowRect("MAR05B");
    const QRectF badge = cellOf("MAR05B").checklistBadgeRect(row, chips);
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_TRUE(QRectF(row).contains(badge));
    // The badge is shared between rows like the chips, so its label is read after asking for this
    // row's badge and before any other row's.
    EXPECT_EQ(chips.checklistBadge().totalCompleteLabel()->text(), QStringLiteral("1 / 3"));
    const QImage painted = paintRow("MAR05B");
    // toAlignedRect() gives the smallest whole-pixel rect around the badge, and a third of it must
    // be near the badge colour, which leaves room for the label.
    EXPECT_GT(pixelsNear(painted, badge.toAlignedRect(), qmi_metal(), 30), badge.width() * badge.height() / 3)
        << "no badge painted";
    for (const char* plain : { "MAR15", "JAN10" })
        EXPECT_TRUE(cellOf(plain).checklistBadgeRect(rowRect(plain), chips).isEmpty()) << plain;
}

} // namespace

// The chips' white names on journal colours as users pick them, light ones
// included, in a light and a dark palette: every name reads at 4.5:1 on its
// chip as painted, and the chip keeps the journal's hue.
TEST_F(QMXTimelineRowChipsTest, a_chips_name_reads_on_any_journal_colour_which_keeps_its_hue)
{
    using namespace platform::uitest;
    // The amber is the hard case: a tenth darker, it would give white only about 2.5:1, so the
    // chip must darken further. The red at a tenth darker already gives about 5.6:1.
    const struct {
        QColor journal;
        const DesktopLook* look;
    } cases[] = {
        { QColor(0xE6, 0xAE, 0x06), &lightLook },
        { QColor(0xE6, 0xAE, 0x06), &otherLooks[0] },
        { QColor(0x44, 0xC0, 0xFF), &lightLook },
        { QColor(0x44, 0xC0, 0xFF), &adwaitaDarkLook },
        { QColor(0xD0, 0x40, 0x30), &lightLook },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal.name().toStdString() + " " + c.look->name);
        const DesktopLookScope look(*c.look);
        // The colour is saved before the controller is rebuilt, so the painted row uses this
        // case's journal colour.
        work->setColor(c.journal);
        save();
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(520, 500);
        timeline->view()->show();
        drainMainQueue();

        const QImage painted = paintRow("MAR15");
        const QHash<QString, QRect> chips = chipsOf("MAR15");
        ASSERT_EQ(chips.size(), 2);
        for (auto chip = chips.cbegin(); chip != chips.cend(); ++chip) {
            // Two pixels are trimmed from each side so that the chip's edge, and the row's ground
            // at its corners, cannot pass for a letter with strong contrast.
            const QRect inside = chip.value().adjusted(2, 2, -2, -2);
            // The fill covers more of the chip than any one shade of the letters, so the most
            // common colour is taken as the fill actually painted.
            const QColor fill = mostCommonColourIn(painted, inside);
            // 1 is the lowest contrast ratio there is, that of a colour with itself. The strongest
            // pixel is the one that counts, as the smoothed edges of letters blend into the fill
            // and would understate the text colour.
            double strongest = 1;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    strongest = std::max(strongest, contrastRatio(painted.pixelColor(x, y), fill));
            EXPECT_GE(strongest, 4.5) << chip.key().toStdString() << " on " << fill.name().toStdString();
            // Hues are in degrees: about 45 for the amber, 200 for the blue and 6 for the red.
            // Scaling all channels by the same factor keeps the hue, so 8 degrees leaves room for
            // rounding but not for a different colour.
            EXPECT_NEAR(fill.hsvHue(), c.journal.hsvHue(), 8)
                << "the chip left the journal's hue: " << fill.name().toStdString();
        }
    }
}
