// The pie progress view: the wedge from the bottom through the right side,
// the outline at half the width less the stroke, clamping kept after a
// draw, and only a new progress asking for a redraw.

#include "QMXKit/Controls/QMPieProgressView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Draws the view straight into a black image with drawInRect(), without showing a window, and
// judges the shape by single pixels. pieLit() takes a red channel above 200 as drawn, so the pixel
// tests need a pie colour strong in red, such as white. The redraw test works the other way round:
// it shows the view and counts the paint events passing through a filter.
QImage pieDrawn(QMPieProgressView& view, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.drawInRect(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

bool pieLit(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y)) > 200;
}

class PiePaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the view, so counting does not stop the painting.
        return false;
    }
};

} // namespace

TEST(QMPieProgressViewTest, the_wedge_grows_from_the_bottom_through_the_right)
{
    QMPieProgressView view;
    view.setColor(Qt::white);
    // Centre (20, 20), radius 16; points 8 away on the diagonals.
    const struct {
        qreal progress;
        bool bottomRight, topRight, topLeft, bottomLeft;
    } cases[] = {
        { 0, false, false, false, false },
        { 0.25, true, false, false, false },
        { 0.5, true, true, false, false },
        { 1, true, true, true, true },
    };
    for (const auto& c : cases) {
        view.setProgress(c.progress);
        const QImage image = pieDrawn(view, QSize(40, 40));
        // The point is about 11.3 from the centre, inside the stroke's inner edge at 14, so it
        // tests the wedge and not the outline. At 0.25 only this quarter is filled.
        EXPECT_EQ(pieLit(image, 28, 28), c.bottomRight) << c.progress;
        EXPECT_EQ(pieLit(image, 28, 12), c.topRight) << c.progress;
        EXPECT_EQ(pieLit(image, 12, 12), c.topLeft) << c.progress;
        EXPECT_EQ(pieLit(image, 12, 28), c.bottomLeft) << c.progress;
        // The outline is there whatever the progress: radius 16, stroke 4.
        EXPECT_TRUE(pieLit(image, 36, 20)) << c.progress;
        // The stroke of 4 around radius 16 covers 14 to 18; this pixel is 19 from the centre.
        EXPECT_FALSE(pieLit(image, 39, 20)) << "outside the outline";
    }
}

TEST(QMPieProgressViewTest, the_radius_follows_the_width_only)
{
    QMPieProgressView view;
    view.setProgress(1);
    const QImage tall = pieDrawn(view, QSize(40, 100));
    EXPECT_TRUE(pieLit(tall, 20, 50)) << "centred in the rectangle";
    EXPECT_TRUE(pieLit(tall, 20, 50 + 15));
    // Width 40 gives 40 / 2 - 4 = 16. Taken from the height, the radius would be 46 and this
    // point, 20 below the centre, would be lit.
    EXPECT_FALSE(pieLit(tall, 20, 50 + 20)) << "radius 16, not half the height";
}

TEST(QMPieProgressViewTest, drawing_clamps_the_progress_and_keeps_it)
{
    const struct {
        qreal assigned;
        qreal readBack;
    } cases[] = { { -0.5, 0 }, { 7, 1 }, { 0.3, 0.3 }, { std::numeric_limits<qreal>::quiet_NaN(), 0 } };
    for (const auto& c : cases) {
        QMPieProgressView view;
        view.setProgress(c.assigned);
        // A null painter is accepted, and the progress must be clamped even though nothing can be
        // drawn. NaN has to end as 0.
        view.drawInRect(nullptr, QRectF(0, 0, 40, 40));
        EXPECT_DOUBLE_EQ(view.progress(), c.readBack) << c.assigned;
    }
}

TEST(QMPieProgressViewTest, only_a_new_progress_redraws)
{
    QMPieProgressView view;
    view.resize(40, 40);
    view.show();
    PiePaintCounter counter;
    view.installEventFilter(&counter);
    QApplication::processEvents();
    // The events processed just before include the paints caused by show(); they must not count
    // against the setters below.
    counter.paints = 0;
    view.setStrokeWidth(2);
    view.setColor(Qt::red);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    view.setProgress(0.5);
    QApplication::processEvents();
    // At least one, not exactly one, since the platform may ask for further paints.
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(view.strokeWidth(), 2);
    EXPECT_EQ(view.color(), QColor(Qt::red));
}
