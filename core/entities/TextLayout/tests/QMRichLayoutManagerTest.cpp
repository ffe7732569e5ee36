// The rich layout manager: control types, form feeds, last-line heights, base indents and right-to-
// left paragraphs.
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include "platform/text/TextContainer.h"
#include "platform/text/tests/FontProcess.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using platform::AttributedString;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// Counts what the rich layout manager asks of its base.
class CountingRichLayoutManager : public QMRichLayoutManager {
public:
    // The tests mostly read these counters as a difference around one step, so whatever attaching
    // the manager or loading the text adds to them does not matter.
    int processed = 0;
    int layoutInvalidations = 0;
    int syncs = 0;

    // The overrides in this class count first and then forward unchanged, so the rich layout
    // manager behaves as usual while it is observed.
    void processEditing(
        platform::TextStorage& storage, unsigned mask, TextRange range, qsizetype delta, TextRange invalidated) override
    {
        ++processed;
        QMRichLayoutManager::processEditing(storage, mask, range, delta, invalidated);
    }
    // Being an override, this also counts the calls the base classes make to it through virtual
    // dispatch, not just direct calls from a test.
    void invalidateLayoutForCharacterRange(TextRange range, TextRange* actual) override
    {
        ++layoutInvalidations;
        QMRichLayoutManager::invalidateLayoutForCharacterRange(range, actual);
    }
    void syncTextControls() override
    {
        ++syncs;
        QMRichLayoutManager::syncTextControls();
    }
    using QMRichLayoutManager::actionForControlCharacterAtIndex;
};

// A rich storage holding `text` as it is (not restyled), with a layout
// manager and a container `width` wide without line padding.
struct RichLayoutSetup {
    QMRichTextStorage storage;
    CountingRichLayoutManager layoutManager;
    std::shared_ptr<QMRichTextContainer> container;

    // The order matters. Defaults are set while the storage is still empty, so the text loaded
    // afterwards keeps its own attributes; setting a default paragraph style on a filled storage
    // restyles the text, as the writing direction test below relies on. The layout manager joins
    // last, when the text and the container are both in place.
    explicit RichLayoutSetup(const AttributedString& text, double width = 400,
        std::optional<QFont> defaultFont = std::nullopt, double defaultLineSpacing = 0)
    {
        if (defaultFont)
            storage.setDefaultFont(*defaultFont);
        // Zero means that the storage's own default paragraph style stays in force, rather than
        // being replaced by one with zero spacing.
        if (defaultLineSpacing != 0) {
            platform::ParagraphStyle style;
            style.lineSpacing = defaultLineSpacing;
            storage.setDefaultParagraphStyle(style);
        }
        storage.loadPrevalidatedStorageString(text);
        // The height is practically unlimited, so the number of lines never decides whether text
        // still fits in the container.
        container = std::make_shared<QMRichTextContainer>(QSizeF(width, platform::TextContainer::LargestSize));
        // Without padding, text on the left edge starts at about x = 0, which the base indent test
        // needs to tell an edge range from one further right.
        container->setLineFragmentPadding(0);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
    }
    // The storage was given a plain pointer to the layout manager. Members are destroyed in
    // reverse order of declaration, so the manager dies before the storage and has to be detached
    // first, or the storage would be left with a dangling pointer.
    ~RichLayoutSetup() { storage.removeLayoutManager(&layoutManager); }
};

// The font travels as an attribute of the text, so it can differ from the default font of the
// storage that later holds it.
AttributedString inFont(const QString& text, const QFont& font)
{
    return AttributedString(text, { { Name::font, QVariant::fromValue(font) } });
}

} // namespace

TEST(QMRichLayoutManager, controlTypesAndContainer)
{
    EXPECT_EQ(QMRichTextControlTypeFromRawValue(0), QMRichTextControlType::checkbox);
    EXPECT_EQ(QMRichTextControlTypeFromRawValue(1), QMRichTextControlType::codeBlock);
    // Raw values on both sides of the valid range 0 to 1 give an empty optional, not a default
    // type.
    EXPECT_EQ(QMRichTextControlTypeFromRawValue(2), std::nullopt);
    EXPECT_EQ(QMRichTextControlTypeFromRawValue(-1), std::nullopt);
    // The base container answers true to the same question, so the rich container's answer is its
    // own and not inherited.
    EXPECT_FALSE(QMRichTextContainer().isSimpleRectangularTextContainer());
    EXPECT_TRUE(platform::TextContainer().isSimpleRectangularTextContainer());
}

TEST(QMRichLayoutManager, formFeedEndsAParagraphOtherControlsKeepTheirAction)
{
    // `proposed` is the action handed in for the character at `index`, and `expected` is what must
    // come back.
    struct Case {
        QString text;
        qsizetype index;
        unsigned proposed;
        unsigned expected;
    };
    // In "ab\fcd" the character at index 2 is the form feed, so the paragraph break bit is added
    // to the proposed line break and the line break bit stays set. A tab or a vertical tab at
    // index 2 gets its proposed action back untouched.
    const Case cases[] = {
        { QStringLiteral("ab\fcd"), 2, platform::ControlCharacterLineBreak,
            platform::ControlCharacterLineBreak | platform::ControlCharacterParagraphBreak },
        { QStringLiteral("ab\tcd"), 2, platform::ControlCharacterHorizontalTab,
            platform::ControlCharacterHorizontalTab },
        { QStringLiteral("ab\vcd"), 2, platform::ControlCharacterZeroAdvancement,
            platform::ControlCharacterZeroAdvancement },
        // A form feed elsewhere does not count for this index.
        { QStringLiteral("\fb\tcd"), 2, platform::ControlCharacterHorizontalTab,
            platform::ControlCharacterHorizontalTab },
    };
    for (const Case& c : cases) {
        RichLayoutSetup setup { AttributedString(c.text) };
        EXPECT_EQ(setup.layoutManager.actionForControlCharacterAtIndex(c.index, c.proposed), c.expected)
            << c.text.toStdString();
    }
    // The layout splits its paragraphs there: "ab\f" and "cd".
    RichLayoutSetup formFeed { AttributedString(QStringLiteral("ab\fcd\tef\vgh")) };
    // The tab and the vertical tab in the same text start no new paragraph, otherwise the count
    // would be higher than 2.
    EXPECT_EQ(formFeed.layoutManager.paragraphCount(), 2);
}

// The text is set in 40 points and the default font in 14, so a height taken from the preceding
// line instead of the default font would show at once. Line spacing comes from the storage's
// default paragraph style and is added exactly once. The empty text is a case of its own: there
// the extra line fragment is the only line.
TEST(QMRichLayoutManager, emptyLastLineHasTheDefaultFontsHeightPlusLineSpacing)
{
    // Measuring needs a font system, which the test process itself lacks (see
    // withoutLayoutNothingIsMeasured), so tests that depend on glyph geometry put their body into
    // this macro.
    EXPECT_WITH_FONTS({
        const QFont defaultFont = texttest::dejaVuSans(14);
        const QFont big = texttest::dejaVuSans(40);
        struct Case {
            AttributedString text;
            double lineSpacing;
        };
        const Case cases[] = {
            { inFont(QStringLiteral("Large title\n"), big), 0 },
            { inFont(QStringLiteral("Large title\n"), big), 6 },
            { AttributedString(), 6 },
        };
        for (const Case& c : cases) {
            RichLayoutSetup setup(c.text, 400, defaultFont, c.lineSpacing);
            // The extra line fragment is a result of layout, so layout is forced before it is
            // read. For the empty text the range is (0, 0), and the fragment must exist all the
            // same.
            setup.layoutManager.ensureLayoutForCharacterRange(TextRange(0, setup.storage.length()));
            // With spacing 6 the expected height is the 14-point line height plus 6; with spacing
            // 0 it is the bare line height.
            const double expected = setup.layoutManager.defaultLineHeightForFont(defaultFont) + c.lineSpacing;
            // This is asserted because a null container means that there is no extra line, and the
            // rectangles below would then say nothing.
            ASSERT_EQ(setup.layoutManager.extraLineFragmentTextContainer(), setup.container.get());
            EXPECT_DOUBLE_EQ(setup.layoutManager.extraLineFragmentRect().height(), expected);
            EXPECT_DOUBLE_EQ(setup.layoutManager.extraLineFragmentUsedRect().height(), expected);
            EXPECT_GT(setup.layoutManager.extraLineFragmentRect().width(), 0);
        }
        // Text that does not end in a line break has no empty last line.
        RichLayoutSetup noExtra(inFont(QStringLiteral("Title"), big), 400, defaultFont, 6);
        noExtra.layoutManager.ensureLayoutForCharacterRange(TextRange(0, 5));
        EXPECT_EQ(noExtra.layoutManager.extraLineFragmentTextContainer(), nullptr);
        EXPECT_TRUE(noExtra.layoutManager.extraLineFragmentRect().isNull());
    });
}

// The second argument of fullBoundingRect selects the alternative height. "first line\n" takes up
// indexes 0 to 10, so the last line starts at 11 and "LARGE" covers 17 to 21 in 30 points. On that
// last line the alternative is taller by the descent of the 30-point font, even for a range lying
// wholly in the 12-point words.
TEST(QMRichLayoutManager, lastLineMeasuresWithTheDescentOfItsLargestFont)
{
    EXPECT_WITH_FONTS({
        const QFont small = texttest::dejaVuSans(12);
        const QFont large = texttest::dejaVuSans(30);
        platform::MutableAttributedString text(inFont(QStringLiteral("first line\nsmall LARGE"), small));
        text.addAttribute(Name::font, QVariant::fromValue(large), TextRange(17, 5));
        RichLayoutSetup setup(text, 400, small);
        QMRichLayoutManager& layoutManager = setup.layoutManager;
        const double descent = QFontMetricsF(platform::LayoutManager::layoutFont(large)).descent();
        ASSERT_GT(descent, 1);
        for (TextRange range : { TextRange(12, 2), TextRange(18, 1) }) {
            // The range (12, 2) is "ma" in the small font and (18, 1) is the "A" in the large one.
            // Both must grow by the same descent, which shows that the line's largest font counts
            // and not the font of the measured range.
            const auto plain = layoutManager.fullBoundingRect(range, false);
            const auto alternative = layoutManager.fullBoundingRect(range, true);
            ASSERT_TRUE(plain && alternative);
            EXPECT_NEAR(alternative->rect.height() - plain->rect.height(), descent, 1e-9) << range.location;
            // The extra height is added at the bottom; the top of the rectangle stays where it
            // was.
            EXPECT_EQ(alternative->rect.y(), plain->rect.y());
        }
        // Another line measures the same either way; the other two flags
        // change nothing.
        const auto first = layoutManager.fullBoundingRect(TextRange(2, 3), true);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->rect, layoutManager.fullBoundingRect(TextRange(2, 3), false)->rect);
        EXPECT_EQ(first->rect, layoutManager.fullBoundingRect(TextRange(2, 3), true, true, true)->rect);
        EXPECT_EQ(first->container, setup.container.get());
        EXPECT_EQ(layoutManager.boundingRectForCharRange(TextRange(18, 1)),
            layoutManager.fullBoundingRect(TextRange(18, 1), true)->rect);
    });
}

// "edge" starts at the left edge and "middle" at index 9. With a base indent of 7 the edge
// rectangle moves right by 7 and narrows by 14, losing the indent on both sides, while its height
// stays. The rectangle of "middle" is the glyph rectangle unchanged. The asserts on 1.001 make
// sure that each range really lies on its side of the edge before the results are compared.
TEST(QMRichLayoutManager, rangesAtTheLeftEdgeAreInsetByTheBaseIndent)
{
    EXPECT_WITH_FONTS({
        const QFont font = texttest::dejaVuSans(16);
        RichLayoutSetup setup(inFont(QStringLiteral("edge and middle"), font), 400, font);
        setup.storage.stylist()->setDefaultIndentForBaseParagraphStyle(7);
        QMRichLayoutManager& layoutManager = setup.layoutManager;
        const QRectF edgeGlyphs = layoutManager.boundingRectForGlyphRange(TextRange(0, 4), *setup.container);
        ASSERT_LE(edgeGlyphs.x(), 1.001);
        const auto edge = layoutManager.fullBoundingRect(TextRange(0, 4), false);
        ASSERT_TRUE(edge);
        EXPECT_TRUE(edge->onEdge);
        EXPECT_DOUBLE_EQ(edge->rect.x(), edgeGlyphs.x() + 7);
        EXPECT_DOUBLE_EQ(edge->rect.width(), edgeGlyphs.width() - 14);
        EXPECT_DOUBLE_EQ(edge->rect.height(), edgeGlyphs.height());

        const QRectF middleGlyphs = layoutManager.boundingRectForGlyphRange(TextRange(9, 6), *setup.container);
        ASSERT_GT(middleGlyphs.x(), 1.001);
        const auto middle = layoutManager.fullBoundingRect(TextRange(9, 6), false);
        ASSERT_TRUE(middle);
        EXPECT_FALSE(middle->onEdge);
        EXPECT_EQ(middle->rect, middleGlyphs);
    });
}

// Here the horizontal extent is not the glyph rectangle's: x is the smallest x of the used line
// parts and the width is the largest used width. Only y and height come from the glyph rectangle.
// As the smallest x is more than 1.001, the range does not count as on the edge and no base indent
// is applied.
TEST(QMRichLayoutManager, rightToLeftParagraphMeasuresByItsUsedLines)
{
    EXPECT_WITH_FONTS({
        const QFont font = texttest::dejaVuSans(16);
        // Two lines of different lengths (a line separator between them),
        // indented differently, so that their used parts start at different x.
        const QString hebrew = editortest::u16(
            u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4 \u05D8\u05E7\u05E1\u05D8\u2028"
            u"\u05E9\u05D5\u05E8\u05D4");
        platform::MutableAttributedString text(inFont(hebrew, font));
        platform::ParagraphStyle rtl;
        rtl.baseWritingDirection = platform::WritingDirection::RightToLeft;
        rtl.firstLineHeadIndent = 30;
        rtl.headIndent = 10;
        text.addAttribute(Name::paragraphStyle, QVariant::fromValue(rtl), TextRange(0, text.length()));
        RichLayoutSetup setup(text, 400, font);
        QMRichLayoutManager& layoutManager = setup.layoutManager;
        const TextRange all(0, text.length());
        double minX = std::numeric_limits<double>::max();
        double maxWidth = 0;
        std::vector<double> rightEdges;
        int lines = 0;
        layoutManager.enumerateLineFragmentsForGlyphRange(
            all, [&](QRectF, QRectF used, platform::TextContainer&, TextRange, bool&) {
                // The expected values are gathered from the line fragments themselves. `minX`
                // starts at the largest double, so the first line always replaces it, and the
                // trailing bool is left alone so that both lines are visited.
                ++lines;
                minX = std::min(minX, used.x());
                maxWidth = std::max(maxWidth, used.width());
                rightEdges.push_back(used.right());
            });
        ASSERT_EQ(lines, 2);
        ASSERT_GT(minX, 1.001);
        const QRectF glyphs = layoutManager.boundingRectForGlyphRange(all, *setup.container);
        const auto measured = layoutManager.fullBoundingRect(all, false);
        ASSERT_TRUE(measured);
        EXPECT_DOUBLE_EQ(measured->rect.x(), minX);
        EXPECT_DOUBLE_EQ(measured->rect.width(), maxWidth);
        EXPECT_DOUBLE_EQ(measured->rect.y(), glyphs.y());
        EXPECT_DOUBLE_EQ(measured->rect.height(), glyphs.height());
        ASSERT_EQ(rightEdges.size(), 2u);
        EXPECT_NEAR(rightEdges[0], rightEdges[1], 0.5) << "right-to-left lines end at the right edge";
        EXPECT_GT(rightEdges[0], 300);
        EXPECT_FALSE(measured->onEdge);
    });
}

// The same text is drawn by two layout managers. The plain one is the control: it must leave dark
// pixels on the examined row, which proves that the row is where an underline falls. Without that
// check, finding no dark pixel with the rich manager could just mean that the wrong row was
// examined.
TEST(QMRichLayoutManager, underlinedTextIsDrawnWithoutUnderline)
{
    EXPECT_WITH_FONTS({
        const QFont font = texttest::dejaVuSans(20);
        platform::MutableAttributedString text(inFont(QStringLiteral("ace ace"), font));
        text.addAttribute(Name::underlineStyle, int(platform::UnderlineStyleSingle), TextRange(0, 7));
        text.addAttribute(Name::foregroundColor, QVariant::fromValue(QColor(Qt::black)), TextRange(0, 7));
        // Dark pixels on the row just below the baseline of "ace ace" (no
        // descenders): only an underline puts any there.
        const auto darkBelowBaseline = [&](platform::LayoutManager& layoutManager) {
            // The glyph location is relative to its line fragment, so the two y values add up to
            // the baseline. Adding 1.5 before truncating picks a row just under it: a line at 0
            // with its baseline at 18.6 gives int(20.1) = 20.
            const QRectF line = layoutManager.lineFragmentRectForGlyphAtIndex(0);
            const int row = int(line.y() + layoutManager.locationForGlyphAtIndex(0).y() + 1.5);
            QImage image(400, 100, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            layoutManager.drawGlyphsForGlyphRange(painter, TextRange(0, 7), QPointF());
            // The painter must be finished before the pixels of the image are read.
            painter.end();
            int dark = 0;
            // Black text on white leaves blended pixels at its borders, so a pixel counts as dark
            // below half of the lightness range instead of only when it is pure black.
            for (int x = 0; x < 200; ++x)
                dark += image.pixelColor(x, row).lightness() < 128 ? 1 : 0;
            return dark;
        };
        QMRichTextStorage plainStorage;
        plainStorage.loadPrevalidatedStorageString(text);
        QMLayoutManager plain;
        plain.addTextContainer(std::make_shared<platform::TextContainer>(QSizeF(400, 100)));
        plainStorage.addLayoutManager(&plain);
        ASSERT_GT(darkBelowBaseline(plain), 20) << "the plain layout manager underlines";

        RichLayoutSetup setup(text, 400, font);
        EXPECT_EQ(darkBelowBaseline(setup.layoutManager), 0);
        plainStorage.removeLayoutManager(&plain);
    });
}

TEST(QMRichLayoutManager, withoutLayoutNothingIsMeasured)
{
    // No font system in this process: no glyph is in a container.
    RichLayoutSetup setup { AttributedString(QStringLiteral("text")) };
    // The two measuring methods report the lack of a result differently: fullBoundingRect with an
    // empty optional, boundingRectForCharRange with a zero rectangle. Callers of the second cannot
    // tell "not laid out" from an empty rectangle.
    EXPECT_FALSE(setup.layoutManager.fullBoundingRect(TextRange(0, 2), true));
    EXPECT_EQ(setup.layoutManager.boundingRectForCharRange(TextRange(0, 2)), QRectF(0, 0, 0, 0));
}

// The margin has one home, the stylist. A value set directly on the stylist is read back through
// the layout manager, and a value set through the layout manager arrives at the stylist.
TEST(QMRichLayoutManager, textMarginIsTheStylistsBaseIndentAndRestylesOnChange)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("one\ntwo")) };
    QMRichLayoutManager& layoutManager = setup.layoutManager;
    setup.storage.stylist()->setDefaultIndentForBaseParagraphStyle(4);
    EXPECT_EQ(layoutManager.textMargin(), 4);

    // Taken after the stylist was given its indent, so that only the setTextMargin calls below are
    // counted.
    const int before = setup.layoutManager.processed;
    layoutManager.setTextMargin(4);
    EXPECT_EQ(setup.layoutManager.processed, before) << "the same value restyles nothing";
    // Going from 4 to 9 reaches the layout manager as one processed edit, not one for each of the
    // two paragraphs.
    layoutManager.setTextMargin(9);
    EXPECT_EQ(setup.storage.stylist()->defaultIndentForBaseParagraphStyle(), 9);
    EXPECT_EQ(layoutManager.textMargin(), 9);
    EXPECT_EQ(setup.layoutManager.processed, before + 1) << "another value restyles the whole text once";
}

TEST(QMRichLayoutManager, mustacheModeInvalidatesTheWholeTextEvenWhenUnchanged)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("one\ntwo")) };
    // The second false certainly repeats the current value and still has to invalidate once, so
    // the setter must not return early on an equal value.
    for (bool value : { false, false, true }) {
        const int before = setup.layoutManager.layoutInvalidations;
        setup.layoutManager.setMustacheModeEnabled(value);
        EXPECT_EQ(setup.layoutManager.mustacheModeEnabled(), value);
        EXPECT_EQ(setup.layoutManager.layoutInvalidations, before + 1);
    }
    // Without storage there is nothing to invalidate.
    CountingRichLayoutManager detached;
    // This manager never joins a storage, so its counter can be compared with 0 directly.
    detached.setMustacheModeEnabled(true);
    EXPECT_EQ(detached.layoutInvalidations, 0);
}

// Controls are synchronised when the outer edit ends, not for each replacement inside it, so they
// are never placed against half-edited text.
TEST(QMRichLayoutManager, everyFinishedEditSynchronisesTheControlsOnce)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("one")) };
    const int before = setup.layoutManager.syncs;
    setup.storage.beginEditing();
    setup.storage.replaceCharacters(TextRange(3, 0), QStringLiteral(" two"));
    EXPECT_EQ(setup.layoutManager.syncs, before) << "not inside the edit";
    setup.storage.endEditing();
    EXPECT_EQ(setup.layoutManager.syncs, before + 1);
}

TEST(QMRichLayoutManager, geometryAndMarginChangesAskForAControlSynchronisation)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("one")) };
    QMRichLayoutManager& layoutManager = setup.layoutManager;
    // A finished edit synchronises the controls and thereby clears the flag. Each step below
    // starts from this cleared state, otherwise a flag left over from the previous step would make
    // its check pass for nothing.
    const auto settle = [&] {
        setup.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
        ASSERT_FALSE(layoutManager.needSyncTextControls()) << "a finished edit synchronises";
    };
    settle();
    // Resizing the container alone, without touching the layout manager, must be enough to raise
    // the flag.
    setup.container->setSize(QSizeF(300, 500));
    EXPECT_TRUE(layoutManager.needSyncTextControls());
    settle();
    QMEdgeInsets margins;
    margins.top = 3;
    layoutManager.setContentMargins(margins);
    EXPECT_TRUE(layoutManager.needSyncTextControls());
    settle();
    layoutManager.setContentMargins(margins);
    EXPECT_TRUE(layoutManager.needSyncTextControls()) << "also when the margins stay";
}

TEST(QMRichLayoutManager, resetLayoutWaitsForTheCurrentEdit)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("one\ntwo")) };
    CountingRichLayoutManager& layoutManager = setup.layoutManager;
    // Layout invalidations of one edit, with or without a reset asked for
    // inside it.
    const auto invalidationsOfAnEdit = [&](bool reset) {
        // The edit itself invalidates layout too, so the lambda returns the number for one
        // complete edit and the callers compare two such numbers.
        const int before = layoutManager.layoutInvalidations;
        setup.storage.beginEditing();
        setup.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
        if (reset) {
            const int inside = layoutManager.layoutInvalidations;
            // Inside an edit the reset is only remembered. Its invalidation shows up after
            // endEditing, as the one extra count expected below.
            layoutManager.resetLayout();
            EXPECT_EQ(layoutManager.layoutInvalidations, inside) << "not while the edit lasts";
        }
        setup.storage.endEditing();
        return layoutManager.layoutInvalidations - before;
    };
    // The edit without a reset gives the baseline. Both edits insert the same "x" at the start, so
    // the reset is the only thing that sets them apart.
    const int plain = invalidationsOfAnEdit(false);
    EXPECT_EQ(invalidationsOfAnEdit(true), plain + 1);

    // Outside an edit it runs at once.
    const int settled = layoutManager.layoutInvalidations;
    layoutManager.resetLayout();
    EXPECT_EQ(layoutManager.layoutInvalidations, settled + 1);
}

// Three lines of two characters each, with the first style used again on the last. The ranges
// include the line break: "a\n" is (0, 2), "b\n" is (2, 2) and "c\n" is (4, 2).
TEST(QMRichLayoutManager, lineStyleLookupByIdentifier)
{
    const auto first = editortest::listStyle(QMTextLineListStyleChecked);
    const auto other = editortest::quoteStyle();
    const AttributedString text = editortest::TextBuilder()
                                      .styled(QStringLiteral("a\n"), first)
                                      .styled(QStringLiteral("b\n"), other)
                                      .styled(QStringLiteral("c\n"), first)
                                      .build();
    RichLayoutSetup setup(text);
    // The lookup gives the range together with the style. The same identifier also matches at
    // index 4, but the search ends at the first run and does not join the two.
    const auto found = setup.layoutManager.getLineStyle(first->identifier());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, TextRange(0, 2)) << "the first of two runs";
    EXPECT_TRUE(found->second->isEqual(*first));
    EXPECT_EQ(setup.layoutManager.getLineStyle(other->identifier())->first, TextRange(2, 2));
    EXPECT_FALSE(setup.layoutManager.getLineStyle(QStringLiteral("nobody")));

    // An empty storage and a manager without storage both give an empty result, so callers need
    // not check for either first.
    RichLayoutSetup empty { AttributedString() };
    EXPECT_FALSE(empty.layoutManager.getLineStyle(first->identifier()));
    QMRichLayoutManager detached;
    EXPECT_FALSE(detached.getLineStyle(first->identifier()));
}

// Marker measures depend on the font, so values kept from the old default font would misplace
// markers. Both caches are filled by hand here, which makes the test independent of any layout.
TEST(QMRichLayoutManager, newDefaultFontDropsTheCachedMarkerMeasures)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("- item")) };
    setup.layoutManager.setCachedDotWidth(4.5);
    setup.layoutManager.setCachedSymbolSize(QStringLiteral("1."), QSizeF(9, 12));
    QFont font;
    font.setPointSizeF(21);
    setup.storage.setDefaultFont(font);
    EXPECT_FALSE(setup.layoutManager.cachedDotWidth());
    EXPECT_TRUE(setup.layoutManager.cachedSymbolSize().empty());
}

TEST(QMRichLayoutManager, metricsFollowTheStylistsBaseFont)
{
    RichLayoutSetup setup { AttributedString(QStringLiteral("x")) };
    QFont font;
    font.setPointSizeF(27);
    setup.storage.stylist()->setBaseFont(font);
    // The metrics are derived from the base font's point size at the time of the call, and without
    // a base font they fall back to those for 18 points.
    EXPECT_EQ(setup.layoutManager.metrics(), QMTextStylist::layoutMetrics(27));
    setup.storage.stylist()->setBaseFont(std::nullopt);
    EXPECT_EQ(setup.layoutManager.metrics(), QMTextStylist::layoutMetrics(18));
}

// Loading leaves the paragraph styles as they are; setting the default paragraph style is what
// restyles the lines and gives each its direction. "1. " followed by Hebrew is right-to-left
// because the number does not decide, and the empty line at 15 takes over the direction of the
// line before it.
TEST(QMRichLayoutManager, stylistSetsEachLinesWritingDirectionThroughTheLayoutManager)
{
    using editortest::u16;
    const QString text = u16(u"\u05E9\u05DC\u05D5\u05DD\nabc\n1. \u05D0\u05D1\n\n");
    platform::ParagraphStyle base;
    base.headIndent = 1;
    // Line starts: 0 (Hebrew), 5 (Latin), 9 (number, then Hebrew), 15 (empty
    // line after a right-to-left one).
    const struct {
        qsizetype index;
        platform::WritingDirection direction;
    } expected[] = {
        { 0, platform::WritingDirection::RightToLeft },
        { 5, platform::WritingDirection::LeftToRight },
        { 9, platform::WritingDirection::RightToLeft },
        { 15, platform::WritingDirection::RightToLeft },
    };
    RichLayoutSetup setup { AttributedString(text) };
    setup.storage.setDefaultParagraphStyle(base);
    for (const auto& e : expected)
        EXPECT_EQ(setup.storage.attribute(Name::paragraphStyle, e.index)
                      .value<platform::ParagraphStyle>()
                      .baseWritingDirection,
            e.direction)
            << e.index;

    // Without a rich layout manager the stylist leaves the direction alone.
    QMRichTextStorage alone;
    // The same two steps as above but with no layout manager attached. The base style's direction,
    // Natural, then reaches the text unchanged.
    alone.loadPrevalidatedStorageString(AttributedString(text));
    alone.setDefaultParagraphStyle(base);
    EXPECT_EQ(alone.attribute(Name::paragraphStyle, 0).value<platform::ParagraphStyle>().baseWritingDirection,
        platform::WritingDirection::Natural);
}

TEST(QMRichLayoutManagerDeathTest, aStorageThatIsNotRichStopsTheProcess)
{
    // In this style the child process runs the test binary anew up to the death test instead of
    // carrying on from a fork, which matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so only that process ends. The text is matched as a
    // pattern against the child's error output, and therefore the message is part of what is
    // tested.
    EXPECT_DEATH(
        {
            QMTextStorage plain;
            QMRichLayoutManager layoutManager;
            plain.addLayoutManager(&layoutManager);
        },
        "Must use QMRichTextStorage or subclass with QMRichLayoutManager.");
}
