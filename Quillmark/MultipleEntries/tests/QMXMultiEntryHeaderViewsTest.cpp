// The card lists' section headers: an untitled header shows only its
// background, a long on-this-day title is cut before the year, which keeps
// its width, and the journal dot's drawing.

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"

#include "QMXKit/Controls/QMXColorViews.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

// The label is inset by 13 on both sides. QRect::right() is the last column inside, so at a width
// of 600 it is 586, not 587.
TEST(QMXMultiEntryHeaderViews, multiple_entry_header_is_a_strip_with_an_inset_title)
{
    QMXMultipleEntryHeaderView header;
    header.resize(600, 38);
    header.show();
    EXPECT_TRUE(header.label()->text().isEmpty());
    EXPECT_EQ(header.backgroundView()->geometry(), QRect(0, 0, 600, 38));
    EXPECT_EQ(header.backgroundView()->color(), QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
    EXPECT_EQ(header.label()->geometry().left(), 13);
    EXPECT_EQ(header.label()->geometry().right(), 600 - 13 - 1);
    EXPECT_TRUE(header.label()->font().bold());
    EXPECT_EQ(header.label()->font().pointSizeF(), 15);
}

// The cases cover a title that fits, one too long for a wide header, and one too long for a header
// of 160, where the year and the dot take much of the width.
TEST(QMXMultiEntryHeaderViews, on_this_day_title_gives_way_to_the_year)
{
    const struct {
        QString title;
        int width;
    } cases[] = {
        { QStringLiteral("1 year ago"), 500 },
        { QString(200, u'W'), 500 },
        { QString(200, u'W'), 160 },
    };
    for (const auto& c : cases) {
        QMXOnThisDayHeaderView header;
        header.resize(c.width, 38);
        header.show();
        header.label()->setText(c.title);
        header.yearLabel()->setText(QStringLiteral("2023"));
        header.setYear(2023);
        header.setColor(QColor(Qt::red));
        // No event loop runs here, so the layout request posted by the changed texts is delivered
        // by hand; without it the geometries could still be those from before the texts.
        QCoreApplication::sendPostedEvents(&header, QEvent::LayoutRequest);

        const QRect dot = header.circleView()->geometry();
        const QRect year = header.yearLabel()->geometry();
        const QRect title = header.label()->geometry();
        // The dot sits 13 from the right edge and is centred vertically, (38 - 14) / 2 = 12. At a
        // width of 160 its left edge is 133.
        EXPECT_EQ(dot, QRect(c.width - 13 - 14, 12, 14, 14));
        EXPECT_EQ(year.width(), header.yearLabel()->sizeHint().width()) << "the year is never squeezed";
        // With the dot at 133 the year's last column is 119, which leaves 13 free columns between
        // them.
        EXPECT_EQ(year.right() + 1 + 13, dot.left());
        EXPECT_EQ(title.left(), 13);
        // Only an upper bound: the title may end earlier, but has to keep 13 clear before the
        // year.
        EXPECT_LE(title.right() + 1 + 13, year.left()) << c.title.size() << " " << c.width;
        EXPECT_EQ(header.year(), 2023);
    }
}

TEST(QMXMultiEntryHeaderViews, journal_dot_is_a_ringed_disc_of_the_colour)
{
    // Without a colour there is no picture at all, not an empty one.
    EXPECT_FALSE(QMXOnThisDayHeaderView::journalColorDot(std::nullopt));
    for (const QColor colour : { QColor(0x20, 0x80, 0xE0), QColor(Qt::black), QColor(0xF0, 0xA0, 0x10) }) {
        // A pixel ratio of 1 makes image pixels equal to logical ones, so the positions sampled
        // below are positions in the 14 by 14 dot.
        const auto dot = QMXOnThisDayHeaderView::journalColorDot(colour, 1);
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->deviceIndependentSize(), QSizeF(14, 14));
        const QImage image = dot->toImage();
        // The centre is the colour, the inner ring white, the corners empty.
        EXPECT_EQ(image.pixelColor(7, 7).rgb(), colour.rgb());
        EXPECT_EQ(image.pixelColor(7, 2).rgb(), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixelColor(2, 7).rgb(), QColor(Qt::white).rgb());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(13, 13).alpha(), 0);
    }
    // Without a ratio argument the dot is drawn at twice the resolution: 28 pixels for 14 logical
    // ones.
    const auto retina = QMXOnThisDayHeaderView::journalColorDot(QColor(Qt::green));
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->deviceIndependentSize(), QSizeF(14, 14));
    EXPECT_EQ(retina->size(), QSize(28, 28));
}
