// The final page's logo and white fallback, and blank pages that add one unnumbered page and pass
// page-limit errors.
#include "core/services/Books/QMPDFBookFinalPage.h"
#include "core/services/Books/QMPDFContentBlankPage.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

namespace {

// A page canvas of US-letter size in points, white.
QImage blankCanvas()
{
    // Opaque white is the value that paintedArea() takes for untouched.
    QImage canvas(612, 792, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// A small logo whose corners differ, so misplacement or flipping shows.
QImage testLogo()
{
    // The marks sit in diagonally opposite corners, so a flip along either axis moves both of
    // them.
    QImage logo(10, 6, QImage::Format_ARGB32);
    logo.fill(QColor(0, 0, 255));
    logo.setPixelColor(0, 0, QColor(255, 0, 0));
    logo.setPixelColor(9, 5, QColor(0, 255, 0));
    return logo;
}

// The rectangle passed to draw() is only one point in size, yet the logo is expected whole:
// neither its place nor its size may depend on this argument.
QImage renderPage(const QMPDFBookFinalPage& page)
{
    QImage canvas = blankCanvas();
    QPainter painter(&canvas);
    page.draw(painter, QRectF(0, 0, 1, 1));
    painter.end();
    return canvas;
}

// The bounding box of the pixels that are not white.
QRect paintedArea(const QImage& canvas)
{
    // The area starts null, and uniting a null rectangle with another gives the other. It stays
    // null if nothing was painted, which callers test with isNull().
    QRect area;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(QMPDFBookFinalPage, draws_the_logo_once_unscaled_at_its_place)
{
    const QImage logo = testLogo();
    // The frames differ in size and origin, one being smaller than the page and one starting at
    // (50, 50), but the logo must land at the same place for all of them.
    for (const QRectF& frame : { QRectF(0, 0, 612, 792), QRectF(0, 0, 300, 400), QRectF(50, 50, 1000, 1000) }) {
        const QMPDFBookFinalPage page(frame, logo);
        EXPECT_TRUE(page.isFlipped());
        const QImage canvas = renderPage(page);
        EXPECT_EQ(paintedArea(canvas), QRect(84, 240, 10, 6)) << frame.width();
        // Colours are compared exactly because an unscaled logo at whole coordinates needs no
        // smoothing. Its last pixel (9, 5) lands at (84 + 9, 240 + 5).
        EXPECT_EQ(canvas.pixelColor(84, 240), QColor(255, 0, 0));
        EXPECT_EQ(canvas.pixelColor(93, 245), QColor(0, 255, 0));
        EXPECT_EQ(canvas.pixelColor(88, 243), QColor(0, 0, 255));
    }
}

TEST(QMPDFBookFinalPage, without_a_logo_the_page_stays_white)
{
    // An explicit nullopt means no logo. Leaving the argument out loads the bundled one, as the
    // next test does.
    const QMPDFBookFinalPage page(QRectF(0, 0, 612, 792), std::nullopt);
    EXPECT_FALSE(page.logoImage().has_value());
    EXPECT_TRUE(paintedArea(renderPage(page)).isNull());
}

TEST(QMPDFBookFinalPage, bundled_logo_is_one_colour_and_placed_at_its_own_size)
{
    const QMPDFBookFinalPage page(QRectF(0, 0, 612, 792));
    // This must stop the test on failure, since the optional is dereferenced next.
    ASSERT_TRUE(page.logoImage().has_value()) << "the core bundle lacks one-color-logo.png";
    const QImage logo = page.logoImage()->convertToFormat(QImage::Format_ARGB32);
    // Each visible pixel is entered with its alpha forced to full, so soft edges of one colour
    // count once: 0x80112233 and 0xFF112233 both become 0xFF112233. Fully transparent pixels are
    // skipped because their colour never shows.
    QSet<QRgb> colours;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (qAlpha(logo.pixel(x, y)) > 0)
                colours.insert(logo.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(colours.size(), 1);

    const QRect painted = paintedArea(renderPage(page));
    EXPECT_FALSE(painted.isNull());
    // Containment is tested rather than equality, because transparent margins of the logo leave
    // the canvas white and make the painted area smaller than the image.
    EXPECT_TRUE(QRect(QPoint(84, 240), logo.size()).contains(painted));
}

// Page 1 is already open when the blank content is drawn. Drawing ends that page with its number,
// then starts page 2 and ends it too, which is why realPageY is empty afterwards. The indentation
// is set to 2 beforehand so that a reset to zero would be noticed. The page texts can be read only
// once the context is closed.
TEST(QMPDFContentBlankPage, adds_one_empty_unnumbered_page)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext({ std::nullopt, 100, true });
        ASSERT_TRUE(context->pushContext().ok());
        ASSERT_TRUE(context->startNewPageIfNeeded().ok());
        context->state().currentLogIndentLevel = 2;
        pdftest::LogCapture capture;
        const QMPDFContentBlankPage blank;
        const QMPDFStatus status = blank.drawContent(*context);
        ASSERT_TRUE(status.ok());
        EXPECT_EQ(context->state().pageNum, 2);
        EXPECT_FALSE(context->state().realPageY.has_value()) << "the blank page is ended";
        EXPECT_EQ(context->state().currentLogIndentLevel, 2);
        EXPECT_TRUE(capture.lines().contains(QStringLiteral("      Rendering Blank Page - Page 1 - Entry 0")));
        QMPDFContext::popContext();
        ASSERT_TRUE(context->close().ok());
        // Page 1 ended with its number, page 2 without anything.
        EXPECT_EQ(pdftest::pageTexts(*context->pdfOutputDefaultMutableData()),
            (QStringList { QStringLiteral("1"), QString() }));
    });
}

// With a limit of one page, the page opened first uses up the allowance and the blank page's
// request for a second one is refused. The page number stays at 1, and the indentation must return
// to 0 on this early exit just as it does on success.
TEST(QMPDFContentBlankPage, page_limit_error_passes_through_with_indentation_restored)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext({ std::nullopt, 1, true });
        ASSERT_TRUE(context->pushContext().ok());
        ASSERT_TRUE(context->startNewPageIfNeeded().ok());
        const QMPDFStatus status = QMPDFContentBlankPage().drawContent(*context);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), QMPDFContextError::limitsBreached()) << "the context's own error";
        EXPECT_EQ(context->state().pageNum, 1);
        EXPECT_EQ(context->state().currentLogIndentLevel, 0);
        QMPDFContext::popContext();
    });
}
