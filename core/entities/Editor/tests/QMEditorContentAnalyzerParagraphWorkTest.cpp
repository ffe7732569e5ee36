// How much of a text the analyzer's paragraph queries read, counted in line
// and paragraph boundaries looked up: the paragraph around a position reads
// that paragraph and its neighbours only, and a walk over all paragraphs
// reads each paragraph a bounded number of times.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <vector>

using platform::AttributedString;
using platform::TextRange;

namespace {

// `count` paragraphs of two lines each, separated by a blank line or, after
// every fifth, by a placeholder.
AttributedString paragraphWorkText(int count)
{
    editortest::TextBuilder builder;
    for (int n = 0; n < count; ++n) {
        builder.text(QStringLiteral("first line %1\nsecond line\n").arg(n));
        if (n % 5 == 4)
            builder.placeholder(editortest::makeContent(QStringLiteral("p%1").arg(n)));
        else
            builder.text("\n");
    }
    return builder.build();
}

// How many of `paragraphs` are the text paragraphs of paragraphWorkText.
qsizetype paragraphWorkTextParagraphs(const AttributedString& text, const std::vector<TextRange>& paragraphs)
{
    qsizetype found = 0;
    for (const TextRange& paragraph : paragraphs) {
        const QString shown = text.string().mid(paragraph.location, paragraph.length);
        if (shown.startsWith(QStringLiteral("first line")) && shown.endsWith(QStringLiteral("second line\n")))
            ++found;
    }
    return found;
}

struct ParagraphWorkWalk {
    std::vector<TextRange> paragraphs;
    qsizetype boundaries = 0;
};

ParagraphWorkWalk paragraphWorkWalk(const AttributedString& text)
{
    const QMEditorContentAnalyzer analyzer(text);
    ParagraphWorkWalk result;
    QMEditorContentSupport::BoundaryCount count;
    analyzer.enumerateEditorParagraphsWithBlock([&](TextRange paragraph) { result.paragraphs.push_back(paragraph); });
    result.boundaries = count.found();
    return result;
}

} // namespace

TEST(QMEditorContentAnalyzerParagraphWork, the_paragraph_at_a_position_reads_only_its_neighbourhood)
{
    qsizetype reads[2] = {};
    TextRange found[2];
    const int sizes[2] = { 40, 160 };
    for (int i = 0; i < 2; ++i) {
        const AttributedString text = paragraphWorkText(sizes[i]);
        const QMEditorContentAnalyzer analyzer(text);
        // Inside the second line of the 13th paragraph, far from both ends.
        const qsizetype position = text.string().indexOf(QStringLiteral("first line 12\n")) + 16;
        QMEditorContentSupport::BoundaryCount count;
        found[i] = analyzer.paragraphRangeForInsertionPosition(position);
        reads[i] = count.found();
    }
    const QString paragraph = QStringLiteral("first line 12\nsecond line\n");
    EXPECT_EQ(found[0].length, paragraph.size());
    EXPECT_EQ(found[0].location, paragraphWorkText(40).string().indexOf(paragraph));
    EXPECT_EQ(found[0], found[1]);
    // The same few lines whatever follows or precedes them.
    EXPECT_EQ(reads[0], reads[1]);
    EXPECT_LE(reads[1], 8);
}

TEST(QMEditorContentAnalyzerParagraphWork, walking_all_paragraphs_reads_each_a_bounded_number_of_times)
{
    const AttributedString smallText = paragraphWorkText(40);
    const AttributedString largeText = paragraphWorkText(160);
    const ParagraphWorkWalk small = paragraphWorkWalk(smallText);
    const ParagraphWorkWalk large = paragraphWorkWalk(largeText);
    // Every text paragraph once, whole, in order.
    EXPECT_EQ(paragraphWorkTextParagraphs(smallText, small.paragraphs), 40);
    EXPECT_EQ(paragraphWorkTextParagraphs(largeText, large.paragraphs), 160);
    for (size_t i = 1; i < large.paragraphs.size(); ++i)
        EXPECT_GT(large.paragraphs[i].location, large.paragraphs[i - 1].location) << i;
    // Four times the text, four times the reading (and a constant).
    EXPECT_LE(large.boundaries, 4 * small.boundaries + 8);
    EXPECT_LE(large.boundaries, qsizetype(large.paragraphs.size()) * 12);
}
