// The back cover: default grid, photos and barcode box, placements and cutouts, statistics, empty
// grids and the logo position.
#include "core/services/Books/QMPDFBackCover.h"
#include "core/services/Books/tests/QMPDFCoverTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using covertest::near;

namespace {

// The canvas made in render() has the same size at one pixel a point, so a layout coordinate is
// also the pixel to sample.
const QRectF kBackCoverRect(0, 0, 396, 612);

// A back cover wired to the fake text engine and without a logo, so text sizes follow from
// character counts and font size alone. The engine pointer is shared with the cover, which lets a
// test read afterwards what was drawn. It is a member initialiser and therefore exists before the
// constructor body passes it on.
struct Back {
    QMPDFBackCover cover;
    std::shared_ptr<covertest::FakeTextEngine> engine = covertest::fakeEngine();
    Back()
    {
        cover.setTextEngine(engine);
        cover.setLogoImage(std::nullopt);
    }
    QImage render()
    {
        // The canvas starts transparent, so alpha 0 after drawing means that nothing covers that
        // pixel. The cutout test relies on this.
        QImage canvas = covertest::clearCanvas(396, 612);
        QPainter painter(&canvas);
        cover.draw(painter, kBackCoverRect);
        // Painting is finished here, before the image is handed out; the painter's destructor
        // would run only after the return value is formed.
        painter.end();
        return canvas;
    }
};

QPointF rectCentre(const QRectF& rect)
{
    return rect.center();
}

} // namespace

TEST(QMPDFBackCover, default_grid_photos_and_barcode_box)
{
    Back back;
    EXPECT_FALSE(back.cover.isFlipped());
    // Layout alone fills the rectangles; no painter is needed to read them.
    back.cover.layoutCover(kBackCoverRect);
    ASSERT_EQ(back.cover.statRects().size(), 6);
    ASSERT_EQ(back.cover.statDescRects().size(), 6);
    // Entries run row by row: columns are 80 apart around the middle of the page (396 / 2 = 198)
    // and rows 78 apart. Index 3 is therefore the first entry of the second row, at (118, 490).
    const struct {
        int index;
        QPointF centre;
    } values[]
        = { { 0, { 118, 412 } }, { 1, { 198, 412 } }, { 2, { 278, 412 } }, { 3, { 118, 490 } }, { 5, { 278, 490 } } };
    for (const auto& test : values) {
        const QPointF c = rectCentre(back.cover.statRects()[test.index]);
        EXPECT_NEAR(c.x(), test.centre.x(), 1e-9) << test.index;
        EXPECT_NEAR(c.y(), test.centre.y(), 1e-9) << test.index;
    }
    // "429" at 32: 48 × 38.4; its caption 3 points below, centred.
    EXPECT_RECT_NEAR(back.cover.statRects()[0], QRectF(118 - 24, 412 - 19.2, 48, 38.4));
    // "ENTRIES" has 7 characters at size 11, so it is 7 × 5.5 = 38.5 wide and 11 × 1.2 = 13.2
    // high.
    EXPECT_RECT_NEAR(back.cover.statDescRects()[0], QRectF(118 - 19.25, 412 + 19.2 + 3, 38.5, 13.2));

    // The frame is 0.6 of the page width, 396 × 0.6 = 237.6, and centred: (396 − 237.6) / 2 =
    // 79.2.
    EXPECT_RECT_NEAR(back.cover.imageBackingRect(), QRectF(79.2, 100, 237.6, 237.6));
    // Taking 5 off each half leaves a gap of 10 between tiles: the first ends at 79.2 + 113.8 =
    // 193 and the second starts at 203. The second ends at 316.8, flush with the frame.
    const double tile = 237.6 / 2 - 5;
    EXPECT_NEAR(tile, 113.8, 1e-9);
    EXPECT_RECT_NEAR(back.cover.imageOneRect(), QRectF(79.2, 100, tile, tile));
    EXPECT_RECT_NEAR(back.cover.imageTwoRect(), QRectF(203, 100, tile, tile));
    EXPECT_RECT_NEAR(back.cover.imageThreeRect(), QRectF(79.2, 223.8, tile, tile));
    EXPECT_RECT_NEAR(back.cover.imageFourRect(), QRectF(203, 223.8, tile, tile));
    // Indexes count from zero while the named getters count from one. An index past the fourth
    // tile gives a null rectangle.
    EXPECT_EQ(back.cover.rectForImage(1), back.cover.imageTwoRect());
    EXPECT_EQ(back.cover.rectForImage(4), QRectF());
    // The box keeps 9 points from the left and from the bottom edge: 567 + 36 = 603 = 612 − 9.
    EXPECT_RECT_NEAR(back.cover.barcodeRect(), QRectF(9, 567, 54, 36));
    EXPECT_EQ(back.cover.rectForField(QMPDFCoverField::Title), QRectF());
}

TEST(QMPDFBackCover, one_photo_fills_only_the_first_tile)
{
    Back back;
    back.cover.setColor(QColor(0, 0, 150));
    back.cover.setImageSlots({ covertest::solidImage(30, 20, QColor(0, 200, 0)) });
    // The points below follow from the default layout: x 198 lies in the gap between 193 and 203,
    // and x 75 lies left of the frame rectangle at 79.2, so white there shows that the border
    // reaches outside it.
    const QImage canvas = back.render();
    EXPECT_TRUE(near(canvas.pixel(130, 150), QColor(0, 200, 0)));
    // The other tiles show the frame's white, the border too.
    for (const QPoint& point :
        { QPoint(260, 150), QPoint(130, 280), QPoint(260, 280), QPoint(198, 150), QPoint(75, 200) })
        EXPECT_TRUE(near(canvas.pixel(point), QColor(Qt::white))) << point.x() << ", " << point.y();
    // Outside the frame, the colour; the barcode box white.
    EXPECT_TRUE(near(canvas.pixel(40, 200), QColor(0, 0, 150)));
    // The box spans x 9 to 63 and y 567 to 603, so x 30 is inside and x 100 beside it.
    EXPECT_TRUE(near(canvas.pixel(30, 590), QColor(Qt::white)));
    EXPECT_TRUE(near(canvas.pixel(100, 590), QColor(0, 0, 150)));
}

TEST(QMPDFBackCover, photo_placements_and_cutouts_apply_per_tile)
{
    Back back;
    // Without a background colour, nothing is painted behind the frame that could hide a hole in
    // it.
    back.cover.setColor(std::nullopt);
    QList<QImage> photos;
    for (int i = 0; i < 4; ++i)
        photos.append(covertest::solidImage(10, 10, QColor(60 * i, 200, 0)));
    back.cover.setImageSlots(photos);
    // Image three is index 2, the lower left tile; its red value of 120 must not turn up.
    back.cover.setImageThreeCutout(true);
    const QImage canvas = back.render();
    EXPECT_TRUE(near(canvas.pixel(130, 150), QColor(0, 200, 0)));
    EXPECT_TRUE(near(canvas.pixel(260, 150), QColor(60, 200, 0)));
    // The same point is frame white when the tile merely lacks a photo. Alpha 0 shows that the
    // cutout leaves neither photo nor frame there.
    EXPECT_EQ(qAlpha(canvas.pixel(130, 280)), 0);
    EXPECT_TRUE(near(canvas.pixel(260, 280), QColor(180, 200, 0)));

    back.cover.setPlacement(1, { 2, 5, 6, 0.5 });
    EXPECT_EQ(back.cover.placement(1), (QMPDFBackCover::Placement { 2, 5, 6, 0.5 }));
    // Valid indexes are 0 to 3. Setting index 4 has no effect that can be read back: the getter
    // answers with a default placement.
    back.cover.setPlacement(4, { 3, 1, 1, 1 });
    EXPECT_EQ(back.cover.placement(4), QMPDFBackCover::Placement {});
}

TEST(QMPDFBackCover, statistics_are_drawn_unless_hidden_and_only_as_laid_out)
{
    Back back;
    back.render();
    // Six statistics give two draws each, value first and caption second, so even indexes are
    // values and index 11 is the last caption. The size must be asserted before the at() calls,
    // which need valid indexes.
    ASSERT_EQ(back.engine->drawn->size(), 12);
    EXPECT_EQ(back.engine->drawn->at(0).text, QStringLiteral("429"));
    EXPECT_EQ(back.engine->drawn->at(1).text, QStringLiteral("ENTRIES"));
    EXPECT_DOUBLE_EQ(back.engine->drawn->at(0).fontSize, 32);
    EXPECT_DOUBLE_EQ(back.engine->drawn->at(1).fontSize, 11);
    EXPECT_EQ(back.engine->drawn->at(11).text, QStringLiteral("JOURNAL"));

    // Hidden: the last layout's rectangles stay, nothing is drawn.
    const QList<QRectF> rects = back.cover.statRects();
    // The engine appends across renders, so the first render's twelve entries have to go before
    // emptiness means anything.
    back.engine->drawn->clear();
    back.cover.setStatsHidden(true);
    // A fresh layout of one value would give one rectangle. Six unchanged ones show that hiding
    // skips the layout as well as the drawing.
    back.cover.setStats({ QStringLiteral("1") });
    back.render();
    EXPECT_TRUE(back.engine->drawn->isEmpty());
    EXPECT_EQ(back.cover.statRects(), rects);
}

TEST(QMPDFBackCover, grid_sizes_without_entries_lay_out_nothing_or_what_is_there)
{
    // The expected count is the smaller of rows × columns and the number of values: 2 × 3 with
    // four values gives 4, and 1 × 2 with four values gives 2.
    const struct {
        int rows, columns;
        QStringList stats;
        qsizetype laidOut;
    } cases[] = {
        { 0, 3, { "1", "2", "3" }, 0 },
        { 2, 0, { "1", "2", "3" }, 0 },
        { -1, 3, { "1", "2", "3" }, 0 },
        { 2, 3, { "1", "2", "3", "4" }, 4 },
        { 1, 2, { "1", "2", "3", "4" }, 2 },
    };
    for (const auto& test : cases) {
        Back back;
        back.cover.setRows(test.rows);
        back.cover.setColumns(test.columns);
        back.cover.setStats(test.stats);
        // A negative row count is not kept as such; the getter never reports less than zero.
        EXPECT_GE(back.cover.rows(), 0);
        back.render();
        EXPECT_EQ(back.cover.statRects().size(), test.laidOut) << test.rows << " × " << test.columns;
        EXPECT_EQ(back.engine->drawn->size(), 2 * test.laidOut) << test.rows << " × " << test.columns;
    }
}

TEST(QMPDFBackCover, logo_sits_above_the_bottom_edge_a_quarter_wide)
{
    Back back;
    back.cover.setColor(QColor(0, 0, 150));
    back.cover.setStatsHidden(true);
    // With the box shown, the pixel at (30, 590) would be white instead of the cover colour.
    back.cover.setShowBarcode(false);
    back.cover.setLogoImage(covertest::solidImage(100, 25, QColor(250, 250, 0)));
    // 99 × 24.75, centred on (198, 612 − 19 − 24.75).
    const QRectF logo = back.cover.logoRect(QSizeF(396, 612));
    // The width is 396 / 4 = 99 and the height keeps the image's 4:1 shape. The centre lies at y
    // 568.25, so the logo spans y 555.875 to 580.625 and x 148.5 to 247.5, which puts x 140 just
    // outside.
    EXPECT_RECT_NEAR(logo, QRectF(198 - 49.5, 612 - 19 - 24.75 - 12.375, 99, 24.75));
    const QImage canvas = back.render();
    EXPECT_TRUE(near(canvas.pixel(198, int(logo.center().y())), QColor(250, 250, 0), 20));
    EXPECT_TRUE(near(canvas.pixel(140, int(logo.center().y())), QColor(0, 0, 150)));
    EXPECT_TRUE(near(canvas.pixel(30, 590), QColor(0, 0, 150)));

    back.cover.setLogoImage(std::nullopt);
    EXPECT_EQ(back.cover.logoRect(QSizeF(396, 612)), QRectF());
}
