// Contrast measured on pixels: known ratios, and text runs found in small
// drawn pictures with the contrast of their own background; filled shapes
// are not text; runs on the same rows of pixels make one line.

#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::uitest;

// The scale is that of WCAG: the lighter luminance plus 0.05 over the darker plus 0.05. Black and
// white give 1.05 / 0.05 = 21, the highest value, and equal colours give 1, the lowest.
TEST(TextContrast, ratios_of_known_colour_pairs)
{
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        { Qt::black, Qt::white, 21.0 },
        { Qt::white, Qt::white, 1.0 },
        { QColor(0x77, 0x77, 0x77), Qt::white, 4.48 },
        { QColor(0x22, 0x22, 0x22), QColor(0x3D, 0x3D, 0x3D), 1.46 },
    };
    for (const Case& c : cases) {
        // The expected ratios are rounded to two decimals, hence the tolerance.
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " " << c.b.name().toStdString();
        EXPECT_NEAR(contrastRatio(c.b, c.a), c.ratio, 0.01) << "symmetric";
    }
}

namespace {

// Paints the same words once for each colour and box, then a filled rectangle unless `swatch` is
// empty.
QImage picture(const QColor& background, const QList<std::pair<QColor, QRect>>& texts, const QRect& swatch = {})
{
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    QFont font = QApplication::font();
    // Set in pixels, so the height of the text does not follow the screen's resolution.
    font.setPixelSize(16);
    painter.setFont(font);
    for (const auto& [colour, box] : texts) {
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Harbour walk"));
    }
    if (!swatch.isEmpty())
        painter.fillRect(swatch, QColor(0x3A, 0xB0, 0xF0));
    return image;
}

} // namespace

// Antialiased edges blend into the background, so a run is judged by the pixel that stands out
// most. The dark pair is the 1.46 from the table above, hence the limit of 1.6; the light text has
// about 9.4 at full strength, and 8 leaves room for thin strokes.
TEST(TextContrast, runs_carry_the_ratio_of_their_strongest_pixel)
{
    const QImage image = picture(QColor(0x3D, 0x3D, 0x3D),
        { { QColor(0x22, 0x22, 0x22), QRect(10, 5, 200, 30) }, { QColor(0xEE, 0xEE, 0xEE), QRect(10, 60, 200, 30) } });
    const QList<TextRun> runs = textRunsIn(image);
    ASSERT_EQ(runs.size(), 2) << "one run a line";
    EXPECT_LT(runs.at(0).box.top(), runs.at(1).box.top());
    EXPECT_LT(runs.at(0).ratio, 1.6) << describeRun(runs.at(0)).toStdString();
    EXPECT_GT(runs.at(1).ratio, 8.0) << describeRun(runs.at(1)).toStdString();
    EXPECT_EQ(runs.at(1).background, QColor(0x3D, 0x3D, 0x3D));
}

TEST(TextContrast, a_filled_swatch_beside_text_is_no_run_and_a_band_gives_its_own_background)
{
    // No texts, only the swatch, which covers x 10 to 23. The words drawn later start at 40, so a
    // run beginning left of 30 must have taken in the swatch.
    QImage image = picture(Qt::white, {}, QRect(10, 10, 14, 14));
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        painter.fillRect(QRect(0, 50, 300, 40), QColor(0x2A, 0x6F, 0xB5));
        QFont font = QApplication::font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(40, 50, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Selected row"));
        painter.setPen(QColor(0xBB, 0xBB, 0xBB));
        painter.drawText(QRect(40, 5, 200, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Faint"));
    }
    const QList<TextRun> runs = textRunsIn(image);
    // Collected first, so that a wrong count prints what was found.
    QStringList described;
    for (const TextRun& run : runs)
        described.append(describeRun(run));
    ASSERT_EQ(runs.size(), 2) << described.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(runs.at(0).box.left(), 30) << "the swatch is left out";
    EXPECT_LT(runs.at(0).ratio, 2.0) << describeRun(runs.at(0)).toStdString();
    EXPECT_EQ(runs.at(1).background, QColor(0x2A, 0x6F, 0xB5)) << "the selection fill is the background";
    EXPECT_GT(runs.at(1).ratio, 4.5) << describeRun(runs.at(1)).toStdString();
}

// Boxes at rows 0 to 9 and 2 to 13 overlap and unite to a height of 14 and a width of 44. Rows 40
// to 51 and 48 to 57 also overlap and give a height of 18. The input is out of order; the lines
// come back from top to bottom.
TEST(TextContrast, runs_sharing_rows_of_pixels_make_one_line)
{
    const auto run = [](int x, int y, int w, int h) {
        TextRun made;
        made.box = QRect(x, y, w, h);
        return made;
    };
    // Two words of a line (one with a descender), a line below, and a line
    // drawn into the one above it.
    const QList<QRect> lines
        = textLinesOf({ run(0, 40, 30, 12), run(0, 0, 20, 10), run(24, 2, 20, 12), run(0, 48, 30, 10) });
    EXPECT_EQ(lines, (QList<QRect> { QRect(0, 0, 44, 14), QRect(0, 40, 30, 18) }));
}
