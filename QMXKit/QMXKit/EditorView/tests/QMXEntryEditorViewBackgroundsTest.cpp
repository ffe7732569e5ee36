// What the editor draws around its text: the boxes behind inline code, code
// blocks and level-6 headers and the bar before quoted lines, each in its
// palette colour of the light or the dark theme, and nothing of them beside
// plain text.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

using editortest::EditorWindow;
using platform::TextRange;

namespace {

// The editor painted with the light or the dark desktop palette.
class EditorBackgrounds : public ::testing::TestWithParam<bool> {
protected:
    const platform::uitest::DesktopLookScope look { GetParam() ? platform::uitest::otherLooks[0]
                                                               : platform::uitest::lightLook };
    ~EditorBackgrounds() override
    {
        // The text colours are chosen for the whole process.
        QMTextStylist::setUsesDarkModeColors(false);
    }

    bool dark() const { return GetParam(); }
    // A palette colour as the editor of this theme shows it.
    QColor palette(const char* name) const
    {
        const QString key = QString::fromLatin1(name);
        return *(dark() ? qm_colorNamed(key, QMColorAppearance::dark) : qm_colorNamed(key));
    }

    // An editor showing `markdown`, painted.
    std::unique_ptr<EditorWindow> show(const QString& markdown)
    {
        auto w = std::make_unique<EditorWindow>(QSize(600, 400));
        w->editor->setString(markdown);
        w->editor->forceLayout();
        EditorWindow::settle();
        w->textView().viewport()->repaint();
        return w;
    }

    // The share of `rect` painted in `color`, told apart from the ground
    // even where the palette puts them close.
    static double shareOfColor(EditorWindow& w, QRectF rect, const QColor& color)
    {
        return editortest::shareOfColor(w.textView(), rect, color, 2);
    }

    // Whether some whole pixel row of `band` is painted in `color`: an edge
    // drawn across it.
    static bool hasRowOf(EditorWindow& w, QRectF band, const QColor& color)
    {
        for (int y = int(std::floor(band.top())); y < int(std::ceil(band.bottom())); ++y) {
            if (shareOfColor(w, QRectF(band.left(), y, band.width(), 1), color) > 0.99)
                return true;
        }
        return false;
    }

    // Where `word` (its first occurrence) is painted in the text view.
    static QRectF wordBox(EditorWindow& w, const QString& word)
    {
        const qsizetype at = w.text().indexOf(word);
        EXPECT_GE(at, 0) << qPrintable(word) << " in " << qPrintable(w.text());
        return w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(TextRange(at, word.size())));
    }
};

} // namespace

TEST_P(EditorBackgrounds, inline_code_sits_in_a_code_box_that_reaches_past_its_glyphs)
{
    const auto w = show(QStringLiteral("Title\n\nplain `code` plain"));
    const QRectF code = wordBox(*w, QStringLiteral("code"));
    const QRectF plain = wordBox(*w, QStringLiteral("plain"));
    ASSERT_FALSE(code.isEmpty());
    const QColor fill = palette("codeBackground");
    const double middle = code.center().y();
    EXPECT_GT(shareOfColor(*w, code, fill), 0.4) << "behind the glyphs";
    // The box begins 5 points left of the glyphs and ends 2 right of them.
    EXPECT_GT(shareOfColor(*w, QRectF(code.left() - 3, middle - 2, 2, 4), fill), 0.9) << "left of the glyphs";
    EXPECT_LT(shareOfColor(*w, QRectF(code.left() - 9, middle - 2, 2, 4), fill), 0.05) << "past the box's left end";
    EXPECT_LT(shareOfColor(*w, QRectF(code.right() + 4, middle - 2, 2, 4), fill), 0.05) << "past the box's right end";
    // Its outline runs along the top and the bottom of the line.
    const QColor border = palette("codeBorder");
    EXPECT_TRUE(hasRowOf(*w, QRectF(code.center().x() - 2, code.top(), 4, code.height() / 2), border)) << "top edge";
    EXPECT_TRUE(hasRowOf(*w, QRectF(code.center().x() - 2, middle, 4, code.height() / 2), border)) << "bottom edge";
    EXPECT_LT(shareOfColor(*w, plain, fill), 0.05) << "plain text has no box";
}

TEST_P(EditorBackgrounds, highlighted_text_lies_on_the_highlight_colour_of_the_theme)
{
    const auto w = show(QStringLiteral("Title\n\nplain ==marked== plain\n\nafter"));
    const QColor fill = palette("highlightedTextColor");
    EXPECT_GT(shareOfColor(*w, wordBox(*w, QStringLiteral("marked")), fill), 0.4);
    EXPECT_LT(shareOfColor(*w, wordBox(*w, QStringLiteral("plain")), fill), 0.05);
}

TEST_P(EditorBackgrounds, the_lines_of_a_code_block_share_one_box_across_the_column)
{
    const auto w = show(QStringLiteral("Title\n\n```\nlet a = 1\nlet b = 2\nlet c = 3\n```\n\nplain after"));
    const QColor fill = palette("codeBackground");
    const QColor border = palette("codeBorder");
    const QRectF first = wordBox(*w, QStringLiteral("let a = 1"));
    const QRectF second = wordBox(*w, QStringLiteral("let b = 2"));
    const QRectF last = wordBox(*w, QStringLiteral("let c = 3"));
    const QRectF plain = wordBox(*w, QStringLiteral("plain after"));
    ASSERT_LT(first.bottom(), last.top()) << "three lines";
    for (const QRectF& line : { first, second, last }) {
        // Right of each line's text, inside the column.
        const QRectF beside(line.right() + 10, line.center().y() - 2, 20, 4);
        EXPECT_GT(shareOfColor(*w, beside, fill), 0.9) << line.y();
    }
    // Between two lines of the block the box goes on without an edge.
    const double between = (first.bottom() + second.top()) / 2;
    EXPECT_GT(shareOfColor(*w, QRectF(first.right() + 10, between - 1, 20, 2), fill), 0.9);
    // Its top edge lies above the first line, its bottom edge below the
    // last, and no edge between.
    const auto band = [&](double top, double bottom) { return QRectF(first.right() + 10, top, 20, bottom - top); };
    EXPECT_TRUE(hasRowOf(*w, band(first.top() - 14, first.center().y()), border)) << "the block's top edge";
    EXPECT_TRUE(hasRowOf(*w, band(last.center().y(), last.bottom() + 14), border)) << "the block's bottom edge";
    EXPECT_FALSE(hasRowOf(*w, band(first.center().y(), last.center().y()), border)) << "one box, not three";
    EXPECT_LT(shareOfColor(*w, QRectF(plain.right() + 10, plain.center().y() - 2, 20, 4), fill), 0.05)
        << "the paragraph after the block has no box";
}

TEST_P(EditorBackgrounds, a_selection_shows_over_a_code_block)
{
    const auto w = show(QStringLiteral("Title\n\n```\nlet a = 1\nlet b = 2\n```\n\nplain after"));
    const QColor fill = palette("codeBackground");
    w->editor->setSelectedRange(TextRange(w->text().indexOf(QStringLiteral("let b")), 5));
    w->textView().viewport()->repaint();
    // The middle half of a word's line, which the selection covers whole.
    const auto middle = [&](const QString& word) {
        const QRectF box = wordBox(*w, word);
        return box.adjusted(0, box.height() / 4, 0, -box.height() / 4);
    };
    EXPECT_LT(shareOfColor(*w, middle(QStringLiteral("let b")), fill), 0.05) << "the selection tints the box";
    EXPECT_GT(shareOfColor(*w, middle(QStringLiteral("let a")), fill), 0.4) << "beside it the box shows";
}

TEST_P(EditorBackgrounds, a_quoted_line_has_a_bar_before_it_and_a_plain_line_none)
{
    const auto w = show(QStringLiteral("Title\n\n> quoted words\n\nplain words"));
    const QColor bar = palette("quoteBlock");
    const QRectF quoted = wordBox(*w, QStringLiteral("quoted"));
    const QRectF plain = wordBox(*w, QStringLiteral("plain"));
    const QMTextStylistMetrics metrics = w->editor->layoutManager().metrics();
    ASSERT_GT(metrics.quoteBlockWidth, 1);
    // A strip left of the text, through the line's middle.
    const auto strip = [&](const QRectF& line) { return QRectF(line.left() - 30, line.center().y() - 2, 29, 4); };
    const double expected = metrics.quoteBlockWidth / 29;
    EXPECT_GT(shareOfColor(*w, strip(quoted), bar), expected * 0.8);
    EXPECT_LT(shareOfColor(*w, strip(quoted), bar), expected * 1.6) << "one bar, not a box";
    EXPECT_LT(shareOfColor(*w, strip(plain), bar), 0.01);
}

TEST_P(EditorBackgrounds, a_level_six_header_has_a_box_around_its_line_and_a_level_five_none)
{
    const auto w = show(QStringLiteral("Title\n\n###### Small header\n\n##### Larger header\n\nplain"));
    const QColor fill = palette("header6BackgroundMac");
    const QRectF six = wordBox(*w, QStringLiteral("Small header"));
    const QRectF five = wordBox(*w, QStringLiteral("Larger header"));
    ASSERT_FALSE(six.isEmpty());
    const auto beside = [](const QRectF& line) { return QRectF(line.right() + 2, line.center().y() - 2, 6, 4); };
    EXPECT_GT(shareOfColor(*w, six, fill), 0.4) << "behind the header's glyphs";
    EXPECT_GT(shareOfColor(*w, beside(six), fill), 0.9) << "past the end of its text";
    EXPECT_LT(shareOfColor(*w, five, fill), 0.05);
    EXPECT_LT(shareOfColor(*w, beside(five), fill), 0.05);
}

INSTANTIATE_TEST_SUITE_P(QMXEntryEditorView, EditorBackgrounds, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });
