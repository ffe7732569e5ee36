// The weather popover's own pictures: each moon phase lit on the side the
// sun is, each activity its own glyph in the palette's ink, on light and
// dark desktops; unknown names give nothing.

#include "Quillmark/EntryDisplay/Pictures/QMXWeatherPopoverPictures.h"

#include <QApplication>
#include <QSet>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using namespace QMXWeatherPopoverPictures;

// Sets just Window and WindowText; the other roles keep the default palette's colours. The text is
// far lighter than the window here and far darker in lightPalette, so running a test over both
// covers both kinds of desktop.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf6, 0xf6, 0xf6));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    return palette;
}

// Draws each phase at 48 pixels and samples three points on the horizontal centre line, comparing
// them with the lit and shadow colours of the same palette. Waxing phases light up from the right
// and waning ones from the left, so a mirrored picture fails.
TEST(QMXWeatherPopoverPictures, each_moon_phase_is_lit_on_its_side)
{
    enum Lit { dark, lit };
    const struct {
        const char* code;
        Lit left, middle, right;
    } cases[] = {
        { "new", dark, dark, dark },
        { "waxing-crescent", dark, dark, lit },
        { "first-quarter", dark, lit, lit },
        { "waxing-gibbous", dark, lit, lit },
        { "full", lit, lit, lit },
        { "waning-gibbous", lit, lit, dark },
        { "last-quarter", lit, lit, dark },
        { "waning-crescent", lit, dark, dark },
    };
    for (const QPalette& palette : { lightPalette(), darkPalette() }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            const QString name = moonPictureName(QString::fromLatin1(c.code));
            EXPECT_EQ(name, QStringLiteral("moon-") + QString::fromLatin1(c.code));
            const QImage moon = pictureNamed(name, 48, 1, palette);
            // An assertion rather than an expectation, because the fixed sample positions below
            // are only inside the image when the size is right.
            ASSERT_EQ(moon.size(), QSize(48, 48));
            // Row 24 is the middle of the 48 rows. rgb() leaves the alpha out, so only the colour
            // is compared here.
            const auto colourAt = [&](int x) { return moon.pixelColor(x, 24).rgb(); };
            const auto expected
                = [&](Lit l) { return (l == lit ? moonLitColor(palette) : moonShadowColor(palette)).rgb(); };
            // A quarter moon's terminator runs through the middle: look just inside the lit half.
            const int middle
                = QString::fromLatin1(c.code).endsWith(QStringLiteral("quarter")) ? (c.right == lit ? 27 : 21) : 24;
            // 6 and 42 lie equally far in from the left and right edges, close to the rim, so even
            // a thin crescent covers its own one.
            EXPECT_EQ(colourAt(6), expected(c.left));
            // For first-quarter the right side is lit, so x is 27, three pixels right of the
            // centre; for last-quarter it is 21, three to the left. Other phases are read at 24
            // itself.
            EXPECT_EQ(colourAt(middle), expected(c.middle));
            EXPECT_EQ(colourAt(42), expected(c.right));
            EXPECT_EQ(moon.pixelColor(0, 0).alpha(), 0) << "the corners stay clear";
        }
    }
    EXPECT_NE(moonShadowColor(lightPalette()), moonShadowColor(darkPalette()));
}

// Checks each glyph for name, pixel size, ink colour and amount of ink, then compares the raw
// pixels of all glyphs drawn with one palette.
TEST(QMXWeatherPopoverPictures, each_activity_has_its_own_glyph_in_the_palettes_ink)
{
    const QStringList activities { "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive", "Flying",
        "Train" };
    for (const QPalette& palette : { lightPalette(), darkPalette() }) {
        QSet<QByteArray> seen;
        for (const QString& activity : activities) {
            SCOPED_TRACE(activity.toStdString());
            const QString name = activityPictureName(activity);
            EXPECT_EQ(name, QStringLiteral("menu-activity-") + activity.toLower());
            const QImage glyph = pictureNamed(name, 24, 2, palette);
            // 24 points at a ratio of 2 make 48 pixels a side; the image also has to carry the
            // ratio to be shown at 24.
            ASSERT_EQ(glyph.size(), QSize(48, 48)) << "drawn at the screen's ratio";
            EXPECT_EQ(glyph.devicePixelRatio(), 2);
            int inked = 0;
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor pixel = glyph.pixelColor(x, y);
                    // Only fully opaque pixels count, which leaves out the half-transparent ones
                    // along smoothed edges.
                    if (pixel.alpha() == 255) {
                        ++inked;
                        // Within the rounding of overlapping strokes.
                        const QColor ink = inkColor(palette);
                        // The three channel differences are added up: being off by 2 in each gives
                        // 6 and still passes.
                        EXPECT_LE(std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green())
                                + std::abs(pixel.blue() - ink.blue()),
                            6);
                    }
                }
            }
            EXPECT_GT(inked, 60) << "a glyph, not a speck";
            // Half of 48 by 48 is 1152, so a glyph must have from 61 to 1151 opaque pixels.
            EXPECT_LT(inked, glyph.width() * glyph.height() / 2) << "a glyph, not a blot";
            // The byte array copies the pixels, so the set stays valid after the image is gone.
            seen.insert(QByteArray(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes()));
        }
        // A set drops duplicates: two identical glyphs among the eight would leave seven.
        EXPECT_EQ(seen.size(), activities.size()) << "two activities look alike";
    }
}

TEST(QMXWeatherPopoverPictures, unknown_names_give_no_picture)
{
    // Covers unknown endings, bare prefixes, a name of neither family and the empty name.
    for (const char* name : { "moon-blue", "moon-", "menu-activity-swimming", "menu-activity-", "weather-rain", "" })
        EXPECT_TRUE(pictureNamed(QString::fromLatin1(name), 24, 1, lightPalette()).isNull()) << name;
    // The name is a valid one here, so it is the size of zero alone that must give the null image.
    EXPECT_TRUE(pictureNamed(QStringLiteral("moon-full"), 0, 1, lightPalette()).isNull());
}

} // namespace
