// Cover types by exact raw value, cover defaults, redisplay marking, touch targets, centred
// rectangles and clipped photos.
#include "core/services/Books/QMPDFCover.h"
#include "core/services/Books/tests/QMPDFCoverTestSupport.h"

#include "core/foundation/Appearance/QMDrawingHelpers.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using covertest::near;

TEST(QMPDFCoverTypes, raw_values_match_exactly)
{
    // Each pair is checked in both directions, so a name that can be written can also be read
    // back.
    const struct {
        QMPDFCoverField field;
        const char* raw;
    } fields[] = {
        { QMPDFCoverField::Title, "Title" },
        { QMPDFCoverField::Subtitle, "Subtitle" },
        { QMPDFCoverField::Author, "Author" },
        { QMPDFCoverField::Blurb, "Blurb" },
        { QMPDFCoverField::SpineAll, "SpineAll" },
    };
    for (const auto& test : fields) {
        EXPECT_EQ(rawValue(test.field), QLatin1String(test.raw));
        EXPECT_EQ(coverFieldFromRawValue(QLatin1String(test.raw)), test.field) << test.raw;
        // A field hashes like its raw string under the same seed, so the hash depends on the name
        // and not on the enumerator's number.
        EXPECT_EQ(qHash(test.field, 7), qHash(QString::fromLatin1(test.raw), 7)) << test.raw;
    }
    // Matching is exact: case counts, spaces are not trimmed, and a mere beginning such as "Spine"
    // is refused.
    for (const char* raw : { "title", "SPINEALL", "", " Title", "Spine" })
        EXPECT_FALSE(coverFieldFromRawValue(QLatin1String(raw)).has_value()) << raw;

    EXPECT_EQ(spineImagePositionFromRawValue(0), QMPDFSpineImagePosition::Preview);
    EXPECT_EQ(spineImagePositionFromRawValue(1), QMPDFSpineImagePosition::SoftCover);
    EXPECT_EQ(spineImagePositionFromRawValue(2), QMPDFSpineImagePosition::HardCover);
    // Numbers outside the known range give no value instead of being cast to an enumerator that
    // does not exist.
    for (int raw : { -1, 3, 100 })
        EXPECT_FALSE(spineImagePositionFromRawValue(raw).has_value()) << raw;
    EXPECT_EQ(coverStyleFromRawValue(0), QMPDFCoverStyle::Default);
    EXPECT_EQ(coverStyleFromRawValue(1), QMPDFCoverStyle::Modern);
    for (int raw : { -1, 2 })
        EXPECT_FALSE(coverStyleFromRawValue(raw).has_value()) << raw;
    // Styles hash like their integer raw value, here 1.
    EXPECT_EQ(qHash(QMPDFCoverStyle::Modern, 3), qHash(1, 3));
}

TEST(QMPDFCover, starts_with_its_defaults)
{
    QMPDFCover cover(QRectF(0, 0, 100, 50));
    ASSERT_TRUE(cover.color().has_value());
    // Only red, green and blue are compared, since rgb() reports full opacity whatever the
    // colour's alpha is.
    EXPECT_EQ(cover.color()->rgb(), qRgb(0x44, 0xC0, 0xFF));
    // The key lists are compared in order. SpineAll has no entry by default.
    const QList<QMPDFCoverField> fields { QMPDFCoverField::Title, QMPDFCoverField::Subtitle, QMPDFCoverField::Author,
        QMPDFCoverField::Blurb };
    EXPECT_EQ(cover.viewRects().keys(), fields);
    EXPECT_EQ(cover.maxViewRects().keys(), fields);
    for (const QRectF& rect : cover.viewRects())
        EXPECT_EQ(rect, QRectF());
    EXPECT_TRUE(cover.imageSlots().isEmpty());
    EXPECT_EQ(cover.style(), QMPDFCoverStyle::Default);
    EXPECT_FALSE(
        cover.imageOneCutout() || cover.imageTwoCutout() || cover.imageThreeCutout() || cover.imageFourCutout());
    // Construction must leave the cover unmarked; otherwise the redisplay test could not tell
    // which setter caused the mark.
    EXPECT_FALSE(cover.needsDisplay());
    // The base answers nothing of its own.
    EXPECT_EQ(cover.rectForImage(0), QRectF());
    EXPECT_EQ(cover.rectForField(QMPDFCoverField::Title), QRectF());
    EXPECT_EQ(cover.stringForField(QMPDFCoverField::Title), QString());
    // Fields that the base does not know still get a usable font and colour: 12 points and white.
    EXPECT_DOUBLE_EQ(cover.fontForField(QMPDFCoverField::Title).pointSizeF(), 12);
    EXPECT_EQ(cover.colorForField(QMPDFCoverField::Author), QColor(Qt::white));
}

TEST(QMPDFCover, colour_and_cutouts_mark_for_redisplay_other_fields_do_not)
{
    const struct {
        const char* name;
        std::function<void(QMPDFCover&)> change;
        bool marks;
    } cases[] = {
        { "colour", [](QMPDFCover& c) { c.setColor(QColor(Qt::red)); }, true },
        { "no colour", [](QMPDFCover& c) { c.setColor(std::nullopt); }, true },
        { "cut-out one", [](QMPDFCover& c) { c.setImageOneCutout(true); }, true },
        { "cut-out four", [](QMPDFCover& c) { c.setImageFourCutout(true); }, true },
        { "style", [](QMPDFCover& c) { c.setStyle(QMPDFCoverStyle::Modern); }, false },
        { "photos", [](QMPDFCover& c) { c.setImageSlots({ QImage(2, 2, QImage::Format_ARGB32) }); }, false },
        { "rects",
            [](QMPDFCover& c) {
                c.setViewRects({ { QMPDFCoverField::Title, QRectF(1, 1, 1, 1) } });
            },
            false },
    };
    for (const auto& test : cases) {
        // A new cover is needed for each case because the mark stays set until the cover is drawn,
        // so one case would leak into the next.
        QMPDFCover cover;
        int handled = 0;
        // The handler runs inside the setter, so the count can be read straight after the change,
        // without an event loop.
        cover.setRedisplayHandler([&handled] { ++handled; });
        test.change(cover);
        EXPECT_EQ(cover.needsDisplay(), test.marks) << test.name;
        // One change calls the handler exactly once, and a setter that does not mark the cover
        // does not call it at all.
        EXPECT_EQ(handled, test.marks ? 1 : 0) << test.name;
    }
}

TEST(QMPDFCover, touch_target_takes_lower_edges_in_and_upper_edges_out)
{
    // A fresh cover holds four empty rectangles at the origin. As upper edges are excluded, an
    // empty rectangle contains no point, not even (0, 0).
    QMPDFCover fresh;
    for (const QPointF& point : { QPointF(0, 0), QPointF(10, 10), QPointF(-1, 5) })
        EXPECT_FALSE(fresh.touchTargetForPoint(point).has_value());

    QMPDFCover cover;
    // Title covers 10 ≤ x < 40 and 20 ≤ y < 60, so (10, 20) hits while (40, 30) and (20, 60) miss.
    // The empty Blurb rectangle must not catch the (0, 0) case.
    cover.setViewRects({ { QMPDFCoverField::Title, QRectF(10, 20, 30, 40) },
        { QMPDFCoverField::Author, QRectF(100, 100, 10, 10) }, { QMPDFCoverField::Blurb, QRectF() } });
    const struct {
        QPointF point;
        std::optional<QMPDFCoverField> field;
    } cases[] = {
        { { 10, 20 }, QMPDFCoverField::Title },
        { { 39.99, 59.99 }, QMPDFCoverField::Title },
        { { 40, 30 }, std::nullopt },
        { { 20, 60 }, std::nullopt },
        { { 9.99, 30 }, std::nullopt },
        { { 105, 100 }, QMPDFCoverField::Author },
        { { 0, 0 }, std::nullopt },
        { { 110, 105 }, std::nullopt },
    };
    for (const auto& test : cases)
        EXPECT_EQ(cover.touchTargetForPoint(test.point), test.field) << test.point.x() << ", " << test.point.y();
}

TEST(QMPDFCover, rectangle_of_a_size_centred_on_a_point)
{
    // The origin is the point less half the size: 50 − 10 / 2 = 45 and 20 − 4 / 2 = 18.
    EXPECT_EQ(QMPDFCover::rectOfSizeCenteredAtPosition(QSizeF(10, 4), QPointF(50, 20)), QRectF(45, 18, 10, 4));
    // A zero size is allowed and gives an empty rectangle at the point itself.
    EXPECT_EQ(QMPDFCover::rectOfSizeCenteredAtPosition(QSizeF(0, 0), QPointF(-3, 7)), QRectF(-3, 7, 0, 0));
}

namespace {

// 400 × 200: four vertical stripes A B C D of 100 points, and over them a
// top band and a bottom band 50 points high, so the visible part of the
// photo shows which region landed in the rectangle.
const QColor kStripeA(255, 0, 0), kStripeB(0, 255, 0), kStripeC(0, 0, 255), kStripeD(255, 255, 0), kBandTop(0, 0, 0),
    kBandBottom(255, 0, 255);

QImage stripedPhoto()
{
    // A new QImage has undefined pixels. The four stripes cover it completely, so none of them
    // remain.
    QImage image(400, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QColor stripes[] = { kStripeA, kStripeB, kStripeC, kStripeD };
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect(i * 100, 0, 100, 200), stripes[i]);
    // The bands must be painted after the stripes, which would otherwise cover them.
    painter.fillRect(QRect(0, 0, 400, 50), kBandTop);
    painter.fillRect(QRect(0, 150, 400, 50), kBandBottom);
    painter.end();
    return image;
}

// The photo placed in (50, 50, 100, 100) of a white 200 × 200 canvas.
QImage placedStripedPhoto(double offsetX, double offsetY, double rotation, double scale)
{
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The target takes up pixels 50 to 149 in both directions, so 49 and 150 are the nearest
    // pixels outside it.
    QMPDFCover::drawCoverImage(stripedPhoto(), QRectF(50, 50, 100, 100), painter, offsetX, offsetY, rotation, scale);
    painter.end();
    return canvas;
}

} // namespace

TEST(QMPDFCover, photo_covers_its_rectangle_centred_and_clipped)
{
    // The photo is scaled to cover the target: the larger of 100 / 400 and 100 / 200 is 0.5,
    // giving 200 × 100 around (100, 100). Each stripe is then 50 wide, with B at 50 to 100 and C
    // at 100 to 150, and each band is 25 high. An offset of 40 puts A at 40 to 90, B at 90 to 140
    // and C at 140 to 190. The rotation is in radians.
    const struct {
        const char* name;
        double offsetX, offsetY, rotation, scale;
        // Colours at (x, y) of the canvas.
        std::vector<std::tuple<int, int, QColor>> expected;
    } cases[] = {
        // 200 × 100 drawn: stripes B and C show, the outer quarters are cut
        // away; both bands show at the top and bottom of the rectangle.
        { "fill", 0, 0, 0, 1,
            { { 75, 60, kBandTop }, { 75, 100, kStripeB }, { 125, 100, kStripeC }, { 125, 140, kBandBottom } } },
        // 400 × 200 drawn: only the middle of the photo, between the bands.
        { "scale 2", 0, 0, 0, 2,
            { { 55, 55, kStripeB }, { 145, 145, kStripeC }, { 75, 100, kStripeB }, { 125, 100, kStripeC } } },
        // Moved 40 to the right: stripe A comes in at the left edge.
        { "offset", 40, 0, 0, 1, { { 55, 100, kStripeA }, { 100, 100, kStripeB }, { 145, 100, kStripeC } } },
        // Turned half round: the stripes and bands swap sides.
        { "rotation", 0, 0, M_PI, 1,
            { { 75, 100, kStripeC }, { 125, 100, kStripeB }, { 75, 60, kBandBottom }, { 125, 140, kBandTop } } },
    };
    for (const auto& test : cases) {
        const QImage canvas = placedStripedPhoto(test.offsetX, test.offsetY, test.rotation, test.scale);
        // The tolerance is wide because scaling blends neighbouring colours, but still far below
        // the difference between any two colours of the photo.
        for (const auto& [x, y, color] : test.expected)
            EXPECT_TRUE(near(canvas.pixel(x, y), color, 40))
                << test.name << " at " << x << ", " << y << ": " << QColor(canvas.pixel(x, y)).name().toStdString();
        // Nothing lands outside the rectangle.
        for (const QPoint& outside : { QPoint(49, 100), QPoint(150, 100), QPoint(100, 49), QPoint(100, 150) })
            EXPECT_EQ(canvas.pixel(outside), qRgb(255, 255, 255)) << test.name;
    }
}

namespace {

// A cover that draws only its colour band, to see the band on its own.
class BandCover final : public QMPDFCover {
protected:
    // The public draw() ends up in this hook, so the tests reach the protected band painting
    // through the normal entry point.
    void drawCover(QPainter& painter, const QRectF& rect) override { drawColorBandBackground(painter, rect); }
};

} // namespace

TEST(QMPDFCover, colour_band_fills_all_or_the_lower_three_quarters)
{
    // None of its components comes near white, so the band cannot be mistaken for the upper
    // quarter in the modern style.
    const QColor colour(10, 120, 200);
    for (const QMPDFCoverStyle style : { QMPDFCoverStyle::Default, QMPDFCoverStyle::Modern }) {
        BandCover cover;
        cover.setColor(colour);
        cover.setStyle(style);
        QImage canvas = covertest::clearCanvas(40, 100);
        QPainter painter(&canvas);
        cover.draw(painter, QRectF(0, 0, 40, 100));
        painter.end();
        const bool modern = style == QMPDFCoverStyle::Modern;
        EXPECT_TRUE(near(canvas.pixel(20, 10), modern ? QColor(Qt::white) : colour)) << int(style);
        // The modern band starts at 100 / 4 = 25. Rows 24 and 26 lie on either side of that edge,
        // and row 25 itself is left unsampled.
        EXPECT_TRUE(near(canvas.pixel(20, 24), modern ? QColor(Qt::white) : colour)) << int(style);
        EXPECT_TRUE(near(canvas.pixel(20, 26), colour)) << int(style);
        EXPECT_TRUE(near(canvas.pixel(20, 99), colour)) << int(style);
    }
    // Without a colour the band paints nothing, so the canvas keeps its transparency. The modern
    // style's white quarter is different: it is painted, because near() compares alpha too.
    BandCover uncoloured;
    uncoloured.setColor(std::nullopt);
    QImage canvas = covertest::clearCanvas(40, 100);
    QPainter painter(&canvas);
    uncoloured.draw(painter, QRectF(0, 0, 40, 100));
    painter.end();
    EXPECT_EQ(qAlpha(canvas.pixel(20, 50)), 0);
}

TEST(QMPDFCover, draws_into_the_current_painter_only)
{
    BandCover cover;
    cover.setColor(QColor(Qt::red));
    // The mark has to be set before the first draw; otherwise its survival below would prove
    // nothing.
    cover.setNeedsDisplay(true);
    // Without a current painter nothing happens, and the mark stays.
    cover.draw(QRectF(0, 0, 10, 10));
    // Only a draw that reaches a painter clears the mark, so a cover that could not be drawn still
    // counts as waiting.
    EXPECT_TRUE(cover.needsDisplay());

    QImage canvas = covertest::clearCanvas(10, 10);
    QPainter painter(&canvas);
    {
        // The scope makes this painter the current one until the block closes. It has to close
        // before painter.end(), or a finished painter would still be current.
        QMDrawingContext::Scope scope(painter);
        EXPECT_EQ(QMPDFCover::currentGraphicsContext(), &painter);
        cover.draw(QRectF(0, 0, 10, 10));
    }
    painter.end();
    EXPECT_TRUE(near(canvas.pixel(5, 5), QColor(Qt::red)));
    // This draw found a painter, so the mark is gone.
    EXPECT_FALSE(cover.needsDisplay());
}
