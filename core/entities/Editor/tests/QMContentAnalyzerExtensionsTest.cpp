// Analyzer extensions: line starts, literal content checks, guarded ranges, mustache-mode visible
// text, cursor placement and line styles.
#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"

#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

using namespace qm_content_analyzer;
using editortest::TextBuilder;
using platform::AttributedString;
using platform::MutableAttributedString;

namespace {

struct LocationCase {
    qsizetype location;
    bool expected;
};

TEST(QMContentAnalyzerExtensionsTest, isStartOfLineOnlyAtZeroAndAfterLineFeed)
{
    // The line feed is at 2, so 3 starts a line while 2 itself still belongs to the first one. The
    // form feed at 5 and the space at 7 do not start lines. The length is 9, which puts 42 beyond
    // the end.
    const AttributedString text(QStringLiteral("ab\ncd\fe f"));
    const QMEditorContentAnalyzer analyzer(text);
    const LocationCase cases[] = {
        { 0, true },
        { 3, true },
        { 1, false },
        { 2, false },
        { 6, false } /* after form feed */,
        { 8, false } /* after space */,
        { -1, false },
        { 42, false },
    };
    for (const LocationCase& c : cases)
        EXPECT_EQ(isStartOfLine(analyzer, c.location), c.expected) << "location " << c.location;
}

TEST(QMContentAnalyzerExtensionsTest, contentExistsComparesLiterallyInsideTheString)
{
    // The match must begin exactly at the location and agree in case: "world" is at 6, so asking
    // at 7 fails rather than searching on. The last character is at 10 and the length is 11; "ld!"
    // from 9 would need index 11 too.
    const AttributedString text(QStringLiteral("hello world"));
    const QMEditorContentAnalyzer analyzer(text);
    struct Case {
        QString text;
        qsizetype location;
        bool expected;
    };
    const Case cases[] = {
        { QStringLiteral("hello"), 0, true }, { QStringLiteral("world"), 6, true }, { QStringLiteral("d"), 10, true },
        { QStringLiteral("world"), 7, false }, { QStringLiteral("Hello"), 0, false },
        { QStringLiteral("h"), -1, false }, { QStringLiteral("d"), 11, false }, // at the text's length
        { QStringLiteral("ld!"), 9, false }, // would run past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentExists(analyzer, c.text, c.location), c.expected)
            << c.text.toStdString() << " @" << c.location;

    const AttributedString empty;
    EXPECT_FALSE(contentExists(QMEditorContentAnalyzer(empty), QStringLiteral("a"), 0));
}

TEST(QMContentAnalyzerExtensionsTest, rangeOfTextAcceptsOnlyGuardedOccurrences)
{
    // The two lists guard different places. A hit at 0 has nothing before it, so it must be
    // followed by a postfix or the end of the text. A later hit must follow a prefix, and what
    // comes after it does not matter.
    const QStringList prefixes { QStringLiteral("\n") };
    const QStringList postfixes { QStringLiteral(" "), QStringLiteral("\n") };
    struct Case {
        QString text;
        qsizetype start;
        platform::TextRange expected;
    };
    const platform::TextRange none = platform::TextRange::notFound();
    // A rejected hit does not end the search. In "a url\nurl" the hit at 2 follows a space and is
    // skipped, and the one at 6 follows the line feed and is returned. In "url url" from 1 the hit
    // at 4 follows a space, so nothing is found.
    const Case cases[] = {
        { QStringLiteral("url tail"), 0, { 0, 3 } }, // at 0, a space follows
        { QStringLiteral("url\nnext"), 0, { 0, 3 } }, // at 0, a line feed follows
        { QStringLiteral("url"), 0, { 0, 3 } }, // at 0, the text ends
        { QStringLiteral("urlx"), 0, none }, // at 0, another character follows
        { QStringLiteral("xurl\nurlz"), 0, { 5, 3 } }, // skipped after 'x'; after "\n" whatever follows
        { QStringLiteral("xurl url\n"), 0, none }, // after a space is not after a line feed
        { QStringLiteral("urlx url "), 0, none },
        { QStringLiteral("a url\nurl"), 0, { 6, 3 } },
        { QStringLiteral("url url"), 1, none }, // the search starts at 1
        { QStringLiteral("url tail"), 8, none }, // start at the length
        { QString(), 0, none },
    };
    for (const Case& c : cases) {
        const AttributedString text(c.text);
        const QMEditorContentAnalyzer analyzer(text);
        EXPECT_EQ(rangeOfText(analyzer, QStringLiteral("url"), c.start, prefixes, postfixes), c.expected)
            << c.text.toStdString() << " from " << c.start;
    }

    // With both lists empty no guard rejects a hit. The letter is at 1 and 3, and a search from 2
    // passes over the first.
    const AttributedString plain(QStringLiteral("xaxa"));
    EXPECT_EQ(rangeOfText(QMEditorContentAnalyzer(plain), QStringLiteral("a"), 2, {}, {}), platform::TextRange(3, 1));
}

TEST(QMContentAnalyzerExtensionsTest, visibleTextInMustacheModeWidensTheCaretToSurroundingWhitespace)
{
    struct Case {
        QString text;
        platform::TextRange selection;
        platform::TextRange expected;
    };
    // The spaces are at 3 and 7 and the length is 13. A caret at 5 widens to the nearest white
    // space on each side, 3 to 7 inclusive, hence length 5. Where one side has none, the range
    // runs to the edge of the text: a caret at 10 gives 7 to 12, length 6.
    const QString words = QStringLiteral("abc def ghijk");
    const Case cases[] = {
        { words, { 5, 0 }, { 3, 5 } }, // inside the second word: both spaces included
        { words, { 0, 0 }, { 0, 4 } }, // at the start: to the first space
        { words, { 10, 0 }, { 7, 6 } }, // inside the last word: to the end
        { words, { 13, 0 }, { 7, 6 } }, // at the end
        { words, { 2, 3 }, { 2, 3 } }, // a selection stays
        { QStringLiteral("word"), { 2, 0 }, { 0, 4 } },
        { QStringLiteral("a\nbc d"), { 3, 0 }, { 1, 4 } }, // line feeds count as whitespace
        { QString(), { 0, 0 }, { 0, 0 } },
    };
    // Only an empty selection is widened. The selection { 2, 3 } crosses a space and still comes
    // back unchanged.
    for (const Case& c : cases) {
        const AttributedString text(c.text);
        EXPECT_EQ(rangeOfVisibleTextInMustacheMode(QMEditorContentAnalyzer(text), c.selection), c.expected)
            << c.text.toStdString() << " caret " << c.selection.location;
    }
}

TEST(QMContentAnalyzerExtensionsTest, cursorPlacementIsTheFirstMarkedRun)
{
    // The marked runs start at 2 and 6. The answer is a caret at the start of the first, so its
    // length is 0 and not the 2 characters of the run.
    MutableAttributedString text(QStringLiteral("ab"));
    text.append(AttributedString(QStringLiteral("cd"), { { QMTextAttributes::cursorPlacement(), true } }));
    text.append(AttributedString(QStringLiteral("ef")));
    text.append(AttributedString(QStringLiteral("gh"), { { QMTextAttributes::cursorPlacement(), true } }));
    EXPECT_EQ(cursorPlacementForNewEntry(QMEditorContentAnalyzer(text)), platform::TextRange(2, 0));

    const AttributedString unmarked(QStringLiteral("abcd"));
    // Text without a mark gives not found, which a caller can tell apart from a caret at 0.
    EXPECT_TRUE(cursorPlacementForNewEntry(QMEditorContentAnalyzer(unmarked)).isNotFound());
}

TEST(QMContentAnalyzerExtensionsTest, getLineStyleFindsTheFirstRunWithTheIdentifier)
{
    const auto first = editortest::headerStyle(1);
    const auto wanted = editortest::quoteStyle();
    // The wanted style is used twice, with unstyled text between, so that the two uses form
    // separate runs at 4 and 12 and the test can tell the first from the last.
    const AttributedString text = TextBuilder()
                                      .styled(QStringLiteral("one\n"), first)
                                      .styled(QStringLiteral("two\n"), wanted)
                                      .text(QStringLiteral("mid\n"))
                                      .styled(QStringLiteral("three"), wanted)
                                      .build();
    const QMEditorContentAnalyzer analyzer(text);

    const auto match = getLineStyle(analyzer, wanted->identifier());
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(match.has_value());
    // "one\n" fills 0 to 3, so the run starts at 4. Its length of 4 includes the line feed that
    // ends "two".
    EXPECT_EQ(match->range, platform::TextRange(4, 4));
    EXPECT_EQ(match->lineStyle, wanted);
    EXPECT_FALSE(getLineStyle(analyzer, QStringLiteral("no-such-identifier")).has_value());

    const AttributedString empty;
    EXPECT_FALSE(getLineStyle(QMEditorContentAnalyzer(empty), wanted->identifier()).has_value());
}

TEST(QMContentAnalyzerExtensionsTest, groupableContentsKeepOnlyImagesAndVideosInOrder)
{
    const auto image = editortest::makeContent(QStringLiteral("a.jpg"), QMEmbeddedURLTypeImage);
    const auto audio = editortest::makeContent(QStringLiteral("b.m4a"), QMEmbeddedURLTypeAudio);
    const auto video = editortest::makeContent(QStringLiteral("c.mov"), QMEmbeddedURLTypeVideo);
    const AttributedString text = TextBuilder()
                                      .text(QStringLiteral("Start"))
                                      .placeholder(image)
                                      .placeholder(audio)
                                      .placeholder(video)
                                      .text(QStringLiteral("End"))
                                      .build();
    const QMEditorContentAnalyzer analyzer(text);

    // The audio content sits between the two expected ones, so this checks both that it is left
    // out and that the others keep their order in the text.
    const auto all = groupableEmbeddedContents(analyzer, platform::TextRange(0, text.length()));
    // The size is asserted first because at() requires a valid index.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0), image);
    EXPECT_EQ(all.at(1), video);
    // Only the first placeholder lies in the first eight characters.
    const auto firstOnly = groupableEmbeddedContents(analyzer, platform::TextRange(0, 8));
    // "Start" takes 0 to 4, a line feed 5, the image placeholder 6 and another line feed 7. The
    // range of eight characters therefore ends before the audio and the video.
    ASSERT_EQ(firstOnly.size(), 1);
    EXPECT_EQ(firstOnly.at(0), image);
}

TEST(QMContentAnalyzerExtensionsTest, embeddedContentDirectlyBeforeAContentBreakEndsThere)
{
    const auto content = editortest::makeContent(QStringLiteral("a.jpg"));
    // "Para" "\n" U+FFFC "\n" "Text": breaks at 0, 4, 7 and 11.
    const AttributedString text
        = TextBuilder().text(QStringLiteral("Para")).placeholder(content).text(QStringLiteral("Text")).build();
    const QMEditorContentAnalyzer analyzer(text);
    // The table below names breaks by index, so its meaning rests on these locations. If the
    // analyzer split the text differently, the expectations would refer to other places.
    ASSERT_EQ(analyzer.rangeOfContentBreakAtIndex(1).location, 4);
    ASSERT_EQ(analyzer.rangeOfContentBreakAtIndex(2).location, 7);
    ASSERT_EQ(analyzer.rangeOfContentBreakAtIndex(3).location, 11);

    struct Case {
        qsizetype index;
        bool expectsContent;
    };
    // Only break 2, at 7, has the placeholder directly before it. Break 0 has nothing before it,
    // break 1 at 4 follows "Para" and break 3 at 11 follows "Text". Indexes -1 and 9 name no break
    // and must give null too.
    const Case cases[] = { { -1, false }, { 0, false }, { 1, false }, { 2, true }, { 3, false }, { 9, false } };
    for (const Case& c : cases) {
        const auto found = embeddedContentDirectlyBeforeContentBreak(analyzer, c.index);
        if (c.expectsContent)
            EXPECT_EQ(found, content) << "break " << c.index;
        else
            EXPECT_EQ(found, nullptr) << "break " << c.index;
    }
}

TEST(QMContentAnalyzerExtensionsTest, releasedTextGivesTheNothingAnswers)
{
    // Held through a shared pointer so that the test can end the text's life while the analyzer
    // still exists.
    std::shared_ptr<const AttributedString> shared
        = std::make_shared<const AttributedString>(QStringLiteral("url tail"));
    const QMEditorContentAnalyzer analyzer(shared);
    // Shows that the analyzer reads the text while it is alive, so that the empty answers below
    // come from its release.
    ASSERT_EQ(rangeOfText(analyzer, QStringLiteral("url"), 0, {}, {}), platform::TextRange(0, 3));
    // This drops the only owner the test holds. The analyzer must not keep the text alive itself,
    // or the searches for "url" below would still succeed.
    shared.reset();

    // Each function answers in its own form of nothing: a not-found range, false, an empty list or
    // a null content. Callers can thus treat a released text like one without a match.
    EXPECT_TRUE(rangeOfText(analyzer, QStringLiteral("url"), 0, {}, {}).isNotFound());
    EXPECT_FALSE(contentExists(analyzer, QStringLiteral("url"), 0));
    EXPECT_TRUE(cursorPlacementForNewEntry(analyzer).isNotFound());
    EXPECT_TRUE(groupableEmbeddedContents(analyzer, platform::TextRange(0, 8)).isEmpty());
    EXPECT_EQ(embeddedContentDirectlyBeforeContentBreak(analyzer, 1), nullptr);
}

} // namespace
