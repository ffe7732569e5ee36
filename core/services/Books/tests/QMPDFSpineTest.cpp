// The spine: bullet-joined texts, shrinking a point at a time, lines that never fit, ribbon
// placement, text direction and no colour.
#include "core/services/Books/QMPDFSpine.h"
#include "core/services/Books/tests/QMPDFCoverTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using covertest::near;

namespace {

// Two different colours, so that a pixel tells which of the two ribbon images was chosen.
const QColor kRibbon(250, 0, 0);
const QColor kSmallRibbon(0, 250, 0);

// A spine with a text engine that records what is drawn and with both ribbon images set. Tests
// that render it can then check pixels on the returned canvas and texts in engine->drawn, which
// keeps growing from one render to the next.
struct Spine {
    QMPDFSpine spine;
    std::shared_ptr<covertest::FakeTextEngine> engine = covertest::fakeEngine();
    Spine()
    {
        spine.setTextEngine(engine);
        spine.setBookmarkImage(covertest::solidImage(24, 106, kRibbon));
        spine.setSmallBookmarkImage(covertest::solidImage(24, 106, kSmallRibbon));
    }
    QImage render(double width, double height = 612)
    {
        // The canvas is rounded up to whole pixels while the spine is drawn at its exact width. A
        // width of 41.9 gets 42 pixels but still counts as narrower than 42 when the ribbon is
        // chosen.
        QImage canvas = covertest::clearCanvas(int(std::ceil(width)), int(height));
        QPainter painter(&canvas);
        spine.draw(painter, QRectF(0, 0, width, height));
        painter.end();
        return canvas;
    }
};

} // namespace

TEST(QMPDFSpine, text_joins_the_set_texts_with_bullets)
{
    // The order is subtitle, title, author, whatever the order of the setters. A missing text and
    // an empty one are both skipped together with their bullet, so no bullet stands at an end or
    // next to another.
    const struct {
        std::optional<QString> subtitle, title, author;
        QString expected;
    } cases[] = {
        { std::nullopt, QStringLiteral("Sea"), QStringLiteral("Ann"), QStringLiteral("Sea  \u2022  Ann") },
        { QString(), QStringLiteral("Sea"), QStringLiteral("Ann"), QStringLiteral("Sea  \u2022  Ann") },
        { QStringLiteral("2024"), QStringLiteral("Sea"), QStringLiteral("Ann"),
            QStringLiteral("2024  \u2022  Sea  \u2022  Ann") },
        { QStringLiteral("2024"), std::nullopt, std::nullopt, QStringLiteral("2024") },
        { std::nullopt, QStringLiteral("lower case"), std::nullopt, QStringLiteral("lower case") },
        { std::nullopt, std::nullopt, std::nullopt, QString() },
    };
    for (const auto& test : cases) {
        Spine spine;
        spine.spine.setSubtitle(test.subtitle);
        spine.spine.setTitle(test.title);
        spine.spine.setAuthor(test.author);
        // The argument is the number of points to take off the font size: the default 14 less 3
        // gives the 11 expected below. fitText's shrinking goes by such steps.
        const QMPDFCoverAttributedText text = spine.spine.spineText(3);
        EXPECT_EQ(text.text, test.expected);
        EXPECT_DOUBLE_EQ(text.attributes.font.pointSizeF(), 11);
        EXPECT_EQ(text.attributes.color, QColor(Qt::white));
    }
}

TEST(QMPDFSpine, shrinks_a_point_at_a_time_until_the_line_fits_across)
{
    // The fake line is 1.2 × the size high: it fits when that is at most the
    // spine's width.
    const struct {
        double fontSize;
        double width;
        QList<double> tried;
        bool fits;
    } cases[] = {
        { 14, 30, { 14 }, true },
        { 14, 12, { 14, 13, 12, 11, 10 }, true },
        { 14, 4, { 14, 13, 12, 11, 10, 9, 8, 7, 6, 5 }, false },
        { 5, 4, { 5 }, false },
        { 3, 4, { 3 }, true },
        { 5.5, 6, { 5.5, 4.5 }, true },
    };
    for (const auto& test : cases) {
        Spine spine;
        spine.spine.setTitle(QStringLiteral("A title long enough"));
        spine.spine.setFontSize(test.fontSize);
        const QMPDFSpine::TextFit fit = spine.spine.fitText(test.width, 100);
        EXPECT_EQ(fit.triedSizes, test.tried) << test.fontSize << " in " << test.width;
        EXPECT_EQ(fit.text.has_value(), test.fits) << test.fontSize << " in " << test.width;
        if (fit.text) {
            const double size = test.tried.last();
            // The last size tried is the one that fitted. The line starts at the given 100, is 19
            // characters of half the size long and is centred across the width. Size 14 in 30
            // gives x 100, y 15 - 8.4 = 6.6, 133 long and 16.8 high.
            EXPECT_RECT_NEAR(fit.rect, QRectF(100, test.width / 2 - size * 0.6, 19 * size / 2, size * 1.2));
        }
    }
}

TEST(QMPDFSpine, a_line_that_never_fits_is_not_drawn)
{
    Spine spine;
    spine.spine.setTitle(QStringLiteral("Sea"));
    // From the default 14 the tries end at 5, whose line of 6 is still higher than the 4 there is,
    // so the text is left out rather than drawn too large.
    spine.render(4);
    EXPECT_TRUE(spine.engine->drawn->isEmpty());
    // Taking a point off infinity leaves infinity, so counting down would never reach the lower
    // limit. The call has to return all the same, and without text, although a width of 30 has
    // room for ordinary sizes.
    spine.spine.setFontSize(qInf());
    spine.render(30);
    EXPECT_TRUE(spine.engine->drawn->isEmpty());
}

TEST(QMPDFSpine, ribbon_by_width_and_text_below_where_it_ends)
{
    // Each limit is tested on both sides: no ribbon below 27, the small one from 27 to just under
    // 42, and the large one from 42.
    const struct {
        double width;
        std::optional<QColor> ribbon;
    } widths[] = { { 26, std::nullopt }, { 27, kSmallRibbon }, { 30, kSmallRibbon }, { 41.9, kSmallRibbon },
        { 42, kRibbon }, { 60, kRibbon } };
    const struct {
        QMPDFSpineImagePosition position;
        double offset;
    } positions[] = { { QMPDFSpineImagePosition::Preview, -54 }, { QMPDFSpineImagePosition::SoftCover, -36 },
        { QMPDFSpineImagePosition::HardCover, -18 } };
    for (const auto& width : widths) {
        for (const auto& position : positions) {
            Spine spine;
            spine.spine.setTitle(QStringLiteral("Sea"));
            spine.spine.setColor(QColor(0, 0, 120));
            spine.spine.setSpineImagePosition(position.position);
            const QImage canvas = spine.render(width.width);
            const int middle = int(width.width / 2);
            // The offset is negative, so the ribbon's upper part is cut off by the spine's top
            // edge. SoftCover leaves 106 - 36 = 70 rows visible, Preview 52 and HardCover 88. The
            // pixels read are two rows before and two rows after that end.
            const int visible = int(position.offset + 106);
            // The ribbon hangs from the top edge to offset + 106.
            const QColor expected = width.ribbon.value_or(QColor(0, 0, 120));
            EXPECT_TRUE(near(canvas.pixel(middle, 1), expected)) << width.width << " " << position.offset;
            EXPECT_TRUE(near(canvas.pixel(middle, visible - 2), expected)) << width.width << " " << position.offset;
            EXPECT_TRUE(near(canvas.pixel(middle, visible + 2), QColor(0, 0, 120))) << width.width;
            ASSERT_EQ(spine.engine->drawn->size(), 1);
            // The text starts 20 below the ribbon's end, drawn or not.
            EXPECT_NEAR(spine.engine->drawn->at(0).rect.x(), position.offset + 126, 1e-9);
        }
    }
}

TEST(QMPDFSpine, text_runs_down_the_spine_centred_across_it)
{
    Spine spine;
    spine.spine.setTitle(QStringLiteral("Sea"));
    spine.spine.setAuthor(QStringLiteral("Ann"));
    spine.spine.setSpineImagePosition(QMPDFSpineImagePosition::SoftCover);
    // The recorded rect is in the turned coordinates of the text, where x runs down the spine;
    // deviceRect is where it lands on the canvas. The start at -36 + 126 = 90 is therefore a y
    // here, and the line's length becomes the height.
    spine.render(40);
    ASSERT_EQ(spine.engine->drawn->size(), 1);
    const covertest::DrawnText& drawn = spine.engine->drawn->first();
    // "Sea  •  Ann", 11 characters of 7 points along the spine from y = 90,
    // 16.8 across it, centred on the spine's middle.
    EXPECT_RECT_NEAR(drawn.deviceRect, QRectF(20 - 8.4, 90, 16.8, 77));
}

TEST(QMPDFSpine, without_colour_nothing_is_drawn)
{
    for (const QMPDFCoverStyle style : { QMPDFCoverStyle::Default, QMPDFCoverStyle::Modern }) {
        Spine spine;
        spine.spine.setStyle(style);
        spine.spine.setTitle(QStringLiteral("Sea"));
        spine.spine.setColor(std::nullopt);
        // At 50 wide the large ribbon would be due, so the empty canvas shows that a missing
        // colour also holds back the ribbon and the title, not just the background.
        const QImage canvas = spine.render(50);
        EXPECT_TRUE(spine.engine->drawn->isEmpty());
        // Rows 1 and 30 lie where a ribbon would hang in any of the positions; 300 and 600 are far
        // below it.
        for (int y : { 1, 30, 300, 600 })
            EXPECT_EQ(qAlpha(canvas.pixel(25, y)), 0);
    }
}

TEST(QMPDFSpine, modern_writes_subtitle_on_the_head_band_and_title_below_it)
{
    Spine spine;
    const QColor colour(0, 90, 160);
    spine.spine.setStyle(QMPDFCoverStyle::Modern);
    spine.spine.setColor(colour);
    spine.spine.setTitle(QStringLiteral("Sea"));
    spine.spine.setSubtitle(QStringLiteral("2024"));
    spine.spine.setAuthor(QStringLiteral("Ann"));
    const QImage canvas = spine.render(40, 600);
    EXPECT_TRUE(near(canvas.pixel(20, 100), QColor(Qt::white)));
    EXPECT_TRUE(near(canvas.pixel(20, 400), colour));
    // Three texts are set but two are drawn: this style leaves the author out. The title is drawn
    // before the subtitle, so the order of the two entries matters below.
    ASSERT_EQ(spine.engine->drawn->size(), 2);
    const covertest::DrawnText& title = spine.engine->drawn->at(0);
    const covertest::DrawnText& subtitle = spine.engine->drawn->at(1);
    EXPECT_EQ(title.text, QStringLiteral("Sea"));
    EXPECT_EQ(title.color, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(title.fontSize, 14);
    // The title starts 20 below row 150 and the subtitle 20 below the top edge. At size 14 a
    // character takes 7, so "Sea" is 21 long and "2024" is 28. The colours are swapped between
    // them: white on the spine's colour, and that colour on the white band.
    EXPECT_RECT_NEAR(title.deviceRect, QRectF(20 - 8.4, 150 + 20, 16.8, 21));
    EXPECT_EQ(subtitle.text, QStringLiteral("2024"));
    EXPECT_EQ(subtitle.color, colour);
    EXPECT_RECT_NEAR(subtitle.deviceRect, QRectF(20 - 8.4, 20, 16.8, 28));
}

TEST(QMPDFSpine, field_operations)
{
    Spine spine;
    spine.spine.setStringForField(QMPDFCoverField::Subtitle, QStringLiteral("S"));
    spine.spine.setStringForField(QMPDFCoverField::Blurb, QStringLiteral("B"));
    EXPECT_EQ(spine.spine.stringForField(QMPDFCoverField::Subtitle), QStringLiteral("S"));
    // The spine has no blurb, so the text set above is dropped and reading it gives an empty
    // string.
    EXPECT_EQ(spine.spine.stringForField(QMPDFCoverField::Blurb), QString());
    EXPECT_TRUE(spine.spine.needsDisplay());
    // The spine has one size for its whole line. A size for the title field is ignored and the
    // default 14 stays; SpineAll is the field that changes it.
    spine.spine.setFontSizeForField(QMPDFCoverField::Title, 30);
    EXPECT_DOUBLE_EQ(spine.spine.fontSize(), 14);
    spine.spine.setFontSizeForField(QMPDFCoverField::SpineAll, 9);
    EXPECT_DOUBLE_EQ(spine.spine.fontSize(), 9);
}
