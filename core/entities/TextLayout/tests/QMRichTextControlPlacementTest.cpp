// Placing rich text controls: marker origins by indent and list kind, buttons, and checkbox
// padding.
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/text/TextContainer.h"
#include "platform/text/tests/FontProcess.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using platform::TextRange;

namespace {

// A control with no view behind it: it stores the frame it is given and counts the writes. It
// reports no storage and no container, so placement has to work from the layout manager and the
// arguments of the call alone.
class PlacedControl : public QMRichTextControl {
public:
    QRectF currentFrame;
    int frameWrites = 0;
    std::shared_ptr<const QMTextLineStyle> style;
    QSizeF padding;

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF& frame) override
    {
        currentFrame = frame;
        // Counted even if the new frame equals the old one, so a needless write is noticed.
        ++frameWrites;
    }
    bool isCurrentlyAttachedToContainer() const override { return false; }
    void addToContainerView() override { }
    void removeFromSuperview() override { }
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return style; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override { style = std::move(lineStyle); }
    // The type is codeBlock in the checkbox test as well, so there the placement follows the list
    // kind of the line style and not this value.
    QMRichTextControlType type() const override { return QMRichTextControlType::codeBlock; }
    void setType(QMRichTextControlType) override { }
    bool isEnabled() const override { return true; }
    void setEnabled(bool) override { }
    QSizeF requestedPadding() const override { return padding; }
    QMRichTextStorage* textStorage() const override { return nullptr; }
    void setTextStorage(QMRichTextStorage*) override { }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return nullptr; }
    void setTextContainer(std::shared_ptr<platform::TextContainer>) override { }
};

// Starts from a mutable copy of a default style, so the tests set only what placement is meant to
// depend on. Without `button` the style keeps the button style it was created with.
std::shared_ptr<QMTextLineStyle> placedLineStyle(QMTextLineListStyle list, qint64 indent, bool code, bool button)
{
    auto style = QMTextLineStyle::create()->mutableCopy();
    style->setListStyle(list);
    style->setIndentLevel(indent);
    style->setIsCodeBlock(code);
    if (button)
        style->setButtonStyle(std::make_shared<QMTextButtonStyle>(
            false, nullptr, nullptr, QStringLiteral("code"), QMTextButtonStyle::Handler()));
    return style;
}

// An 18-point stylist with base indent 8; a container 600 wide; content
// margins left 5, top 7.
struct PlacementSetup {
    QMRichTextStorage storage;
    QMRichLayoutManager layoutManager;
    std::shared_ptr<platform::TextContainer> container = std::make_shared<platform::TextContainer>(QSizeF(600, 1000));

    PlacementSetup()
    {
        QFont font;
        font.setPointSizeF(18);
        storage.stylist()->setBaseFont(font);
        storage.stylist()->setDefaultIndentForBaseParagraphStyle(8);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        QMEdgeInsets margins;
        margins.left = 5;
        margins.top = 7;
        layoutManager.setContentMargins(margins);
    }
    // Detaches the manager before the members go: the manager is destroyed before the storage,
    // which was given a plain pointer to it.
    ~PlacementSetup() { storage.removeLayoutManager(&layoutManager); }
};

} // namespace

// The last two arguments are the base x and the marker's width. A level-2 bullet is at 5 + 8 + 44
// - 14 = 43. Direction 1 mirrors it from the right edge: 600 + 5 - 10 - 38 = 557, with the width
// taken off because the result is still the marker's left side. Directions 0 and -1 both measure
// from the left.
TEST(QMRichTextControlPlacement, markerOriginFromIndentLevelAndListKind)
{
    PlacementSetup setup;
    struct Case {
        QMTextLineListStyle list;
        qint64 indent;
        int direction;
        double width;
        double expected;
    };
    // I = 8, 22 per level, bullet -14, number -16; base x 5.
    const Case cases[] = {
        { QMTextLineListStyleBullet, 2, 0, 10, 5 + 8 + 44 - 14 },
        { QMTextLineListStyleBullet, 2, 1, 10, 600 + 5 - 10 - (8 + 44 - 14) },
        { QMTextLineListStyleNumbered, 1, -1, 10, 5 + 8 + 22 - 16 },
        // A checkbox line's first level counts as none.
        { QMTextLineListStyleChecked, 1, 0, 22, 5 + 8 },
        { QMTextLineListStyleChecked, 1, 1, 22, 600 + 5 - 22 - 8 },
        { QMTextLineListStyleNone, 3, 0, 10, 5 + 8 + 66 },
    };
    for (const Case& c : cases) {
        const auto style = placedLineStyle(c.list, c.indent, false, false);
        EXPECT_DOUBLE_EQ(
            setup.layoutManager.markerOriginX(*style, c.direction, *setup.container, 5, c.width), c.expected)
            << c.list << " " << c.indent << " " << c.direction;
    }
}

TEST(QMRichTextControlPlacement, buttonsAndOtherControls)
{
    // `initialFrame` matters for its size: a button grows to the minimum but is never shrunk to
    // it, so a 50 × 40 view keeps its size and its x moves left to 543 instead of 553.
    struct Case {
        const char* name;
        bool code;
        bool button;
        int direction;
        QRectF initialFrame;
        QRectF characterRect;
        QRectF expected;
    };
    // Code-block padding 12, button offset 10, minimum 40 × 36.
    const Case cases[] = {
        { "code block", true, true, 0, QRectF(), QRectF(30, 100, 9, 12), QRectF(5 + 600 - 40 - 12, 122, 40, 36) },
        { "code block right to left", true, true, 1, QRectF(), QRectF(30, 100, 9, 12), QRectF(5 + 8, 122, 40, 36) },
        { "larger view keeps its size", true, true, 0, QRectF(0, 0, 50, 40), QRectF(30, 100, 9, 12),
            QRectF(5 + 600 - 50 - 12, 122, 50, 40) },
        { "button off a code block", false, true, 1, QRectF(), QRectF(30, 100, 9, 12),
            QRectF(5 + 600 - 40 - 12, 106, 40, 36) },
        { "button on a sliver of a line", false, true, 0, QRectF(1, 2, 40, 36), QRectF(30, 100, 9, 3),
            QRectF(0, 0, 0, 0) },
        { "other control, rounded halves away from zero", false, false, 0, QRectF(), QRectF(10.5, 20.4, 3.5, 7.5),
            QRectF(11, 20, 4, 8) },
    };
    for (const Case& c : cases) {
        // A new setup and control for each case, so no frame or write count carries over from the
        // case before.
        PlacementSetup setup;
        PlacedControl control;
        control.currentFrame = c.initialFrame;
        control.style = placedLineStyle(QMTextLineListStyleNone, 0, c.code, c.button);
        setup.layoutManager.positionTextControl(control, *setup.container, c.direction, c.characterRect);
        EXPECT_EQ(control.currentFrame, c.expected) << c.name;
        // Placed again where it is: the frame is not written (a hidden
        // button is first grown to its minimum size, then hidden again).
        if (c.expected.isNull())
            continue;
        const int writes = control.frameWrites;
        // The control now starts from its final frame. Writing an equal frame again would be
        // wasted work on each synchronisation, so the count must stay as it was.
        setup.layoutManager.positionTextControl(control, *setup.container, c.direction, c.characterRect);
        EXPECT_EQ(control.frameWrites, writes) << c.name;
    }
}

// Padding widens the frame on both sides: the origin moves by it once and the size grows by it
// twice. With padding 2 × 3 a 22 × 22 checkbox becomes 26 × 28, and its x goes from 13 to 11, or
// from 575 to 573 in the mirrored case.
TEST(QMRichTextControlPlacement, checkboxSitsAtItsMarkerGrownByItsPadding)
{
    EXPECT_WITH_FONTS({
        for (int direction : { 0, 1 }) {
            PlacementSetup setup;
            const QFont defaultFont = texttest::dejaVuSans(15);
            setup.storage.setDefaultFont(defaultFont);
            QFont base;
            base.setPointSizeF(18);
            // The base font is set once more after the default font, so the marker metrics are
            // those for 18 points whatever setDefaultFont does to the stylist.
            setup.storage.stylist()->setBaseFont(base);
            PlacedControl control;
            control.padding = QSizeF(2, 3);
            control.style = placedLineStyle(QMTextLineListStyleChecked, 1, false, false);
            setup.layoutManager.positionTextControl(control, *setup.container, direction, QRectF(40, 100, 9, 18));
            // The ascent belongs to the 15-point default font, not to the 18-point base font that
            // determines the checkbox size.
            const double ascent = QFontMetricsF(platform::LayoutManager::layoutFont(defaultFont)).ascent();
            // Checkbox 22 × 22 at level 1 (counted as 0): left + I, or mirrored.
            const double x = direction == 1 ? 600 + 5 - 22 - 8 : 5 + 8;
            // Top margin, top of the character rectangle and ascent add up to the baseline, and
            // 0.78 of the checkbox height lies above it. With an ascent of 14 that is 121 - 17.16
            // = 103.84; the padding of 3 makes it 100.84, which rounds to 101.
            const double y = 7 + 100 + ascent - 0.78 * 22;
            EXPECT_EQ(control.currentFrame, QRectF(std::round(x - 2), std::round(y - 3), 22 + 4, 22 + 6)) << direction;
        }
    });
}
