// Tinting colours the opaque shape of an image and keeps its transparent parts.
#include "core/foundation/Appearance/QMImageTint.h"

#include <gtest/gtest.h>

// Tints an image with opaque, half-transparent and empty pixels, then one whose format has no
// alpha.
TEST(QMImageTint, the_opaque_shape_takes_the_colour_and_transparency_stays)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The two painted pixels differ in colour from each other and from the tint, so their own
    // colours must be replaced, not mixed in.
    image.setPixelColor(0, 0, QColor(10, 200, 30));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 128));
    const QColor colour(0x20, 0x40, 0x80);
    const QImage tinted = tintedImage(image, colour);
    ASSERT_EQ(tinted.size(), image.size());
    EXPECT_EQ(tinted.pixelColor(0, 0).rgb(), colour.rgb());
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 255);
    // One step of rounding is allowed for partial alpha.
    EXPECT_NEAR(tinted.pixelColor(1, 0).alpha(), 128, 1);
    EXPECT_EQ(tinted.pixelColor(3, 1).alpha(), 0) << "transparent parts stay so";
    EXPECT_TRUE(tintedImage(QImage(), colour).isNull());

    // RGB32 pixels all count as opaque, so the whole image takes the colour.
    QImage opaque(3, 3, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    const QImage filled = tintedImage(opaque, colour);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(filled.pixelColor(x, y).rgb(), colour.rgb());
}
