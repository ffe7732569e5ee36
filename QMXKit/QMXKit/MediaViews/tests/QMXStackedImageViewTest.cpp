// The stacked image view: truncated components, the first frame and cards, and the framed top
// image.
#include "QMXKit/MediaViews/QMXStackedImageView.h"

#include <gtest/gtest.h>

namespace {

// Makes the coloured pictures from which the tests check the stack's geometry and then its painted
// pixels. Rectangles count y from the bottom of the view, so a card further back has a larger y
// and peeks out above the one in front. The first picture has its own colour and the others differ
// in green, so a single pixel tells which card is seen: picture 1 has green 0x30 + 20 = 0x44.
QList<QImage> images(int count, QSize size, QColor first = Qt::red)
{
    QList<QImage> all;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(i == 0 ? first : QColor(0x30, 0x30 + 20 * i, 0xa0));
        all << image;
    }
    return all;
}

} // namespace

TEST(QMXStackedImageView, truncates_each_component_towards_zero)
{
    // The negative value matters: -3.7 becomes -3, where rounding down would give -4.
    EXPECT_EQ(QMXStackedImageView::truncateRectFraction(QRectF(10.9, -3.7, 20.2, 5.5)), QRectF(10, -3, 20, 5));
}

TEST(QMXStackedImageView, first_frame_and_cards_table)
{
    using Rects = QList<std::optional<QRectF>>;
    struct Case {
        const char* name;
        QSize view;
        QMarginsF inset; // left, top, right, bottom
        int count;
        QSize imageSize;
        QRectF frame;
        int displayCount;
        // One entry for each image plus one, the first being the front card. Each step back moves
        // 10 in and 10 up and takes 20 off the width, so (0, 60, 200, 100) is followed by (10, 70,
        // 180, 100). An entry without a value is a card not drawn, either past the fifth behind or
        // because it would pass the top: in the last row 106 + 100 is more than 200.
        Rects cards;
    };
    const Case cases[] = {
        { "one landscape image, the stack fits in the margin", QSize(200, 200), {}, 1, QSize(100, 50),
            QRectF(0, 60, 200, 100), 1, { QRectF(0, 60, 200, 100), QRectF(10, 70, 180, 100) } },
        { "one square image, no margin: shrunk and centred", QSize(100, 100), {}, 1, QSize(100, 100),
            QRectF(3, 0, 94, 94), 1, { QRectF(3, 0, 94, 94), std::nullopt } },
        { "seven landscape images: five cards behind", QSize(300, 300), {}, 7, QSize(100, 50), QRectF(0, 75, 300, 150),
            5,
            { QRectF(0, 75, 300, 150), QRectF(10, 85, 280, 150), QRectF(20, 95, 260, 150), QRectF(30, 105, 240, 150),
                QRectF(40, 115, 220, 150), QRectF(50, 125, 200, 150), std::nullopt, std::nullopt } },
        { "three images shrunk to leave room for the stack", QSize(200, 120), {}, 3, QSize(100, 50),
            QRectF(26, 15, 148, 74), 3,
            { QRectF(26, 15, 148, 74), QRectF(36, 25, 128, 74), QRectF(46, 35, 108, 74), QRectF(56, 45, 88, 74) } },
        { "a card above the bounds is skipped", QSize(200, 200), QMarginsF(0, 0, 0, 90), 1, QSize(100, 50),
            QRectF(0, 96, 200, 100), 1, { QRectF(0, 96, 200, 100), std::nullopt } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMXStackedImageView view;
        view.resize(c.view);
        view.setEdgeInset(c.inset);
        view.setImages(images(c.count, c.imageSize));
        EXPECT_EQ(view.frameForFirstImage(), c.frame);
        EXPECT_EQ(view.realDisplayCount(), c.displayCount);
        EXPECT_EQ(view.rectValuesForImages(), c.cards);
    }
    QMXStackedImageView portrait;
    portrait.resize(300, 300);
    portrait.setImages(images(4, QSize(50, 100)));
    // The result is not used; the frame is asked for before the count, as in the loop above.
    portrait.frameForFirstImage();
    EXPECT_EQ(portrait.realDisplayCount(), 3) << "a tall first picture shows at most three cards";
    QMXStackedImageView none;
    // Without images there is no first picture to measure, and the answers are an empty rectangle
    // and an empty list.
    EXPECT_EQ(none.frameForFirstImage(), QRectF());
    EXPECT_TRUE(none.rectValuesForImages().isEmpty());
}

TEST(QMXStackedImageView, draws_the_first_image_on_top_framed_in_white)
{
    QMXStackedImageView view;
    view.resize(200, 200);
    view.setImages(images(2, QSize(100, 50)));
    const QImage drawn = view.grab().toImage();
    // Image rows count from the top, so a height above the bottom is subtracted: row 200 - 110 =
    // 90 lies well inside the first card.
    EXPECT_EQ(drawn.pixelColor(100, drawn.height() - 110), QColor(Qt::red));
    // Two images: the frame (0, 57, 200, 100) from the bottom.
    ASSERT_EQ(view.frameForFirstImage(), QRectF(0, 57, 200, 100));
    // The card's lowest row: 200 - 57 - 1 = 142.
    const int lower = drawn.height() - 57 - 1;
    // The row arithmetic needs one image pixel for each view unit, which a scaled display would
    // not give.
    ASSERT_EQ(drawn.size(), view.size());
    EXPECT_EQ(drawn.pixelColor(100, lower), QColor(Qt::white)) << "the white line along the first card's edge";
    EXPECT_EQ(drawn.pixelColor(100, lower - 1).red(), 0xd6) << "the faint dark line inside it";
    // The card behind peeks out above the first one.
    const QColor behind = drawn.pixelColor(100, drawn.height() - 157 - 5);
    // Row 200 - 157 - 5 = 38 is five rows above the first card's top, where the second picture's
    // colour must show.
    EXPECT_EQ(behind, QColor(0x30, 0x44, 0xa0));
}
