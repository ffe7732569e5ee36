// Image drawing by content mode, aspect-fill cropping, mirrored and nine-patch copies, and the
// image views' clicks.
#include "QMXKit/Controls/QMXImageDrawing.h"
#include "QMXKit/Controls/QMXImageViews.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

TEST(QMXImageDrawing, content_modes_place_the_image_by_the_table)
{
    const QSizeF wide(200, 100);
    const QRectF square(0, 0, 50, 50);
    // For 200 × 100 in 50 × 50, fitting scales by 0.25 to 50 × 25 and the offset of 12.5 is
    // expected as 12. Filling scales by 0.5 to 100 × 50, which starts at (50 - 100) / 2 = -25.
    const struct {
        QMXContentMode mode;
        QSizeF image;
        QRectF drawn;
    } cases[] = {
        { QMXContentMode::aspectFit, wide, QRectF(0, 12, 50, 25) },
        { QMXContentMode::aspectFill, wide, QRectF(-25, 0, 100, 50) }, // not clipped
        { QMXContentMode::scaleToFill, wide, square },
        { QMXContentMode::redraw, wide, square },
        { QMXContentMode(13), wide, square }, // a number outside the table
        { QMXContentMode::center, QSizeF(10, 10), QRectF(20, 20, 10, 10) },
        { QMXContentMode::top, QSizeF(10, 10), QRectF(20, 0, 10, 10) },
        { QMXContentMode::bottom, QSizeF(10, 10), QRectF(20, 40, 10, 10) },
        { QMXContentMode::left, QSizeF(10, 10), QRectF(0, 20, 10, 10) },
        { QMXContentMode::right, QSizeF(10, 10), QRectF(40, 20, 10, 10) },
        { QMXContentMode::topLeft, QSizeF(10, 10), QRectF(0, 0, 10, 10) },
        { QMXContentMode::topRight, QSizeF(10, 10), QRectF(40, 0, 10, 10) },
        { QMXContentMode::bottomLeft, QSizeF(10, 10), QRectF(0, 40, 10, 10) },
        { QMXContentMode::bottomRight, QSizeF(10, 10), QRectF(40, 40, 10, 10) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXContentModeRect(c.image, square, c.mode), c.drawn) << int(c.mode);

    // The modes travel as plain numbers: 5 to 12 are the clipped ones.
    EXPECT_EQ(int(QMXContentMode::aspectFit), 1);
    EXPECT_EQ(int(QMXContentMode::bottomRight), 12);
    // The loop goes one step past both ends of the table, so numbers that name no mode are checked
    // as not clipping.
    for (int number = -1; number <= 13; ++number)
        EXPECT_EQ(QMXContentModeClips(QMXContentMode(number)), number >= 5 && number <= 12) << number;

    // An image of the rectangle's size goes straight in, whatever the mode.
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QMXDrawImageInRect(painter, image, QRectF(5, 5, 50, 50), QMXContentMode::bottomRight);
    // The painter has to finish before the canvas is read.
    painter.end();
    EXPECT_EQ(canvas.pixelColor(6, 6), QColor(Qt::red));
    // The image drawn at (5, 5) covers pixels 5 to 54, so the two samples lie near its opposite
    // corners.
    EXPECT_EQ(canvas.pixelColor(54, 54), QColor(Qt::red));
}

TEST(QMXImageDrawing, aspect_fill_crops_centred_and_lifts_portraits)
{
    // The result is the part of the image to show, in the image's own coordinates. A square target
    // takes 100 × 100 out of 100 × 200. Centred, that would start at y = 50, but a portrait starts
    // at about 82.5 and still ends inside the image, at 182.5.
    const QRectF portrait = QMXScaleAspectFillRect(QRectF(0, 0, 40, 40), QRectF(0, 0, 100, 200));
    EXPECT_EQ(portrait.x(), 0);
    EXPECT_EQ(portrait.size(), QSizeF(100, 100));
    EXPECT_NEAR(portrait.y(), 82.51496, 1e-4);
    // Images that are not portraits are cropped in the centre: (300 - 100) / 2 = 100 across here,
    // and (100 - 50) / 2 = 25 down for the square image below.
    EXPECT_EQ(QMXScaleAspectFillRect(QRectF(0, 0, 40, 40), QRectF(0, 0, 300, 100)), QRectF(100, 0, 100, 100));
    EXPECT_EQ(QMXScaleAspectFillRect(QRectF(0, 0, 80, 40), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
}

TEST(QMXImageDrawing, mirrored_copies_nine_parts_and_image_questions)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // One marked pixel shows the direction: in a width of 4, x = 0 has to move to x = 3.
    image.setPixelColor(0, 0, Qt::red);
    const QImage mirrored = QMXFlippedRightToLeft(image);
    EXPECT_EQ(mirrored.pixelColor(3, 0), QColor(Qt::red));
    EXPECT_EQ(mirrored.pixelColor(0, 0), QColor(Qt::white));
    // An image without any width must come back with its size unchanged.
    const QImage empty(0, 5, QImage::Format_ARGB32);
    EXPECT_EQ(QMXFlippedRightToLeft(empty).size(), empty.size());

    EXPECT_TRUE(QMXImageHasAlpha(QImage(2, 2, QImage::Format_ARGB32)));
    EXPECT_FALSE(QMXImageHasAlpha(QImage(2, 2, QImage::Format_RGB32)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A PNG holding a single picture is not taken for an animation.
    EXPECT_FALSE(QMXIsAnimatedImageData(png));

    // A 10 × 10 frame: 2-point red corners stay 2 points in a 40 × 40 draw.
    QImage frame(10, 10, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            frame.setPixelColor(x, y, Qt::red);
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The two points cut the frame at 2 and 8 on both axes. The corners keep their 2 × 2 size, and
    // the 6 between them stretches to 40 - 2 - 2 = 36.
    QMXDrawNinePartScaledInRect(painter, frame, QRectF(0, 0, 40, 40), QPointF(2, 8), QPointF(8, 2));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::red));
    // Tells nine parts from plain scaling: enlarged four times as a whole, the red corner would be
    // 8 × 8 and cover this pixel.
    EXPECT_EQ(canvas.pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::blue));
}

TEST(ScaleAspectFillImageView, only_a_view_with_a_file_sends_its_action_for_a_short_click)
{
    QWidget host;
    auto* view = new ScaleAspectFillImageView(&host);
    view->setGeometry(0, 0, 100, 100);
    host.show();
    int actions = 0;
    view->action = [&](ScaleAspectFillImageView* sender) {
        EXPECT_EQ(sender, view);
        ++actions;
    };
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(actions, 0) << "no file: no button";
    EXPECT_TRUE(view->isOpaque());
    // Rounded corners leave part of the view unpainted, so it can no longer claim to be opaque.
    view->setRadius(4);
    EXPECT_FALSE(view->isOpaque());

    view->setDraggableFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg")));
    // The counts are running totals. Releasing 3 to the right is a distance of 3 and raises the
    // total to 1. Releasing 3 right and 1 down is √10, about 3.16, and leaves it there.
    const struct {
        QPoint release;
        int actions;
    } cases[] = { { QPoint(13, 10), 1 }, { QPoint(13, 11), 1 } /* 3.16: no */ };
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, cases[0].release);
    EXPECT_EQ(actions, cases[0].actions) << "3 points is a click";
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, cases[1].release);
    EXPECT_EQ(actions, cases[1].actions) << "3.16 points is none";
}

TEST(AspectPreservingImageView, the_height_is_held_to_the_image_ratio_of_the_width)
{
    QWidget host;
    host.resize(400, 400);
    auto* view = new AspectPreservingImageView(&host);
    view->setGeometry(0, 0, 200, 300);
    // Resizes reach a widget as events only once it is shown.
    host.show();
    // 0 means that no image was ever set, which differs from the 1 that follows once a null image
    // is given.
    EXPECT_EQ(view->aspectRatio(), 0);
    view->setImage(QImage());
    EXPECT_EQ(view->aspectRatio(), 1) << "no image: square";
    EXPECT_EQ(view->heightForWidth(150), 150);
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::gray);
    view->setImage(wide);
    // Height over width: 100 / 400.
    EXPECT_EQ(view->aspectRatio(), 0.25);
    ASSERT_EQ(view->aspectRatioConstraints().size(), 1u);
    // The view is 200 wide, and 200 × 0.25 = 50. The height of 300 it was given plays no part.
    EXPECT_EQ(view->aspectRatioConstraints()[0]->constant(), 50);
    EXPECT_EQ(view->aspectRatioConstraints()[0]->priority(), 800);
    EXPECT_EQ(view->heightForWidth(200), 50);
    // By the ratio alone 1000 would give 250, so the limit of 100 applies.
    EXPECT_EQ(view->heightForWidth(1000), 100) << "never above the image's own height";

    // With this flag set, a resize recomputes the constraint from the new width: 320 × 0.25 = 80.
    view->updateConstraintsIfBaseInFrameChanges = true;
    view->resize(320, 300);
    EXPECT_EQ(view->aspectRatioConstraints()[0]->constant(), 80);
    view->setBaseWidthOnHeight(true);
    // The ratio is turned over to width by height, 400 / 100.
    EXPECT_EQ(view->aspectRatio(), 4);
}
