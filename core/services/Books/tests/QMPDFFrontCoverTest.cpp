// The front cover: default and modern layouts, wrapping long titles, capitals for title and
// subtitle, and hidden fields.
#include "core/services/Books/QMPDFFrontCover.h"
#include "core/services/Books/tests/QMPDFCoverTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using covertest::near;

namespace {

// In points, the same 396 by 612 page that a book's PDF is laid out on.
const QRectF kFrontCoverRect(0, 0, 396, 612);

// A cover whose text is measured and recorded by a fake engine, so the expected rectangles can be
// worked out by hand. The cover and the test share the engine, which lets the test read what was
// drawn.
struct Front {
    QMPDFFrontCover cover;
    std::shared_ptr<covertest::FakeTextEngine> engine = covertest::fakeEngine();
    Front() { cover.setTextEngine(engine); }

    // Drawing also lays out the cover for the given rectangle, so the field rectangles can be read
    // afterwards without a call to layoutCover. The canvas starts transparent: a pixel with alpha
    // 0 was left unpainted or was cleared.
    QImage render()
    {
        QImage canvas = covertest::clearCanvas(396, 612);
        QPainter painter(&canvas);
        cover.draw(painter, kFrontCoverRect);
        // The painter has to finish before the image is handed back, since a QImage should not be
        // copied while it is being painted on.
        painter.end();
        return canvas;
    }
    // Listed in drawing order, which the tests compare as well.
    QStringList drawnTexts() const
    {
        QStringList texts;
        for (const covertest::DrawnText& drawn : *engine->drawn)
            texts.append(drawn.text);
        return texts;
    }
};

} // namespace

// The photo leaves 12 points free on the spine side, so its width is 396 - 12 = 384. An author
// without text still has a rectangle: zero high, at 612 - 45 = 567, and 396 - 2 × 45 = 306 wide.
// The front has a single image, so index 1 gives an empty rectangle.
TEST(QMPDFFrontCover, default_layout_fills_the_cover_but_the_spine_strip)
{
    Front front;
    EXPECT_TRUE(front.cover.isFlipped());
    front.cover.layoutCover(kFrontCoverRect);
    EXPECT_RECT_NEAR(front.cover.imageOneRect(), QRectF(12, 0, 384, 612));
    EXPECT_RECT_NEAR(front.cover.rectForField(QMPDFCoverField::Author), QRectF(45, 567, 306, 0));
    EXPECT_EQ(front.cover.rectForImage(0), front.cover.imageOneRect());
    EXPECT_EQ(front.cover.rectForImage(1), QRectF());
}

TEST(QMPDFFrontCover, default_layout_stacks_author_title_and_subtitle_upwards_over_the_gradient)
{
    Front front;
    front.cover.setTitle(QStringLiteral("Summer"));
    front.cover.setSubTitle(QStringLiteral("road trip"));
    front.cover.setAuthor(QStringLiteral("by Ann"));
    front.cover.layoutCover(kFrontCoverRect);
    // Author: 1.2 × 10 high, resting on the 45-point margin.
    EXPECT_RECT_NEAR(front.cover.rectForField(QMPDFCoverField::Author), QRectF(45, 555, 306, 12));
    // Title "SUMMER": 6 × 24 wide, one line of 0.85 × 57.6; title gap 10.
    const double titleHeight = 57.6 * 0.85;
    const double titleY = 555 - titleHeight;
    EXPECT_RECT_NEAR(front.cover.rectForField(QMPDFCoverField::Title), QRectF(45, titleY, 144, titleHeight));
    // The gap of 10 lies between title and subtitle, and 13.2 is the height of the subtitle's
    // line.
    const double subtitleY = titleY - (10 + 13.2);
    EXPECT_RECT_NEAR(front.cover.rectForField(QMPDFCoverField::Subtitle), QRectF(45, subtitleY, 306, 13.2));
    EXPECT_RECT_NEAR(front.cover.gradientRect(), QRectF(12, subtitleY - 60, 384, 612 - (subtitleY - 60)));
    EXPECT_FALSE(front.cover.gradientImage().isNull());
    // An image has whole pixels while the rectangle has fractions, so a difference of up to one
    // point is allowed.
    EXPECT_NEAR(front.cover.gradientImage().deviceIndependentSize().width(), front.cover.gradientRect().width(), 1);
    EXPECT_NEAR(front.cover.gradientImage().deviceIndependentSize().height(), front.cover.gradientRect().height(), 1);

    // Hiding the gradient is followed by a new layout, after which the image must be gone.
    front.cover.setGradientHidden(true);
    front.cover.layoutCover(kFrontCoverRect);
    EXPECT_TRUE(front.cover.gradientImage().isNull());
}

// Two covers that differ only in the title. At 24 points a letter at most 12 letters fit across
// the 306-point column, so the long title needs several lines.
TEST(QMPDFFrontCover, long_title_wraps_within_the_margins_and_pushes_the_text_up)
{
    const QString shortTitle = QStringLiteral("Sea");
    const QString longTitle = QStringLiteral("The long summer we spent by the sea with everyone we love");
    Front one;
    one.cover.setTitle(shortTitle);
    one.cover.setSubTitle(QStringLiteral("2024"));
    one.cover.layoutCover(kFrontCoverRect);
    Front many;
    many.cover.setTitle(longTitle);
    many.cover.setSubTitle(QStringLiteral("2024"));
    many.cover.layoutCover(kFrontCoverRect);

    const double column = 396 - 2 * 45;
    // Wraps the displayed title, which is in capitals, at the default size of 48, to get the
    // number of lines the cover should have used.
    const QStringList lines = covertest::FakeTextEngine::wrap(many.cover.displayedTitle(), 48, column);
    ASSERT_GT(lines.size(), 3);
    const QRectF title = many.cover.rectForField(QMPDFCoverField::Title);
    EXPECT_LE(title.width(), column);
    // Each line counts 57.6 × 0.85 = 48.96, with one point between lines: four lines would be
    // 195.84 + 3 = 198.84 high.
    EXPECT_DOUBLE_EQ(title.height(), lines.size() * 57.6 * 0.85 + (lines.size() - 1));
    // Still resting on the author line; the subtitle and gradient move up.
    EXPECT_DOUBLE_EQ(title.bottom(), one.cover.rectForField(QMPDFCoverField::Title).bottom());
    // The gap of 10 above the title stays the same however many lines it has.
    EXPECT_DOUBLE_EQ(many.cover.rectForField(QMPDFCoverField::Subtitle).bottom(), title.top() - 10);
    EXPECT_LT(many.cover.gradientRect().top(), one.cover.gradientRect().top());
    // Only the top of the gradient moves. It still reaches the foot of the cover, so it grows with
    // the title.
    EXPECT_DOUBLE_EQ(many.cover.gradientRect().bottom(), 612);
}

// The photo's side is 0.6 × 396 = 237.6, centred with 79.2 left on either side. Unlike the default
// layout, the text runs downwards from the photo.
TEST(QMPDFFrontCover, modern_layout_puts_a_framed_square_photo_above_the_text)
{
    Front front;
    front.cover.setStyle(QMPDFCoverStyle::Modern);
    front.cover.setTitle(QStringLiteral("Sea"));
    front.cover.setAuthor(QStringLiteral("Ann"));
    front.cover.setImageSlots({ covertest::solidImage(50, 50, QColor(0, 200, 0)) });
    front.cover.setColor(QColor(200, 0, 0));
    // Rendered before the subtitle is set, so the pixel checks at the end belong to the cover
    // without one.
    const QImage canvas = front.render();
    EXPECT_RECT_NEAR(front.cover.imageOneRect(), QRectF(79.2, 100, 237.6, 237.6));
    // Title below the photo at 100 + 10 + 237.6; author 30 below the title;
    // the author is measured in Lato Bold at 10 (12 high here).
    const double titleHeight = 57.6 * 0.85;
    EXPECT_RECT_NEAR(front.cover.rectForField(QMPDFCoverField::Title), QRectF(79.2, 347.6, 72, titleHeight));
    EXPECT_RECT_NEAR(
        front.cover.rectForField(QMPDFCoverField::Author), QRectF(79.2, 347.6 + titleHeight + 30, 237.6, 12));
    // The subtitle between title and author, clear of the white frame.
    front.cover.setSubTitle(QStringLiteral("2024"));
    // A changed text moves the rectangles only after a new layout. The subtitle then starts at
    // 347.6 + 48.96 + 10 = 406.56 and ends at 419.76, above the author at 426.56.
    front.cover.layoutCover(kFrontCoverRect);
    const QRectF subtitle = front.cover.rectForField(QMPDFCoverField::Subtitle);
    EXPECT_RECT_NEAR(subtitle, QRectF(79.2, 347.6 + titleHeight + 10, 237.6, 13.2));
    EXPECT_FALSE(subtitle.intersects(front.cover.imageOneRect().adjusted(-10, -10, 10, 10)));
    EXPECT_LE(subtitle.bottom(), front.cover.rectForField(QMPDFCoverField::Author).top());
    // The white frame (69.2, 90, 257.6, 257.6) around the photo, the colour
    // band's white top above it.
    EXPECT_TRUE(near(canvas.pixel(72, 200), QColor(Qt::white)));
    // Row 340 lies between the photo's lower edge at 337.6 and the frame's at 347.6.
    EXPECT_TRUE(near(canvas.pixel(200, 340), QColor(Qt::white)));
    EXPECT_TRUE(near(canvas.pixel(200, 200), QColor(0, 200, 0)));
    EXPECT_TRUE(near(canvas.pixel(20, 500), QColor(200, 0, 0)));
    EXPECT_TRUE(near(canvas.pixel(20, 50), QColor(Qt::white)));
}

// The capitals are applied when drawing: lower-case input comes out as SUMMER DAYS, while the
// author's mixed case stays untouched.
TEST(QMPDFFrontCover, title_and_subtitle_are_drawn_in_capitals_the_author_as_stored)
{
    Front front;
    front.cover.setTitle(QStringLiteral("Summer days"));
    front.cover.setSubTitle(QStringLiteral("june to august"));
    front.cover.setAuthor(QStringLiteral("by Ann van Dijk"));
    front.render();
    EXPECT_EQ(front.drawnTexts(),
        (QStringList {
            QStringLiteral("SUMMER DAYS"), QStringLiteral("JUNE TO AUGUST"), QStringLiteral("by Ann van Dijk") }));
    for (const covertest::DrawnText& drawn : *front.engine->drawn)
        EXPECT_EQ(drawn.color, QColor(Qt::white)) << drawn.text.toStdString();
    EXPECT_DOUBLE_EQ(front.engine->drawn->at(0).fontSize, 48);
    EXPECT_EQ(front.engine->drawn->at(0).rect, front.cover.rectForField(QMPDFCoverField::Title));
}

// Hiding affects drawing only. The title keeps a non-empty rectangle although just the author
// reaches the text engine.
TEST(QMPDFFrontCover, hidden_fields_keep_their_rectangles_and_are_not_drawn)
{
    Front front;
    front.cover.setTitle(QStringLiteral("Sea"));
    front.cover.setAuthor(QStringLiteral("Ann"));
    front.cover.setFieldHidden(QMPDFCoverField::Title, true);
    EXPECT_TRUE(front.cover.needsDisplay());
    front.render();
    EXPECT_EQ(front.drawnTexts(), QStringList { QStringLiteral("Ann") });
    EXPECT_FALSE(front.cover.rectForField(QMPDFCoverField::Title).isEmpty());
}

// Only the default layout computes the gradient. The second layout uses a different size on
// purpose, so a recalculated rectangle would differ from the saved one.
TEST(QMPDFFrontCover, modern_keeps_the_gradient_of_the_last_default_layout)
{
    Front front;
    front.cover.setTitle(QStringLiteral("Sea"));
    front.cover.layoutCover(kFrontCoverRect);
    const QRectF gradient = front.cover.gradientRect();
    // The cache key identifies the image's contents, so an equal key means that the image was not
    // drawn anew.
    const qint64 image = front.cover.gradientImage().cacheKey();
    front.cover.setStyle(QMPDFCoverStyle::Modern);
    front.cover.layoutCover(QRectF(0, 0, 300, 300));
    EXPECT_EQ(front.cover.gradientRect(), gradient);
    EXPECT_EQ(front.cover.gradientImage().cacheKey(), image);
}

// The cutout makes the photo's place transparent instead of merely leaving the photo out, so
// neither the photo nor a background shows there.
TEST(QMPDFFrontCover, cutout_clears_the_photo_but_keeps_frame_and_gradient)
{
    Front front;
    front.cover.setStyle(QMPDFCoverStyle::Modern);
    front.cover.setImageSlots({ covertest::solidImage(10, 10, QColor(0, 200, 0)) });
    front.cover.setImageOneCutout(true);
    const QImage canvas = front.render();
    EXPECT_EQ(qAlpha(canvas.pixel(200, 200)), 0);
    EXPECT_TRUE(near(canvas.pixel(72, 200), QColor(Qt::white)));

    Front plain;
    plain.cover.setTitle(QStringLiteral("Sea"));
    // Without a background colour, any alpha found at the foot must come from the gradient.
    plain.cover.setColor(std::nullopt);
    plain.cover.setImageSlots({ covertest::solidImage(10, 10, QColor(0, 200, 0)) });
    plain.cover.setImageOneCutout(true);
    const QImage cleared = plain.render();
    // Above the gradient the photo's place is clear; at the foot the
    // gradient is still drawn over it.
    EXPECT_EQ(qAlpha(cleared.pixel(200, 20)), 0);
    // The gradient is about half black at the foot, alpha 128, so a value above 100 shows that it
    // was drawn after the clearing.
    EXPECT_GT(qAlpha(cleared.pixel(200, 610)), 100);
}

// The pixel at x = 5 lies in the 12-point strip beside the photo, where only the background can
// paint. It is transparent without a colour and red with one.
TEST(QMPDFFrontCover, without_colour_no_background_but_photo_and_text)
{
    Front front;
    front.cover.setColor(std::nullopt);
    front.cover.setTitle(QStringLiteral("Sea"));
    front.cover.setImageSlots({ covertest::solidImage(10, 10, QColor(0, 0, 200)) });
    const QImage canvas = front.render();
    EXPECT_EQ(qAlpha(canvas.pixel(5, 300)), 0);
    EXPECT_TRUE(near(canvas.pixel(200, 20), QColor(0, 0, 200)));
    EXPECT_EQ(front.drawnTexts(), QStringList { QStringLiteral("SEA") });

    Front coloured;
    coloured.cover.setColor(QColor(200, 0, 0));
    const QImage withColour = coloured.render();
    EXPECT_TRUE(near(withColour.pixel(5, 300), QColor(200, 0, 0)));
}

// With a scale of 1 the image has 100 rows: row 99 is the foot at alpha 128 and row 0 the top,
// close to 0.
TEST(QMPDFFrontCover, gradient_runs_from_half_black_at_the_foot_to_clear_at_the_top)
{
    const QImage gradient = QMPDFFrontCover::drawGradient(QSizeF(10, 100), 1);
    ASSERT_FALSE(gradient.isNull());
    EXPECT_NEAR(qAlpha(gradient.pixel(5, 99)), 128, 4);
    EXPECT_LE(qAlpha(gradient.pixel(5, 0)), 3);
    EXPECT_LT(qAlpha(gradient.pixel(5, 30)), qAlpha(gradient.pixel(5, 70)));
    EXPECT_EQ(qRed(gradient.pixel(5, 99)), 0);
    // A zero, negative or infinite side gives a null image instead of an attempt to allocate one.
    for (const QSizeF& empty : { QSizeF(0, 10), QSizeF(10, -5), QSizeF(qInf(), 10) })
        EXPECT_TRUE(QMPDFFrontCover::drawGradient(empty).isNull());
}

// Fields that the front cover does not have are accepted and ignored: a blurb reads back empty,
// and a size set for the spine changes none of the three font sizes.
TEST(QMPDFFrontCover, field_operations_reach_the_matching_values)
{
    Front front;
    front.cover.setStringForField(QMPDFCoverField::Title, QStringLiteral("T"));
    front.cover.setStringForField(QMPDFCoverField::Subtitle, QStringLiteral("S"));
    front.cover.setStringForField(QMPDFCoverField::Author, QStringLiteral("A"));
    front.cover.setStringForField(QMPDFCoverField::Blurb, QStringLiteral("B"));
    EXPECT_EQ(front.cover.title(), QStringLiteral("T"));
    EXPECT_EQ(front.cover.subTitle(), QStringLiteral("S"));
    EXPECT_EQ(front.cover.author(), QStringLiteral("A"));
    EXPECT_EQ(front.cover.stringForField(QMPDFCoverField::Blurb), QString());
    // Clearing a title leaves title() without a value, while stringForField turns that into an
    // empty string.
    front.cover.setStringForField(QMPDFCoverField::Title, std::nullopt);
    EXPECT_FALSE(front.cover.title().has_value());
    EXPECT_EQ(front.cover.stringForField(QMPDFCoverField::Title), QString());

    front.cover.setFontSizeForField(QMPDFCoverField::Title, 30);
    front.cover.setFontSizeForField(QMPDFCoverField::Subtitle, 9);
    front.cover.setFontSizeForField(QMPDFCoverField::Author, 8);
    front.cover.setFontSizeForField(QMPDFCoverField::SpineAll, 99);
    EXPECT_DOUBLE_EQ(front.cover.titleFontSize(), 30);
    EXPECT_DOUBLE_EQ(front.cover.subtitleFontSize(), 9);
    EXPECT_DOUBLE_EQ(front.cover.authorFontSize(), 8);
    EXPECT_DOUBLE_EQ(front.cover.fontForField(QMPDFCoverField::Title).pointSizeF(), 30);
    EXPECT_DOUBLE_EQ(front.cover.fontForField(QMPDFCoverField::Author).pointSizeF(), 8);
    // A field without a size of its own falls back to a 12-point font.
    EXPECT_DOUBLE_EQ(front.cover.fontForField(QMPDFCoverField::Blurb).pointSizeF(), 12);

    for (const QMPDFCoverField field : { QMPDFCoverField::Title, QMPDFCoverField::Subtitle, QMPDFCoverField::Author })
        front.cover.setFieldHidden(field, true);
    EXPECT_TRUE(front.cover.titleHidden() && front.cover.subTitleHidden() && front.cover.authorHidden());
}
