// The full cover: parts side by side, colour, texts, photos and switches reaching the parts, and
// cover sheet sizes.
#include "core/services/Books/QMBookCoverSheet.h"
#include "core/services/Books/QMPDFFullCover.h"
#include "core/services/Books/tests/QMPDFCoverTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using covertest::near;

// Covers are 396 wide by default and the spine gets what is left of the sheet: 812 - 2 * 396 = 20.
// The back starts at 0, the spine at 396 and the front at 416.
TEST(QMPDFFullCover, lays_back_spine_and_front_side_by_side)
{
    QMPDFFullCover cover;
    EXPECT_FALSE(cover.isFlipped());
    cover.layoutCover(QRectF(0, 0, 812, 612));
    EXPECT_RECT_NEAR(cover.backRect(), QRectF(0, 0, 396, 612));
    EXPECT_RECT_NEAR(cover.spineRect(), QRectF(396, 0, 20, 612));
    EXPECT_RECT_NEAR(cover.frontRect(), QRectF(416, 0, 396, 612));

    // The gap is taken off both sides of the spine, so it starts at 396 + 3 = 399 and is 20 - 6 =
    // 14 wide. The front takes over the gap on its side and adds the bleed at its outer edge: 3 +
    // 396 + 9 = 408, from 413 to 821. The bleed also adds 9 above and below, which makes the
    // height 630. The back keeps its plain face.
    cover.setCoverSpineGap(3);
    cover.setFrontCoverImageBleed(9);
    cover.layoutCover(QRectF(0, 0, 812, 612));
    EXPECT_RECT_NEAR(cover.spineRect(), QRectF(399, -9, 14, 630));
    EXPECT_RECT_NEAR(cover.frontRect(), QRectF(413, -9, 408, 630));
    EXPECT_RECT_NEAR(cover.backRect(), QRectF(0, 0, 396, 612));

    // Only the spine follows the sheet's origin.
    cover.layoutCover(QRectF(100, 50, 812, 612));
    // The origin is added to the spine's earlier place: 399 + 100 = 499 across and -9 + 50 = 41
    // down. The back keeps the same rectangle for both origins.
    EXPECT_RECT_NEAR(cover.spineRect(), QRectF(499, 41, 14, 630));
    EXPECT_RECT_NEAR(cover.backRect(), QRectF(0, 0, 396, 612));
}

TEST(QMPDFFullCover, colour_goes_to_every_part)
{
    QMPDFFullCover cover;
    cover.setColor(QColor(1, 2, 3));
    // The list type is spelled out because the four pointers have different types, and a bare
    // braced list could not settle on one element type. The full cover itself is in the list,
    // since it keeps the colour as well as handing it on.
    for (const QMPDFCover* part :
        std::initializer_list<const QMPDFCover*> { &cover, &cover.frontCover(), &cover.backCover(), &cover.spine() }) {
        EXPECT_EQ(part->color(), QColor(1, 2, 3));
        EXPECT_TRUE(part->needsDisplay());
    }
    // No colour has to be passed on like a colour. If the parts ignored the empty value, they
    // would keep the (1, 2, 3) set above.
    cover.setColor(std::nullopt);
    EXPECT_FALSE(cover.frontCover().color() || cover.backCover().color() || cover.spine().color());
}

TEST(QMPDFFullCover, texts_and_sizes_go_to_the_parts_that_show_them)
{
    QMPDFFullCover cover;
    cover.setStringForField(QMPDFCoverField::Title, QStringLiteral("Sea"));
    cover.setStringForField(QMPDFCoverField::Subtitle, QStringLiteral("2024"));
    cover.setStringForField(QMPDFCoverField::Author, QStringLiteral("Ann"));
    cover.setStringForField(QMPDFCoverField::Blurb, QStringLiteral("Blurb"));
    EXPECT_EQ(cover.frontCover().title(), QStringLiteral("Sea"));
    EXPECT_EQ(cover.spine().title(), QStringLiteral("Sea"));
    EXPECT_EQ(cover.frontCover().subTitle(), QStringLiteral("2024"));
    EXPECT_EQ(cover.spine().subtitle(), QStringLiteral("2024"));
    EXPECT_EQ(cover.frontCover().author(), QStringLiteral("Ann"));
    EXPECT_EQ(cover.spine().author(), QStringLiteral("Ann"));
    EXPECT_TRUE(cover.frontCover().needsDisplay() && cover.spine().needsDisplay());
    // Unlike setColor, which marks the full cover too, setting texts marks the parts that show
    // them and leaves the full cover's own flag down.
    EXPECT_FALSE(cover.needsDisplay());

    // Each row sets one field to 30 and lists the four sizes expected afterwards. The other
    // numbers are the defaults: 48, 11 and 10 on the front and 14 on the spine. The title row
    // therefore leaves the spine at 14, because the spine's size has a field of its own, SpineAll.
    // The Blurb row holds no 30, as that field changes none of the four.
    const struct {
        QMPDFCoverField field;
        double title, subtitle, author, spine;
    } sizes[] = {
        { QMPDFCoverField::Title, 30, 11, 10, 14 },
        { QMPDFCoverField::Subtitle, 48, 30, 10, 14 },
        { QMPDFCoverField::Author, 48, 11, 30, 14 },
        { QMPDFCoverField::SpineAll, 48, 11, 10, 30 },
        { QMPDFCoverField::Blurb, 48, 11, 10, 14 },
    };
    for (const auto& test : sizes) {
        // A new cover for each row, as sizes set by an earlier row would otherwise still be in
        // place.
        QMPDFFullCover sized;
        sized.setFontSizeForField(test.field, 30);
        EXPECT_DOUBLE_EQ(sized.frontCover().titleFontSize(), test.title) << rawValue(test.field).toStdString();
        EXPECT_DOUBLE_EQ(sized.frontCover().subtitleFontSize(), test.subtitle) << rawValue(test.field).toStdString();
        EXPECT_DOUBLE_EQ(sized.frontCover().authorFontSize(), test.author) << rawValue(test.field).toStdString();
        EXPECT_DOUBLE_EQ(sized.spine().fontSize(), test.spine) << rawValue(test.field).toStdString();
    }
    // The full cover hides no field of its own.
    cover.setFieldHidden(QMPDFCoverField::Title, true);
    // The call on the full cover is not handed on, unlike the texts and sizes above, so hiding a
    // title has to be done on the front cover itself.
    EXPECT_FALSE(cover.frontCover().titleHidden());
}

TEST(QMPDFFullCover, photos_placements_and_switches_reach_front_and_back)
{
    QMPDFFullCover cover;
    QList<QImage> front, back;
    // The index is stored in a colour channel, red for the front and green for the back, so that a
    // slot's pixel tells which photo landed in it.
    for (int i = 0; i < 3; ++i)
        front.append(covertest::solidImage(2, 2, QColor(i, 0, 0)));
    for (int i = 0; i < 6; ++i)
        back.append(covertest::solidImage(2, 2, QColor(0, i, 0)));
    // More photos are given than there is room for. The front keeps the first of its three and the
    // back the first four of its six; the rest are dropped without an error.
    cover.setCoverPhotos(front, back);
    // The sizes are asserted rather than expected because the next lines index into the lists, and
    // a short list would be read out of bounds.
    ASSERT_EQ(cover.frontCover().imageSlots().size(), 1);
    EXPECT_EQ(cover.frontCover().imageSlots()[0].pixelColor(0, 0), QColor(0, 0, 0));
    ASSERT_EQ(cover.backCover().imageSlots().size(), 4);
    EXPECT_EQ(cover.backCover().imageSlots()[3].pixelColor(0, 0), QColor(0, 3, 0));
    // Empty lists replace the earlier photos instead of leaving them in place.
    cover.setCoverPhotos({}, {});
    EXPECT_TRUE(cover.frontCover().imageSlots().isEmpty());

    cover.setCoverPhotoPosition(4, 5);
    cover.setCoverPhotoScale(1.5);
    cover.setCoverPhotoRotation(0.25);
    EXPECT_DOUBLE_EQ(cover.frontCover().imageCenterX(), 4);
    EXPECT_DOUBLE_EQ(cover.frontCover().imageCenterY(), 5);
    EXPECT_DOUBLE_EQ(cover.frontCover().imageScale(), 1.5);
    EXPECT_DOUBLE_EQ(cover.frontCover().imageRotation(), 0.25);

    // The three setters each change their own part of slot 2 and keep the others, so together they
    // give the placement { 3, 7, 8, 0.5 }: scale, x, y and rotation.
    cover.setBackCoverPhotoPosition(2, 7, 8);
    cover.setBackCoverPhotoScale(2, 3);
    cover.setBackCoverPhotoRotation(2, 0.5);
    EXPECT_EQ(cover.backCover().placement(2), (QMPDFBackCover::Placement { 3, 7, 8, 0.5 }));
    // The back has slots 0 to 3, so -1 and 4 are the nearest indexes outside on either side. The
    // setters have to ignore them without touching a neighbouring slot.
    for (int slot : { -1, 4 }) {
        cover.setBackCoverPhotoScale(slot, 9);
        cover.setBackCoverPhotoPosition(slot, 9, 9);
        cover.setBackCoverPhotoRotation(slot, 9);
    }
    // The slots other than 2 must still hold the default placement, which shows that neither the
    // calls for slot 2 nor those out of range spilled over.
    for (int slot : { 0, 1, 3 })
        EXPECT_EQ(cover.backCover().placement(slot), QMPDFBackCover::Placement {}) << slot;

    cover.setStats({ QStringLiteral("1") });
    cover.setStatsDescs({ QStringLiteral("ONE") });
    cover.setStatsHidden(true);
    cover.setFrontCoverImageHidden(true);
    cover.setFrontCoverGradientHidden(true);
    cover.setBackCoverImageHidden(true);
    cover.setSpineImagePosition(QMPDFSpineImagePosition::HardCover);
    // The barcode is on unless switched off; the rendered sheet test further down relies on that
    // and finds its white box without asking for it.
    cover.setShowBarcode(false);
    EXPECT_EQ(cover.backCover().stats(), QStringList { QStringLiteral("1") });
    EXPECT_EQ(cover.backCover().statsDescs(), QStringList { QStringLiteral("ONE") });
    EXPECT_TRUE(cover.backCover().statsHidden() && cover.backCover().imageHidden());
    EXPECT_TRUE(cover.frontCover().imageHidden() && cover.frontCover().gradientHidden());
    EXPECT_EQ(cover.spine().spineImagePosition(), QMPDFSpineImagePosition::HardCover);
    EXPECT_FALSE(cover.backCover().showBarcode());
}

TEST(QMBookCoverSheet, spine_width_follows_pages_paper_and_binding)
{
    // Expected widths are pages / pages per inch * 72 points, with 444 pages to the inch for
    // standard paper and 400 for colour. So 200 pages give about 32.4 points on standard and 36 on
    // colour paper. A hard binding adds a fixed 18. An odd count is rounded up to the next even
    // one, and zero or negative counts give no width.
    const struct {
        int pages;
        QMBookPaperStock stock;
        bool hard;
        double points;
    } cases[] = {
        { 24, QMBookPaperStock::standard, false, 24.0 / 444 * 72 },
        { 200, QMBookPaperStock::standard, false, 200.0 / 444 * 72 },
        { 800, QMBookPaperStock::standard, false, 800.0 / 444 * 72 },
        { 200, QMBookPaperStock::color, false, 200.0 / 400 * 72 },
        { 200, QMBookPaperStock::standard, true, 200.0 / 444 * 72 + 18 },
        // Pages are printed on both sides of a leaf.
        { 201, QMBookPaperStock::standard, false, 202.0 / 444 * 72 },
        { 0, QMBookPaperStock::standard, false, 0 },
        { -5, QMBookPaperStock::standard, false, 0 },
    };
    for (const auto& test : cases)
        EXPECT_NEAR(QMBookCoverSheet::spineWidth(test.pages, test.stock, test.hard), test.points, 1e-9)
            << test.pages << " pages";
    // About 3.9, 32.4 and 129.7 points: an eighth, a half and almost two
    // inches of book.
    EXPECT_NEAR(QMBookCoverSheet::spineWidth(24, QMBookPaperStock::standard, false), 3.89, 0.01);
    // Written as a plain number, so this check does not depend on the formula used in the table
    // above.
    EXPECT_NEAR(QMBookCoverSheet::spineWidth(800, QMBookPaperStock::standard, false), 129.73, 0.01);
}

TEST(QMBookCoverSheet, sheet_sizes_and_the_full_cover_they_set_up)
{
    const QSizeF trim(396, 612);
    // The soft cover's face is the trim itself; the hard cover's is 9 wider and 18 higher than the
    // trim. For 200 pages the sheets come to 18 + 792 + 32.43 = 842.43 by 630 for soft, and 108 +
    // 810 + 54 + 50.43 = 1022.43 by 738 for hard.
    const struct {
        bool hard;
        QSizeF face;
        double margin, hinge;
    } cases[] = {
        { false, { 396, 612 }, 9, 0 },
        { true, { 405, 630 }, 54, 27 },
    };
    for (const auto& test : cases) {
        const QMBookCoverSheet sheet = QMBookCoverSheet::forBook(trim, 200, test.hard);
        EXPECT_EQ(sheet.faceSize(), test.face);
        const double spine = QMBookCoverSheet::spineWidth(200, QMBookPaperStock::standard, test.hard);
        const QSizeF size = sheet.sheetSize();
        EXPECT_NEAR(size.width(), 2 * test.margin + 2 * test.face.width() + 2 * test.hinge + spine, 1e-9);
        EXPECT_NEAR(size.height(), 2 * test.margin + test.face.height(), 1e-9);

        QMPDFFullCover cover;
        // The sheet's measures must be applied before the layout, because layoutCover places the
        // parts from the margins, face sizes and hinges the cover holds at that moment.
        sheet.applyTo(cover);
        cover.layoutCover(QRectF(QPointF(0, 0), size));
        EXPECT_NEAR(cover.spineRect().width(), spine, 1e-9) << test.hard;
        // The hinge lies between the back's face and the spine and counts towards neither: the
        // spine starts at 9 + 396 = 405 for soft and at 54 + 405 + 27 = 486 for hard.
        EXPECT_NEAR(cover.spineRect().x(), test.margin + test.face.width() + test.hinge, 1e-9) << test.hard;
        // Here the back sits inside the sheet's margin and not at 0, 0 as in the plain layout
        // test, so applyTo has to set the margin as well as the face size.
        EXPECT_RECT_NEAR(cover.backRect(), QRectF(QPointF(test.margin, test.margin), test.face));
        // The front cover reaches a bleed beyond its face on three sides.
        EXPECT_NEAR(cover.frontRect().right(), size.width() - test.margin + 9, 1e-9) << test.hard;
        // With the soft cover's margin of 9 the bleed ends exactly at the sheet's edge, 9 - 9 = 0.
        // With the hard cover's 54 it stops at 45, inside the part of the sheet that is left over.
        EXPECT_NEAR(cover.frontRect().top(), test.margin - 9, 1e-9) << test.hard;
        EXPECT_NEAR(cover.frontRect().bottom(), size.height() - test.margin + 9, 1e-9) << test.hard;
        EXPECT_EQ(cover.spine().spineImagePosition(),
            test.hard ? QMPDFSpineImagePosition::HardCover : QMPDFSpineImagePosition::SoftCover);
    }
}

namespace {

// The two colours and white lie far apart in at least one channel, so a tolerance of 12 cannot
// take one for another. Keep that distance when changing them.
const QColor kSheetColour(30, 60, 150);
const QColor kFrontPhotoColour(0, 220, 0);

// A soft-cover sheet of 200 pages with a plain front photo and nothing else
// that could hide where the parts fall.
QImage renderPlainSheet(const QMBookCoverSheet& sheet, double pixelsPerPoint)
{
    QMPDFFullCover cover;
    cover.setTextEngine(covertest::fakeEngine());
    sheet.applyTo(cover);
    cover.setColor(kSheetColour);
    cover.setCoverPhotos({ covertest::solidImage(40, 60, kFrontPhotoColour) }, {});
    cover.setFrontCoverGradientHidden(true);
    cover.setBackCoverImageHidden(true);
    cover.setStatsHidden(true);
    // The logo and both ribbons are removed because they would be painted over the back and the
    // spine, where the probes expect the sheet's colour.
    cover.backCover().setLogoImage(std::nullopt);
    cover.spine().setBookmarkImage(std::nullopt);
    cover.spine().setSmallBookmarkImage(std::nullopt);
    const QSizeF size = sheet.sheetSize();
    // Rounding up keeps the fraction of a point that the spine's width brings: 842.43 points
    // become 843 pixels at scale 1 and 1685 at scale 2.
    QImage canvas(int(std::ceil(size.width() * pixelsPerPoint)), int(std::ceil(size.height() * pixelsPerPoint)),
        QImage::Format_ARGB32_Premultiplied);
    // White marks whatever no part has painted, so a part that is missing or too small fails the
    // probes that expect a colour.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The scale is put on the painter and not on the rectangle, so the cover is laid out in points
    // at every resolution and the sizes set by applyTo stay right.
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    cover.draw(painter, QRectF(QPointF(0, 0), size));
    // The painter has to let go of the canvas before the image is handed out.
    painter.end();
    return canvas;
}

} // namespace

TEST(QMPDFFullCover, rendered_sheet_puts_each_part_and_the_bleed_where_they_belong)
{
    const QMBookCoverSheet sheet = QMBookCoverSheet::forBook(QSizeF(396, 612), 200, false);
    const double spine = sheet.spine;
    const double spineLeft = 9 + 396;
    // With a spine of 32.43 the front's face begins at 405 + 32.43 = 437.43.
    const double frontLeft = spineLeft + spine;
    for (const double scale : { 1.0, 2.0 }) {
        const QImage canvas = renderPlainSheet(sheet, scale);
        ASSERT_EQ(canvas.width(), int(std::ceil((18 + 792 + spine) * scale)));
        ASSERT_EQ(canvas.height(), int(630 * scale));
        // Probes are given in points on the sheet and pair up around edges. The back is white at
        // 30 and coloured at 100, so the barcode box ends between them. The front shows the
        // sheet's colour 6 past the spine and the photo at 20, so the strip beside the spine ends
        // in between.
        const struct {
            const char* where;
            double x, y;
            QColor color;
        } probes[] = {
            { "left bleed", 4, 300, kSheetColour },
            { "top bleed over the back", 200, 3, kSheetColour },
            { "back face", 200, 300, kSheetColour },
            { "barcode box", 9 + 30, 9 + 590, Qt::white },
            { "beside the barcode", 9 + 100, 9 + 590, kSheetColour },
            { "spine", spineLeft + spine / 2, 315, kSheetColour },
            { "spine at the sheet's top", spineLeft + spine / 2, 2, kSheetColour },
            { "front strip at the spine", frontLeft + 6, 315, kSheetColour },
            { "front photo", frontLeft + 20, 315, kFrontPhotoColour },
            { "front photo in the top bleed", frontLeft + 200, 2, kFrontPhotoColour },
            { "front photo in the corner bleed", frontLeft + 9 + 396 - 2, 628, kFrontPhotoColour },
        };
        // Positions are scaled to pixels and cut to whole numbers, so a probe needs some distance
        // from an edge. The corner probe at 840.43, 628 reads pixel 1680, 1256 at scale 2.
        for (const auto& probe : probes)
            EXPECT_TRUE(near(canvas.pixel(int(probe.x * scale), int(probe.y * scale)), probe.color, 12))
                << probe.where << " at scale " << scale << ": "
                << QColor(canvas.pixel(int(probe.x * scale), int(probe.y * scale))).name().toStdString();
    }
}

// The two covers need 792 points, so a sheet of 700 leaves the spine 700 - 792 = -92. The negative
// width is kept in spineRect and has to stop the spine from drawing, even though its title is set.
TEST(QMPDFFullCover, a_sheet_narrower_than_its_covers_draws_no_spine)
{
    QMPDFFullCover cover;
    auto engine = covertest::fakeEngine();
    cover.setTextEngine(engine);
    cover.setStringForField(QMPDFCoverField::Title, QStringLiteral("Sea"));
    QImage canvas = covertest::clearCanvas(700, 612);
    QPainter painter(&canvas);
    cover.draw(painter, QRectF(0, 0, 700, 612));
    painter.end();
    EXPECT_LT(cover.spineRect().width(), 0);
    // Only the front cover's title: the spine's text is not drawn.
    ASSERT_EQ(engine->drawn->size(), 1 + 12);
    // The front cover writes its title in capitals while the spine keeps the text as given, so
    // "SEA" as the last text shows that it came from the front.
    EXPECT_EQ(engine->drawn->last().text, QStringLiteral("SEA"));
}
