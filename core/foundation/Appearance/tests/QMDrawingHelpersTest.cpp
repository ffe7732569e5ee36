// The drawing helpers: isolated drawing with and without a current painter,
// the vertical flip and its inverse, the quarter turn, symbol look-ups.

#include "core/foundation/Appearance/QMDrawingHelpers.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The code 7 is looked for again in the test below, to show that the body's own error comes back
// and not a general one.
QMError drawingFailure()
{
    return QMError::fromRecord(QStringLiteral("QMDrawingTest"), 7);
}

} // namespace

// A Scope makes a painter current, and isolatedContext runs its body on that painter, puts the
// painter's state back and returns the body's status.
TEST(QMDrawingHelpersTest, isolated_drawing_restores_the_state_and_passes_failures_on)
{
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    int runs = 0;
    // The body changes transform and opacity before it fails, so the restoring is checked on the
    // error path. The counter tells whether it ran at all.
    const auto drawAndFail = [&runs](QPainter& current) -> QMStatus {
        ++runs;
        current.translate(5, 5);
        current.setOpacity(0.25);
        return drawingFailure();
    };
    // Without a current painter nothing runs.
    EXPECT_TRUE(QMDrawingContext::isolatedContext(drawAndFail).ok());
    // The status is ok although the body would have failed, so a caller cannot read from it that
    // something was drawn.
    EXPECT_EQ(runs, 0);
    {
        const QMDrawingContext::Scope scope(painter);
        EXPECT_EQ(QMDrawingContext::current(), &painter);
        const QMStatus status = QMDrawingContext::isolatedContext(drawAndFail);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code(), 7);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(painter.transform().isIdentity()) << "restored after a failing body";
        EXPECT_DOUBLE_EQ(painter.opacity(), 1.0);
    }
    // The end of the block destroys the scope, which takes the painter out of use as the current
    // one.
    EXPECT_EQ(QMDrawingContext::current(), nullptr);
}

TEST(QMDrawingHelpersTest, the_flip_mirrors_around_the_rectangle_and_its_inverse_restores)
{
    QImage canvas(100, 100, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    // Starting from a translation shows that the flip is combined with the transform already set
    // and does not replace it.
    painter.translate(3, 4);
    const QTransform before = painter.transform();
    const QRectF rect(0, 10, 50, 30);

    QMDrawingContext::applyFlipTransformForDrawingViews(painter, rect, false, false);
    EXPECT_EQ(painter.transform(), before) << "only with forceMac";

    // Every y becomes 50 - y, so 10 goes to 40 and 40 to 10. With the translation by (3, 4) the
    // point (0, 10) ends at (3, 44).
    QMDrawingContext::applyFlipTransformForDrawingViews(painter, rect, false, true);
    // t = 2 * 10 + 30: the rectangle's top edge lands on its bottom edge.
    EXPECT_EQ(painter.transform().map(QPointF(0, 10)), before.map(QPointF(0, 40)));
    EXPECT_EQ(painter.transform().map(QPointF(0, 40)), before.map(QPointF(0, 10)));
    // A true third argument applies the inverse on top of the flip above, so the two calls must
    // cancel out.
    QMDrawingContext::applyFlipTransformForDrawingViews(painter, rect, true, true);
    EXPECT_EQ(painter.transform(), before);
}

TEST(QMDrawingHelpersTest, a_quarter_turn_counterclockwise_swaps_the_sides)
{
    // Unequal sides make the swap of width and height visible.
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The top-right corner turns into the top-left one.
    for (int y = 0; y < 20; ++y)
        for (int x = 280; x < 300; ++x)
            image.setPixelColor(x, y, Qt::red);
    const std::optional<QImage> turned = QMRotateCounterclockwise(image);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), QSize(200, 300));
    // A source pixel (x, y) moves to (y, 299 - x), so this one comes from (294, 5), inside the red
    // square. A clockwise turn would put the red at the bottom right instead.
    EXPECT_EQ(turned->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(turned->pixelColor(194, 5), QColor(Qt::white));
    EXPECT_EQ(turned->pixelColor(5, 294), QColor(Qt::white));
    EXPECT_FALSE(QMRotateCounterclockwise(QImage()));
}

TEST(QMDrawingHelpersTest, an_unknown_symbol_gives_no_image_whatever_the_fallback)
{
    // The fallback name does not rescue an unknown symbol, and a null name is treated the same
    // way.
    EXPECT_FALSE(
        QMSystemImageOrFallbackImage(QStringLiteral("no-such-symbol-anywhere"), QStringLiteral("document-new")));
    EXPECT_FALSE(QMSystemImageOrFallbackImage(QString(), QStringLiteral("document-new")));
}
