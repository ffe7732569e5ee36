// Image flipping: rows reversed pixel for pixel, other formats and null images.
#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

// Checks flipVertically on two small images by reading pixels back, then on a null one. The sizes
// are even, so no middle row stays in place and every row has to move.
TEST(QMImageFlipping, rowsAreReversedPixelForPixel)
{
    // 3 × 4, every pixel different, one of them half transparent.
    QImage image(3, 4, QImage::Format_ARGB32_Premultiplied);
    // Red is 10, 50 or 90 by column and green 5 to 155 by row, so a swapped row or column shows up
    // as a wrong colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(40 * x + 10, 50 * y + 5, 90, 255));
    image.setPixelColor(1, 0, QColor(200, 100, 0, 128));

    const QImage flipped = flipVertically(image);
    ASSERT_EQ(flipped.size(), image.size());
    // With height 4, row 0 is compared with row 3 and row 1 with row 2.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(flipped.pixel(x, y), image.pixel(x, image.height() - 1 - y)) << x << "," << y;
    EXPECT_NE(flipped, image);
    // Flipping twice restores the source.
    EXPECT_EQ(flipVertically(flipped), image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(QMImageFlipping, otherFormatsAndNullImages)
{
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 255, 0));
    rgb.setPixel(0, 1, qRgb(0, 0, 255));
    rgb.setPixel(1, 1, qRgb(255, 255, 255));
    const QImage flipped = flipVertically(rgb);
    EXPECT_EQ(flipped.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(flipped.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(flipped.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(flipped.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_TRUE(flipVertically(QImage()).isNull());
}
