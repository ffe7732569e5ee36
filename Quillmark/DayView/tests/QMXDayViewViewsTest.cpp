// The day page's items: pictures by slot, the permission state of a
// disclosure row, and the entries header's accessory and click.

#include "Quillmark/DayView/QMXDayViewSectionHeaderView.h"
#include "Quillmark/DayView/QMXDayViewViews.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Controls/QMXImageViews.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Covers the widgets that make up the day page: picture cells, disclosure rows, the entries header
// and time rows. Cells and the header are given state first and then told to update, and the tests
// read back images, hidden flags, texts and sizes. The header gets its show or hide state from its
// delegate and sends clicks back to it, so a recording delegate plays that part here. The last
// test repeats the size checks under a large desktop font.
QImage filled(QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(QMXDayViewViewsTest, the_cell_is_chosen_by_the_number_of_pictures)
{
    const struct {
        int count;
        // Four slots are the most a cell has, so five pictures still give four. No pictures give
        // no cell at all, which callers have to expect.
        int slotCount;
    } cases[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 4 } };
    for (const auto& c : cases) {
        std::unique_ptr<QMXDayViewMediaCell> cell(QMXMakeDayViewMediaCell(c.count, nullptr));
        ASSERT_TRUE(cell) << c.count;
        EXPECT_EQ(cell->contentImageViews().size(), c.slotCount) << c.count;
    }
    EXPECT_EQ(QMXMakeDayViewMediaCell(0, nullptr), nullptr);
}

TEST(QMXDayViewViewsTest, slots_take_images_in_order_and_the_rest_are_cleared)
{
    QMXDayViewThreeMediaCell cell;
    cell.showImages(QList<QImage> { filled(Qt::red), filled(Qt::green), filled(Qt::blue) });
    EXPECT_FALSE(cell.contentImageViews()[2]->image().isNull());

    // The same cell is reused with fewer images. The third slot held blue a moment ago and must be
    // emptied, or the old picture would stay on show.
    cell.showImages(QList<QImage> { filled(Qt::red), filled(Qt::green) });
    EXPECT_EQ(cell.contentImageViews()[0]->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cell.contentImageViews()[1]->image().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(cell.contentImageViews()[2]->image().isNull());

    // Before the images have loaded every slot is empty.
    cell.showImages(std::nullopt);
    for (const auto* slot : cell.contentImageViews())
        EXPECT_TRUE(slot->image().isNull());
}

TEST(QMXDayViewViewsTest, a_row_without_permission_shows_enable_instead_of_the_chevron)
{
    QMXDayViewMultilineDisclosureCell cell;
    // A new row counts as permitted until told otherwise.
    EXPECT_TRUE(cell.hasPermission());
    cell.updatePermission(false);
    EXPECT_FALSE(cell.hasPermission());
    // The cell isn't shown in this test, so isVisible() would be false for everything; isHidden()
    // tells what was hidden on purpose.
    EXPECT_TRUE(cell.disclosureIndicatorImageView()->isHidden());
    EXPECT_FALSE(cell.enableLabel()->isHidden());
    EXPECT_EQ(cell.descriptionTrailingInset(), 16);

    cell.updatePermission(true);
    EXPECT_FALSE(cell.disclosureIndicatorImageView()->isHidden());
    EXPECT_TRUE(cell.enableLabel()->isHidden());
    // The text's inset changes with the state: 37 while the chevron is shown, 16 when the enable
    // label takes its place.
    EXPECT_EQ(cell.descriptionTrailingInset(), 37);
}

class RecordingDelegate : public QMXDayViewSectionHeaderDelegate {
public:
    void sectionHeaderToggleEntries() override
    {
        ++toggles;
        // The state really flips, so a header that asks again after a toggle gets the new answer
        // and can turn its arrow.
        shows = !shows;
    }
    void sectionHeaderCreateEntry() override { ++creates; }
    bool sectionHeaderShowsEntries() override { return shows; }

    int toggles = 0;
    int creates = 0;
    bool shows = true;
};

TEST(QMXDayViewViewsTest, a_header_without_entries_offers_a_new_entry)
{
    RecordingDelegate delegate;
    QMXDayViewSectionHeaderView header;
    header.resize(300, 46);
    header.setDelegate(&delegate);
    header.setEntryCount(0);
    // The label and the accessory are brought up to date explicitly after the count is set.
    header.updateCountLabel();
    header.updateAccessory();
    EXPECT_EQ(header.label()->text(), QStringLiteral("0 Entries"));
    EXPECT_FALSE(header.newEntryLabel()->isHidden());
    EXPECT_TRUE(header.showHideImageView()->isHidden());

    // Shown first because the click goes through the real button as a mouse event, not through
    // buttonTapped().
    header.show();
    QTest::mouseClick(header.showHideToggleButton(), Qt::LeftButton);
    // With no entries there is nothing to show or hide, so the same button asks for a new entry
    // instead of a toggle.
    EXPECT_EQ(delegate.creates, 1);
    EXPECT_EQ(delegate.toggles, 0);
}

TEST(QMXDayViewViewsTest, a_header_with_entries_toggles_them_and_flips_its_arrow)
{
    RecordingDelegate delegate;
    QMXDayViewSectionHeaderView header;
    header.setDelegate(&delegate);
    header.setEntryCount(3);
    header.updateCountLabel();
    header.updateAccessory();
    EXPECT_EQ(header.label()->text(), QStringLiteral("3 Entries"));
    header.setEntryCount(1);
    header.updateCountLabel();
    EXPECT_EQ(header.label()->text(), QStringLiteral("1 Entry")) << "one entry is no plural";
    header.setEntryCount(3);
    header.updateCountLabel();
    EXPECT_TRUE(header.newEntryLabel()->isHidden());
    EXPECT_FALSE(header.showHideImageView()->isHidden());
    // The delegate starts out showing its entries, for which the arrow points up. A tap hides them
    // and turns it down, and the next turns it up again.
    EXPECT_EQ(header.accessoryImageName(), QStringLiteral("today-arrow-up"));

    header.buttonTapped();
    EXPECT_EQ(delegate.toggles, 1);
    EXPECT_EQ(header.accessoryImageName(), QStringLiteral("today-arrow-down"));
    header.buttonTapped();
    EXPECT_EQ(header.accessoryImageName(), QStringLiteral("today-arrow-up"));
    EXPECT_EQ(delegate.creates, 0);
}

TEST(QMXDayViewViewsTest, a_header_without_a_delegate_points_down_and_ignores_clicks)
{
    QMXDayViewSectionHeaderView header;
    header.setEntryCount(2);
    header.updateAccessory();
    EXPECT_EQ(header.accessoryImageName(), QStringLiteral("today-arrow-down"));
    // No delegate is set, so the tap has nobody to go to and must leave the arrow as it was.
    header.buttonTapped();
    EXPECT_EQ(header.accessoryImageName(), QStringLiteral("today-arrow-down"));
}

TEST(QMXDayViewViewsTest, time_rows_keep_a_fixed_time_column)
{
    std::unique_ptr<QWidget> row(QMXMakeDayViewTimeRow(QStringLiteral("9:05"), QStringLiteral("Harbour")));
    // The row's labels are reached by object name, so renaming them in the row's maker breaks this
    // lookup.
    const auto* time = row->findChild<QLabel*>(QStringLiteral("time"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->text(), QStringLiteral("9:05"));
    // Equal minimum and maximum widths fix the column at 75, so the texts of stacked rows line up
    // whatever the length of the time.
    EXPECT_EQ(time->minimumWidth(), 75);
    EXPECT_EQ(time->maximumWidth(), 75);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("text"))->text(), QStringLiteral("Harbour"));
}

// At a large desktop font the time column and the section's arrow grow with
// it; the card header's marks keep the size of the header's text. Each mark
// is drawn at its label's size, whole.
TEST(QMXDayViewViewsTest, at_a_large_font_the_time_column_and_the_section_arrow_grow_and_marks_stay_whole)
{
    // The look lasts as long as this object, so it is created before the widgets, which then get
    // their sizes under the large font.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    std::unique_ptr<QWidget> row(QMXMakeDayViewTimeRow(QStringLiteral("12:45 PM"), QStringLiteral("Harbour")));
    row->show();
    const auto* time = row->findChild<QLabel*>(QStringLiteral("time"));
    ASSERT_TRUE(time);
    EXPECT_GT(time->width(), 75) << "the column grows with the font";
    // Growing isn't enough: the whole of a long time such as 12:45 PM has to fit in the column.
    EXPECT_LE(QFontMetrics(time->font()).horizontalAdvance(time->text()), time->width());

    QMXDayViewThreeMediaCell cell;
    cell.setHeaderIconNamed(QStringLiteral("today-disclosure"));
    QMXDayViewSectionHeaderView header;
    header.setEntryCount(2);
    header.updateAccessory();
    // The side is the mark's size at the normal font. Only the section arrow may exceed it; the
    // two card marks must stay at exactly 16 and 14.
    const struct {
        const char* name;
        const QLabel* mark;
        int designSide;
        bool grows;
    } marks[] = {
        { "header icon", cell.headerIconImageView(), 16, false },
        { "disclosure", cell.disclosureIndicatorImageView(), 14, false },
        { "section arrow", header.showHideImageView(), 20, true },
    };
    for (const auto& m : marks) {
        ASSERT_TRUE(m.mark) << m.name;
        if (m.grows)
            EXPECT_GT(m.mark->width(), m.designSide) << m.name;
        else
            EXPECT_EQ(m.mark->width(), m.designSide) << m.name;
        // The picture must match its label in device-independent size: a larger one would be cut
        // off, a smaller one would leave a gap.
        EXPECT_EQ(m.mark->pixmap().deviceIndependentSize().toSize(), m.mark->size()) << m.name;
    }
}

} // namespace
