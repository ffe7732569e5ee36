// List markers drawn by the rich layout manager, checked on the pixels of
// a QImage: the background pass alone draws the marker, the glyph pass
// alone the line's text, and each one's ink is compared with the other's.

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include "platform/text/TextContainer.h"
#include "platform/text/tests/FontProcess.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::AttributedString;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// Also the right edge that markers of right-to-left lines must not pass.
constexpr double containerWidth = 400;
// Room left for the marker on the leading side of the text.
constexpr double textInset = 160;

// One laid-out text, ready to draw. The storage is declared before the layout manager and so
// destroyed after it, and the destructor separates them first.
struct MarkerSetup {
    QMRichTextStorage storage;
    QMRichLayoutManager layoutManager;
    std::shared_ptr<QMRichTextContainer> container;

    explicit MarkerSetup(const AttributedString& text)
    {
        storage.setDefaultFont(texttest::dejaVuSans(16));
        storage.loadPrevalidatedStorageString(text);
        container = std::make_shared<QMRichTextContainer>(QSizeF(containerWidth, platform::TextContainer::LargestSize));
        // Without padding, text and marker positions follow from the indents alone.
        container->setLineFragmentPadding(0);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        // Lays out the text now, so that both drawing passes start from finished line fragments.
        layoutManager.ensureLayoutForTextContainer(*container);
    }
    ~MarkerSetup() { storage.removeLayoutManager(&layoutManager); }
};

// One line of `text` with `lineStyle`, indented on its leading side.
AttributedString listLine(
    const QString& text, const std::shared_ptr<const QMTextLineStyle>& lineStyle, bool rightToLeft)
{
    // The 160 points are kept free on the side where the line begins. For left-to-right text the
    // line starts at x 160; for right-to-left text the negative tail indent ends it at 400 - 160 =
    // 240, leaving the right side for the marker.
    platform::ParagraphStyle paragraph;
    if (rightToLeft) {
        paragraph.baseWritingDirection = platform::WritingDirection::RightToLeft;
        paragraph.tailIndent = -textInset;
    } else {
        paragraph.firstLineHeadIndent = textInset;
        paragraph.headIndent = textInset;
    }
    platform::TextAttributes attributes {
        { Name::font, QVariant::fromValue(texttest::dejaVuSans(16)) },
        { Name::paragraphStyle, QVariant::fromValue(paragraph) },
    };
    // A null style leaves the attribute out altogether, which is how a plain line is made.
    if (lineStyle)
        attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(lineStyle));
    return AttributedString(text, attributes);
}

enum class Pass { background, glyphs };

QImage draw(MarkerSetup& setup, Pass pass, QPointF origin = QPointF(0, 0))
{
    // 100 points wider than the container, so a marker drawn with a shifted origin still lands on
    // the image.
    QImage image(int(containerWidth) + 100, 200, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and ink() takes everything that is not pure white for
    // ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Covers the whole text, with the character count used as the glyph count.
    const TextRange all(0, setup.storage.length());
    if (pass == Pass::background)
        setup.layoutManager.drawBackgroundForGlyphRange(painter, all, origin);
    else
        setup.layoutManager.drawGlyphsForGlyphRange(painter, all, origin);
    return image;
}

// The smallest rectangle holding every pixel that is not white; none on a
// blank image.
std::optional<QRect> ink(const QImage& image)
{
    // Starts as a null rectangle. Uniting it with the first inked pixel gives that pixel, and each
    // further one extends it. The faintest blended edge pixel counts as well.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds.isNull() ? std::nullopt : std::optional<QRect>(bounds);
}

// Header level 0, so no header styling mixes with the list marker. Each call generates a new
// identifier, and the number matters for numbered lists.
std::shared_ptr<QMTextLineStyle> list(QMTextLineListStyle listStyle, qint64 number, bool checked, qint64 indent)
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, listStyle, number, checked, false, false, indent, QMTextLineStyle::generateIdentifier());
}

} // namespace

// Draws marker and text on separate images and compares their ink, so the marker is found without
// knowing its glyph or size. Left-to-right markers must end before the text begins; right-to-left
// ones must begin after it ends and stay within the container.
TEST(QMRichLayoutManagerListMarkers, markers_stand_before_the_line_on_its_leading_side)
{
    EXPECT_WITH_FONTS({
        QMTextStylist::setUsesDarkModeColors(false);
        const QString hebrew = editortest::u16(u"\u05E9\u05DC\u05D5\u05DD");
        const struct {
            // Printed when a check fails, to tell the rows apart.
            const char* name;
            std::shared_ptr<QMTextLineStyle> style;
            QString text;
            bool rightToLeft;
        } cases[] = {
            { "bullet", list(QMTextLineListStyleBullet, 0, false, 1), QStringLiteral("Item"), false },
            { "white_bullet", list(QMTextLineListStyleBullet, 0, false, 3), QStringLiteral("Item"), false },
            { "numbered", list(QMTextLineListStyleNumbered, 12, false, 1), QStringLiteral("Item"), false },
            { "bullet_right_to_left", list(QMTextLineListStyleBullet, 0, false, 1), hebrew, true },
            { "numbered_right_to_left", list(QMTextLineListStyleNumbered, 3, false, 1), hebrew, true },
        };
        for (const auto& c : cases) {
            MarkerSetup setup(listLine(c.text + QLatin1Char('\n'), c.style, c.rightToLeft));
            // The background pass draws no text, so all ink found here belongs to the marker.
            const std::optional<QRect> marker = ink(draw(setup, Pass::background));
            const std::optional<QRect> text = ink(draw(setup, Pass::glyphs));
            // Stops here when nothing was drawn, because the optionals are dereferenced below.
            ASSERT_TRUE(marker) << c.name;
            ASSERT_TRUE(text) << c.name;
            if (c.rightToLeft) {
                // The line starts at the right, so its marker stands to the right of the text.
                EXPECT_GT(marker->left(), text->right()) << c.name;
                EXPECT_LE(marker->right(), int(containerWidth)) << c.name;
            } else {
                EXPECT_LT(marker->right(), text->left()) << c.name;
                EXPECT_GE(marker->left(), 0) << c.name;
            }
            // On the line: the marker's ink lies within the first line fragment.
            const QRectF line = setup.layoutManager.lineFragmentRectForGlyphAtIndex(0);
            // The fragment's edges are fractions while ink is in whole pixels, so the top is
            // rounded down here and the bottom up below.
            EXPECT_GE(marker->top(), int(line.top())) << c.name;
            EXPECT_LE(marker->bottom(), int(std::ceil(line.bottom()))) << c.name;
        }
    });
}

// Checklist lines, ticked or not, lines with a style but no list, and lines without any style must
// all leave the background pass blank. The text has the same indent as in the other tests, so a
// marker would have room to show.
TEST(QMRichLayoutManagerListMarkers, checked_and_plain_lines_get_no_marker)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMTextLineStyle> styles[] = {
            list(QMTextLineListStyleChecked, 0, true, 1),
            list(QMTextLineListStyleChecked, 0, false, 1),
            list(QMTextLineListStyleNone, 0, false, 0),
            nullptr,
        };
        for (const auto& style : styles) {
            MarkerSetup setup(listLine(QStringLiteral("Line\n"), style, false));
            // The message names the list style that failed, with -1 for the line that has no
            // style.
            EXPECT_FALSE(ink(draw(setup, Pass::background))) << (style ? qint64(style->listStyle()) : qint64(-1));
        }
    });
}

// Looks at the colour itself, where the other tests look at the place. Dark-mode colours are
// switched off before drawing, as the pixels are compared exactly.
TEST(QMRichLayoutManagerListMarkers, a_blue_bullet_is_drawn_in_its_colour)
{
    EXPECT_WITH_FONTS({
        QMTextStylist::setUsesDarkModeColors(false);
        MarkerSetup setup(listLine(QStringLiteral("Item\n"), list(QMTextLineListStyleBullet, 0, false, 1), false));
        const QImage image = draw(setup, Pass::background);
        // The marker's inside is its own colour, unblended; its edges
        // blend it with the white page, so no pixel is darker than it.
        const QRgb blue = qmi_quillmarkBlueColor().rgb();
        int unblended = 0;
        int darker = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Forces the alpha to opaque, so the comparison with the opaque palette value
                // depends on the colour alone.
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                unblended += pixel == blue;
                // Blending with white can only make a pixel lighter, so a darker one would mean
                // that another colour was used.
                darker += qGray(pixel) < qGray(blue);
            }
        EXPECT_GT(unblended, 0);
        EXPECT_EQ(darker, 0);
    });
}

// The origin is added to the marker's position unchanged. Whole-number offsets of 40 and 60 keep
// the edge blending identical, so the ink rectangles can be compared exactly.
TEST(QMRichLayoutManagerListMarkers, markers_move_with_the_origin)
{
    EXPECT_WITH_FONTS({
        MarkerSetup setup(listLine(QStringLiteral("Item\n"), list(QMTextLineListStyleNumbered, 7, false, 1), false));
        const std::optional<QRect> atZero = ink(draw(setup, Pass::background));
        const std::optional<QRect> moved = ink(draw(setup, Pass::background, QPointF(40, 60)));
        ASSERT_TRUE(atZero);
        ASSERT_TRUE(moved);
        EXPECT_EQ(*moved, atZero->translated(40, 60));
    });
}

// Markers of one list are aligned on their right edge, so 12 reaches further left than 1 or 7 and
// the text side stays even.
TEST(QMRichLayoutManagerListMarkers, numbers_of_one_list_end_at_the_same_x)
{
    EXPECT_WITH_FONTS({
        // One list: the same scalable offset, wide enough for two digits.
        std::optional<int> rightEdge;
        for (const qint64 number : { 1, 12, 7 }) {
            // Copied because the scalable offset is set on a mutable style.
            const auto style = list(QMTextLineListStyleNumbered, number, false, 1)->mutableCopy();
            // The same 30 for all three numbers, in place of an offset that fits the single
            // number.
            style->setScalableOffset(30);
            MarkerSetup setup(listLine(QStringLiteral("Item\n"), style, false));
            const std::optional<QRect> marker = ink(draw(setup, Pass::background));
            ASSERT_TRUE(marker) << number;
            if (!rightEdge) {
                // The first number sets the edge the other two are measured against.
                rightEdge = marker->right();
            } else {
                // One pixel of tolerance, since digits differ in shape and do not fill their
                // advance width equally.
                EXPECT_NEAR(marker->right(), *rightEdge, 1) << number;
            }
        }
    });
}
