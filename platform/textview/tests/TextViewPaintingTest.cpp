// Text view painting: the caret where it stands, and image attachments filling their box unless a
// child widget hides them.
#include "TextViewTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using platform::TextRange;
using namespace textviewtest;

namespace {

// Pixels of `image` inside `rect` close to `color`.
int paintingPixelsLike(const QImage& image, QRect rect, QColor color)
{
    int count = 0;
    // Keeps the pixel reads inside the image. Where the two do not overlap the result is empty,
    // the loops do not run and the count is 0.
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may be off by up to 39, which lets slightly blended pixels through. For
            // a green of 200 that means 161 to 239.
            if (std::abs(pixel.red() - color.red()) < 40 && std::abs(pixel.green() - color.green()) < 40
                && std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

QImage paintingGrab(platform::TextView& view)
{
    // The grab renders the viewport with its child widgets, so a widget lying over the text shows
    // up in the image.
    return view.viewport()->grab().toImage();
}

} // namespace

TEST(TextViewPainting, the_caret_is_drawn_where_it_stands_while_the_view_may_be_edited)
{
    auto view = makeView(QStringLiteral("caret here"), QSize(300, 100));
    view->setInsertionPointColor(QColor(255, 0, 255));
    view->setSelectedRange(TextRange(5, 0));
    // The caret checks that follow start from a view that has the focus, so a missing focus stops
    // the test here.
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->isInsertionPointShown());
    // Rounded outwards to whole pixels so that a caret at a fractional position is fully inside.
    // The document rect can be used on the viewport image because the view is not scrolled.
    const QRect caret = view->insertionRectForCharacterIndex(5).toAlignedRect();
    EXPECT_GT(paintingPixelsLike(paintingGrab(*view), caret, QColor(255, 0, 255)), caret.height() / 2);

    view->setSelectedRange(TextRange(2, 3)); // a selection has no caret
    EXPECT_FALSE(view->isInsertionPointShown());
    // The selection from 2 ends at 5, the very place where the caret was drawn, so a caret left
    // standing would be counted.
    EXPECT_EQ(paintingPixelsLike(paintingGrab(*view), caret, QColor(255, 0, 255)), 0);
    // Back to an empty range, so that editability is the one thing left that can hide the caret.
    view->setSelectedRange(TextRange(5, 0));
    view->setEditable(false);
    EXPECT_FALSE(view->isInsertionPointShown());
}

TEST(TextViewPainting, an_image_attachment_fills_its_box_and_a_child_widget_hides_it)
{
    auto view = makeView(
        QStringLiteral("box ") + QString(platform::AttachmentCharacter) + QStringLiteral(" end"), QSize(300, 120));
    platform::TextAttachment attachment;
    attachment.image = QImage(10, 10, QImage::Format_RGB32);
    attachment.image.fill(QColor(0, 200, 0));
    attachment.bounds = QRectF(0, 0, 40, 30);
    view->textStorage()->addAttribute(
        platform::AttributeName::attachment, QVariant::fromValue(attachment), TextRange(4, 1));
    view->ensureLayout();
    const QRect box = view->boundingRectForCharacterRange(TextRange(4, 1)).toAlignedRect();
    // A sample area of 30 by 18, 540 pixels, well inside the 40 by 30 box. It is measured up from
    // the bottom of the character's rect and leaves a margin for blended edges.
    const QRect inner = QRect(box.left() + 4, box.bottom() - 24, 30, 18);
    // The image has just 100 pixels of its own, so more than 400 green ones prove that it was
    // scaled to the box.
    EXPECT_GT(paintingPixelsLike(paintingGrab(*view), inner, QColor(0, 200, 0)), 400);

    QWidget cover;
    // A plain widget does not paint a background by itself. Without this the attachment would show
    // through and the cover could not be told apart.
    cover.setAutoFillBackground(true);
    cover.setBackgroundRole(QPalette::Window);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 220));
    cover.setPalette(palette);
    view->attachSubviewToCharacter(&cover, 4);
    // Lets the view place and show the attached widget before the picture is taken.
    QApplication::processEvents();
    const QImage covered = paintingGrab(*view);
    ASSERT_TRUE(cover.isVisible());
    EXPECT_EQ(paintingPixelsLike(covered, inner, QColor(0, 200, 0)), 0);
    EXPECT_GT(paintingPixelsLike(covered, inner, QColor(0, 0, 220)), 400);
    view->removeDocumentSubview(&cover);
}
