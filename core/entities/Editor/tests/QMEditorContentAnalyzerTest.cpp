// The content analyzer: placeholder ranges, embedded content lookups, insertion between adjacent
// objects, content breaks and caret rounding.
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;
using namespace editortest;

namespace {

// Collects the break locations in the order visited. It also checks for every caller that a break
// is a zero-length range and that the indexes count up from 0 without gaps. The stop flag is left
// alone, so the walk runs to its end.
std::vector<qsizetype> breaks(const QMEditorContentAnalyzer& analyzer)
{
    std::vector<qsizetype> result;
    analyzer.enumerateContentBreakRanges([&](TextRange range, qsizetype index, bool&) {
        EXPECT_EQ(range.length, 0);
        EXPECT_EQ(index, qsizetype(result.size()));
        result.push_back(range.location);
    });
    return result;
}

// Records each line range the walk reports. The visitor returns true to go on; reverseLineWalk
// below shows that false ends the walk.
std::vector<TextRange> lineWalk(const QMEditorContentAnalyzer& analyzer, TextRange range, bool reverse)
{
    std::vector<TextRange> visited;
    analyzer.enumerateLineTextInRange(range, reverse, [&](TextRange line) {
        visited.push_back(line);
        return true;
    });
    return visited;
}

// 'a\n\uFFFC\nb' with one image.
struct OneObject {
    // Must stay declared before text: members are initialized in declaration order, and the
    // initializer of text uses content.
    std::shared_ptr<QMTextEmbeddedContent> content = makeContent(QStringLiteral("one"));
    MutableAttributedString text = TextBuilder().text("a").placeholder(content).text("b").build();
};

// The placeholder range is the object character plus the line feed on each side that was built
// with it. Three lookups have to agree on it: by object location, by content and by enumeration.
TEST(QMEditorContentAnalyzer, placeholderRangeFollowsWhereTheObjectStands)
{
    const auto content = makeContent(QStringLiteral("x"));
    struct Case {
        MutableAttributedString text;
        qsizetype location;
        TextRange expected;
    };
    const Case cases[] = {
        { TextBuilder().text("a").placeholder(content).text("b").build(), 2, TextRange(1, 3) },
        { TextBuilder().placeholder(content, false).text("b").build(), 0, TextRange(0, 2) },
        { TextBuilder().text("a").placeholder(content, true, false).build(), 2, TextRange(1, 2) },
        { TextBuilder().placeholder(content, false, false).build(), 0, TextRange(0, 1) },
    };
    for (const auto& c : cases) {
        const QMEditorContentAnalyzer analyzer(c.text);
        EXPECT_EQ(analyzer.embeddedContentPlaceholderRangeAtEmbeddedContentLocation(c.location), c.expected)
            << c.text.string().size();
        EXPECT_EQ(analyzer.rangeOfEmbeddedContent(content), c.expected);
        std::vector<TextRange> enumerated;
        analyzer.enumerateEmbeddedRanges([&](TextRange range, qsizetype location, qsizetype index, bool&) {
            EXPECT_EQ(location, c.location);
            EXPECT_EQ(index, 0);
            enumerated.push_back(range);
        });
        // Comparing whole vectors also proves that the object was reported once only.
        EXPECT_EQ(enumerated, std::vector<TextRange> { c.expected });
    }
    const MutableAttributedString empty;
    EXPECT_EQ(QMEditorContentAnalyzer(empty).embeddedContentPlaceholderRangeAtEmbeddedContentLocation(0), NF);
}

TEST(QMEditorContentAnalyzer, everyPlaceholderCharacterFindsTheSameRange)
{
    const OneObject f;
    const QMEditorContentAnalyzer analyzer(f.text);
    const std::vector<TextRange> expected { NF, TextRange(1, 3), TextRange(1, 3), TextRange(1, 3), NF };
    // A moment starts at the first character of its placeholder, here the line feed at 1, and not
    // at the object character at 2.
    const std::vector<bool> momentStart { false, true, false, false, false };
    for (qsizetype i = 0; i < 5; ++i) {
        EXPECT_EQ(analyzer.embeddedContentPlaceholderRangeAtLocation(i), expected[size_t(i)]) << i;
        EXPECT_EQ(analyzer.hasMomentAtCharacterIndex(i), momentStart[size_t(i)]) << i;
    }
    // Starts as false, so the check after the call proves that the lookup set it.
    bool isMoment = false;
    EXPECT_EQ(analyzer.rangeOfLineSeparatorAtLocation(2, &isMoment), TextRange(1, 3));
    EXPECT_TRUE(isMoment);
}

TEST(QMEditorContentAnalyzer, embeddedContentLookups)
{
    const auto first = makeContent(QStringLiteral("first"));
    const auto audio = makeContent(QStringLiteral("audio"), QMEmbeddedURLTypeAudio);
    const auto pdf = makeContent(QStringLiteral("pdf"), QMEmbeddedURLTypePDFAttachment);
    // "\uFFFC\nx\n\uFFFC\n\n\uFFFC\ny": objects at 0, 4 and 7.
    const auto text
        = TextBuilder().placeholder(first, false).text("x").placeholder(audio).placeholder(pdf).text("y").build();
    // The full layout, 10 characters long: object 0, line feed 1, x 2, line feed 3, object 4, line
    // feeds 5 and 6, object 7, line feed 8, y 9.
    const QMEditorContentAnalyzer analyzer(text);

    EXPECT_EQ(analyzer.countOfEmbeddedContents(), 3);
    // Content made without a type counts as an image, and images count as attachments too, which
    // is why the attachment total is 3 rather than 2.
    EXPECT_EQ(analyzer.countOfEmbeddedImages(), 1);
    EXPECT_EQ(analyzer.countOfEmbeddedAudios(), 1);
    EXPECT_EQ(analyzer.countOfEmbeddedPDFAttachments(), 1);
    EXPECT_EQ(analyzer.countOfEmbeddedAttachments(), 3);
    EXPECT_EQ(analyzer.embeddedContentAtLocation(4), audio);
    EXPECT_EQ(analyzer.embeddedContentAtLocation(3), nullptr);
    EXPECT_EQ(analyzer.embeddedContentAtLocation(99), nullptr);
    // The range starts at 1, just past the first object, so the audio at 4 is the first one inside
    // it.
    EXPECT_EQ(analyzer.firstEmbeddedContentInRange(TextRange(1, 9)), audio);
    EXPECT_EQ(analyzer.embeddedContentsInRange(TextRange(0, text.length())),
        (QList<QMEditorContentAnalyzer::EmbeddedContentRef> { first, audio, pdf }));
    EXPECT_EQ(analyzer.indexOfEmbeddedContent(pdf), 2);
    EXPECT_EQ(analyzer.indexOfEmbeddedContent(makeContent(QStringLiteral("absent"))), TextRange::NotFound);
    // Equal moments count as the same content.
    EXPECT_EQ(analyzer.indexOfEmbeddedContent(makeContent(QStringLiteral("audio"), QMEmbeddedURLTypeAudio)), 1);
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentWithIdentifier(pdf->identifier()), TextRange(7, 1));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentWithIdentifier(QStringLiteral("nope")), NF);
    EXPECT_EQ(analyzer.embeddedContentContainingEmbeddedURL(*audio->embeddedURL()), audio);

    EXPECT_EQ(analyzer.rangeOfEmbeddedContentPlaceholderAtIndex(0), TextRange(0, 2));
    // Of the two line feeds between audio and PDF, the one at 5 closes the audio's placeholder and
    // the one at 6 opens the PDF's. The ranges 3 to 5 and 6 to 8 therefore touch without
    // overlapping.
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentPlaceholderAtIndex(1), TextRange(3, 3));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentPlaceholderAtIndex(2), TextRange(6, 3));
    // An index past the last placeholder and a negative one are both answered with no range.
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentPlaceholderAtIndex(3), NF);
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentPlaceholderAtIndex(-1), NF);

    // Moments are counted by where their placeholder starts, not by the object character. The
    // range covering 2 and 3 includes the audio's leading line feed at 3 and counts 1, though the
    // object itself is at 4; the range covering only 2 counts 0.
    EXPECT_EQ(analyzer.numberOfMomentsInRange(TextRange(2, 2)), 1);
    EXPECT_EQ(analyzer.numberOfMomentsInRange(TextRange(2, 1)), 0);
    EXPECT_EQ(analyzer.numberOfMomentsInRange(TextRange(0, text.length())), 3);
    // The index is the number of placeholders that start before the character. They start at 0, 3
    // and 6, so character 2 gives 1, character 5 (inside the audio's placeholder) gives 2 and the
    // text end gives 3.
    EXPECT_EQ(analyzer.momentInsertionIndexForCharacterIndex(0), 0);
    EXPECT_EQ(analyzer.momentInsertionIndexForCharacterIndex(2), 1);
    EXPECT_EQ(analyzer.momentInsertionIndexForCharacterIndex(5), 2);
    EXPECT_EQ(analyzer.momentInsertionIndexForCharacterIndex(text.length()), 3);
    // The leading object and its line feed take up 0 and 1, which leaves x at 2 as the first
    // character past them.
    EXPECT_EQ(analyzer.firstCharacterPastLeadingMoments(), 2);

    EXPECT_EQ(analyzer.rangeOfEmbeddedContentBeforePosition(6, TextRange(0, 10)), TextRange(4, 1));
    // The search is strict: the object at 4 is not before position 4, so the one at 0 is found.
    // The second argument limits the search, which is why the next check misses the object at 0
    // when the range starts at 2.
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentBeforePosition(4, TextRange(0, 10)), TextRange(0, 1));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentBeforePosition(1, TextRange(2, 8)), NF);
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentAfterPosition(5, TextRange(0, 10)), TextRange(7, 1));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentAfterPosition(9, TextRange(0, 5)), NF);
    // The range holds both the audio and the PDF, and the type argument filters out the audio's
    // URLs.
    EXPECT_EQ(analyzer.momentURLsInRange(TextRange(3, 7), QMEmbeddedURLTypePDFAttachment),
        pdf->momentURLsOfType(QMEmbeddedURLTypePDFAttachment));

    // Whole placeholders are skipped, line feeds included. Dropping only the object characters
    // would leave line breaks around x and y.
    const QString withoutObjects = analyzer.textContentSkippingMomentsInRange(TextRange(0, text.length()));
    EXPECT_EQ(withoutObjects, QStringLiteral("xy"));
}

TEST(QMEditorContentAnalyzer, insertionPositionBetweenAdjacentObjectsBelongsToTheFirst)
{
    const auto first = makeContent(QStringLiteral("1"));
    const auto second = makeContent(QStringLiteral("2"));
    // Two object characters side by side (0 and 1) and one after text.
    const auto text = TextBuilder().placeholder(first, false, false).placeholder(second, false, true).text("z").build();
    const QMEditorContentAnalyzer analyzer(text);
    // Position 1 is both the end of the first object and the start of the second, and the first
    // one wins. Position 2, between the second object and its line feed, belongs to neither.
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentForInsertionPosition(1), TextRange(0, 1));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentForInsertionPosition(0), TextRange(0, 1));
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentForInsertionPosition(2), NF);
    EXPECT_EQ(analyzer.rangeOfEmbeddedContentForInsertionPosition(text.length()), NF);

    const auto ending = TextBuilder().text("a").placeholder(first, true, false).build();
    EXPECT_EQ(QMEditorContentAnalyzer(ending).rangeOfEmbeddedContentForInsertionPosition(3), TextRange(2, 1));
}

TEST(QMEditorContentAnalyzer, contentBreaks)
{
    struct Case {
        MutableAttributedString text;
        std::vector<qsizetype> expected;
    };
    const Case cases[] = {
        { MutableAttributedString(), { 0 } },
        { MutableAttributedString(QStringLiteral("a\n\nb")), { 0, 2, 4 } },
        { MutableAttributedString(QStringLiteral("abc\n\ndef")), { 0, 4, 8 } },
        { OneObject().text, { 0, 1, 4, 5 } },
        // Form feeds do not end platform lines; "\r\n\r\n" leaves an empty line.
        { MutableAttributedString(u16(u"a\f\fb\r\n\r\nc")), { 0, 6, 9 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(breaks(QMEditorContentAnalyzer(c.text)), c.expected) << c.text.string().toStdString();

    const MutableAttributedString text(QStringLiteral("a\n\nb"));
    const QMEditorContentAnalyzer analyzer(text);
    EXPECT_EQ(analyzer.rangeOfContentBreakAtIndex(1), TextRange(2, 0));
    // The breaks are 0, 2 and 4, so 2 is the last index; the larger index 7 is clamped to it
    // instead of failing.
    EXPECT_EQ(analyzer.rangeOfContentBreakAtIndex(7), TextRange(4, 0));
    // A range between two breaks belongs to the earlier one: 3 lies between the breaks at 2 and 4
    // and gives index 1. A range exactly on a break gives that break's own index.
    EXPECT_EQ(analyzer.contentBreakIndexForRange(TextRange(3, 0)), 1);
    EXPECT_EQ(analyzer.contentBreakIndexForRange(TextRange(4, 0)), 2);

    std::vector<qsizetype> stopped;
    analyzer.enumerateContentBreakRanges([&](TextRange range, qsizetype, bool& stop) {
        stopped.push_back(range.location);
        // The location is recorded before stop is set, so the break at 2 is still in the list and
        // the one at 4 is never visited.
        stop = range.location == 2;
    });
    EXPECT_EQ(stopped, (std::vector<qsizetype> { 0, 2 }));
}

TEST(QMEditorContentAnalyzer, caretRoundingAndInsertionIntoABreak)
{
    MutableAttributedString text(QStringLiteral("abc\n\ndef"));
    const QMEditorContentAnalyzer analyzer(text);
    // The breaks of "abc\n\ndef" are 0, 4 and 8. The flag chooses the side to round to: from
    // position 1, true goes up to the break at 4 (index 1) and false down to the one at 0 (index
    // 0). A negative position ends at the first break.
    EXPECT_EQ(analyzer.contentBreakIndexForPosition(1, true), 1);
    EXPECT_EQ(analyzer.contentBreakIndexForPosition(1, false), 0);
    EXPECT_EQ(analyzer.contentBreakIndexForPosition(-5, true), 0);
    EXPECT_EQ(analyzer.contentBreakIndexForPosition(7, true), 2); // the last character rounds to the end
    EXPECT_EQ(analyzer.rangeOfContentBreakAfterPosition(6), TextRange(8, 0));
    EXPECT_EQ(analyzer.rangeOfContentBreakBeforePosition(6), TextRange(4, 0));

    // Both line feeds, at 3 and 4, are replaced because the placeholder string brings its own
    // pair. Inserting it without taking them out would leave extra blank lines around the object.
    const TextRange replace = analyzer.replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(1);
    EXPECT_EQ(replace, TextRange(3, 2));
    text.replaceCharacters(replace, QMEditorMomentPlaceholderString);
    EXPECT_EQ(text.string(), u16(u"abc\n\uFFFC\ndef"));

    // A blank line that carries a block style is kept.
    auto styled = TextBuilder().text("abc\n").styled("\n", listStyle(QMTextLineListStyleBullet)).text("def").build();
    // Only the unstyled line feed at 3 is replaced; the styled one at 4 stays in the text and
    // keeps its list style.
    EXPECT_EQ(QMEditorContentAnalyzer(styled).replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(1),
        TextRange(3, 1));
}

TEST(QMEditorContentAnalyzer, removingAPlaceholderKeepsABreakWhereItWas)
{
    OneObject f;
    const QMEditorContentAnalyzer analyzer(f.text);
    const QString replacement = analyzer.replacementStringForRemovingEmbeddedContentAtRange(TextRange(1, 3));
    EXPECT_EQ(replacement, QStringLiteral("\n\n"));
    EXPECT_EQ(analyzer.replacementStringForRemovingMomentAtIndex(0), QStringLiteral("\n\n"));
    // The analyzer's own text is untouched by the trial removal.
    EXPECT_EQ(f.text.string(), u16(u"a\n\uFFFC\nb"));
    // The lookups only return the string; the caller has to apply it to the same range it asked
    // about.
    f.text.replaceCharacters(TextRange(1, 3), replacement);
    EXPECT_EQ(f.text.string(), QStringLiteral("a\n\nb"));

    // Between blank lines nothing needs to be put back.
    const auto content = makeContent(QStringLiteral("x"));
    const auto spaced = TextBuilder().text("a\n").placeholder(content).text("\nb").build();
    EXPECT_EQ(
        QMEditorContentAnalyzer(spaced).replacementStringForRemovingEmbeddedContentAtRange(TextRange(2, 3)), QString());
}

TEST(QMEditorContentAnalyzer, blankLinesAndEmptyLines)
{
    const auto text = TextBuilder().text("abc\n\n").styled("\n", quoteStyle()).text("x\f\n").build();
    // "abc\n\n" + styled "\n" at 5 + "x\f\n" (x at 6, \f at 7, \n at 8)
    const QMEditorContentAnalyzer analyzer(text);
    struct Case {
        qsizetype location;
        bool blank;
        bool blankIgnoringStyles;
    };
    // The line feed at 5 carries a quote style: it is not blank by default, but it is blank when
    // the second argument of lineBlankAtLocation is false and styles are ignored. The plain one at
    // 4 is blank either way.
    const Case cases[] = {
        { 0, false, false }, { 3, false, false }, { 4, true, true }, { 5, false, true },
        { 8, true, true }, // after a form feed
        { 9, false, false }, // the end of a text ending in "\n"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analyzer.lineBlankAtLocation(c.location), c.blank) << c.location;
        EXPECT_EQ(analyzer.lineBlankAtLocation(c.location, false), c.blankIgnoringStyles) << c.location;
    }
    const MutableAttributedString noNewline(QStringLiteral("abc"));
    // The text end is treated differently here than at location 9 above: it counts as blank when
    // no line feed comes before it, and also in an empty text.
    EXPECT_TRUE(QMEditorContentAnalyzer(noNewline).lineBlankAtLocation(3));
    EXPECT_TRUE(QMEditorContentAnalyzer(MutableAttributedString()).lineBlankAtLocation(0));

    const MutableAttributedString lines(u16(u"a\n\n\u2028b\r"));
    const QMEditorContentAnalyzer l(lines);
    const std::vector<bool> empty { false, false, true, true, false, false, true };
    for (qsizetype i = 0; i <= lines.length(); ++i)
        EXPECT_EQ(l.hasEmptyLineAtCharacterIndex(i), empty[size_t(i)]) << i;
    // Valid positions run from 0 to the length inclusive; one step outside on either side answers
    // false instead of reading past the text.
    EXPECT_FALSE(l.hasEmptyLineAtCharacterIndex(-1));
    EXPECT_FALSE(l.hasEmptyLineAtCharacterIndex(lines.length() + 1));

    // A form feed ends a paragraph in the layout, so two of them enclose an
    // empty line; a vertical tab ends nothing, so two of them do not.
    const MutableAttributedString feeds(u16(u"a\f\fb\v\vc"));
    const QMEditorContentAnalyzer f(feeds);
    // Position 2 lies between the form feeds at 1 and 2, position 5 between the vertical tabs at 4
    // and 5. The content breaks in contentBreaks follow another rule, in which two form feeds give
    // no break.
    const std::vector<bool> emptyBesideFeeds { false, false, true, false, false, false, false, false };
    for (qsizetype i = 0; i <= feeds.length(); ++i)
        EXPECT_EQ(f.hasEmptyLineAtCharacterIndex(i), emptyBesideFeeds[size_t(i)]) << i;
}

TEST(QMEditorContentAnalyzer, attributeQueries)
{
    const auto content = makeContent(QStringLiteral("p"), QMEmbeddedURLTypePDFAttachment);
    const auto text = TextBuilder()
                          .text("ab", { { QMTextAttributes::autoLinkURL(), true } })
                          .text("cd", { { QMTextAttributes::linkURL(), QUrl("https://x.org") } })
                          .placeholder(content, true, false, true)
                          .build();
    // The characters are a and b at 0 and 1 (auto link), c and d at 2 and 3 (link), then a
    // protected line feed at 4 and its object at 5. Location 6 is the text end.
    const QMEditorContentAnalyzer analyzer(text);
    // Either link attribute makes a position clickable, the detected one at 0 as well as the
    // explicit one at 3.
    EXPECT_TRUE(analyzer.haveClickableLinkAtPosition(0));
    EXPECT_TRUE(analyzer.haveClickableLinkAtPosition(3));
    EXPECT_FALSE(analyzer.haveClickableLinkAtPosition(4));
    EXPECT_FALSE(analyzer.haveClickableLinkAtPosition(-1));
    // Protection covers the placeholder's line feed as well as its object, so index 4 is already
    // protected. The text end at 6 carries no attributes and answers false.
    EXPECT_TRUE(analyzer.hasProtectedContentAtIndex(4));
    EXPECT_FALSE(analyzer.hasProtectedContentAtIndex(3));
    EXPECT_FALSE(analyzer.hasProtectedContentAtIndex(6));
    EXPECT_NE(analyzer.atomicUnitAtLocation(5), nullptr);
    EXPECT_EQ(analyzer.atomicUnitAtLocation(1), nullptr);
    EXPECT_EQ(analyzer.atomicUnitAtLocation(6), nullptr);
    EXPECT_NE(analyzer.protectedContentAtLocation(5), nullptr);
    EXPECT_TRUE(analyzer.characterExists(u'c', 2));
    EXPECT_FALSE(analyzer.characterExists(u'c', 3));
    EXPECT_FALSE(analyzer.characterExists(u'c', 40));
    // The string is a set of characters to match, not a substring: the character at 3 is d, which
    // is one of "xd". An empty set matches nothing, and a location at the text end has no
    // character to match.
    EXPECT_TRUE(analyzer.characterExistsForString(QStringLiteral("xd"), 3));
    EXPECT_FALSE(analyzer.characterExistsForString(QString(), 3));
    EXPECT_FALSE(analyzer.characterExistsForString(QStringLiteral("a"), 6));
    EXPECT_FALSE(analyzer.attribute(QMTextAttributes::bold(), 0).isValid());
    // A protected line feed is never removed.
    EXPECT_FALSE(analyzer.safeToRemoveNewLineCharAtLocation(4));
}

TEST(QMEditorContentAnalyzer, forwardLineWalkVisitsObjectAsItsOwnLine)
{
    const OneObject f;
    const QMEditorContentAnalyzer analyzer(f.text);
    // Line ranges leave out their separators, so the line feeds at 1 and 3 appear in none of them.
    EXPECT_EQ(lineWalk(analyzer, TextRange(0, 5), false),
        (std::vector<TextRange> { TextRange(0, 1), TextRange(2, 1), TextRange(4, 1) }));
    // Starting on the object itself does not go back to the line before it.
    EXPECT_EQ(lineWalk(analyzer, TextRange(2, 1), false), (std::vector<TextRange> { TextRange(2, 1) }));
    // The range would reach to 9 in a text of length 5; the walk ends with the text and reports
    // its last line once.
    EXPECT_EQ(lineWalk(analyzer, TextRange(4, 5), false), (std::vector<TextRange> { TextRange(4, 1) }));

    // An empty line is reported with length 0, here at 3, and the form feed at 6 ends a line just
    // as a line feed does.
    const MutableAttributedString lines(u16(u"ab\n\ncd\fe"));
    EXPECT_EQ(lineWalk(QMEditorContentAnalyzer(lines), TextRange(0, lines.length()), false),
        (std::vector<TextRange> { TextRange(0, 2), TextRange(3, 0), TextRange(4, 2), TextRange(7, 1) }));
}

TEST(QMEditorContentAnalyzer, reverseLineWalk)
{
    const OneObject f;
    const QMEditorContentAnalyzer analyzer(f.text);
    EXPECT_EQ(lineWalk(analyzer, TextRange(0, 5), true),
        (std::vector<TextRange> { TextRange(4, 1), TextRange(2, 1), TextRange(0, 1) }));
    // The range covers 3 and 4 only. The line feed at 3 closes the object's line, so the object is
    // visited although its character at 2 lies before the range.
    EXPECT_EQ(lineWalk(analyzer, TextRange(3, 2), true), (std::vector<TextRange> { TextRange(4, 1), TextRange(2, 1) }));

    int visits = 0;
    analyzer.enumerateLineTextInRange(TextRange(0, 5), true, [&](TextRange) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
}

TEST(QMEditorContentAnalyzer, forwardLineWalkFollowsEditsOfTheVisitor)
{
    MutableAttributedString text(QStringLiteral("one\ntwo\nthree"));
    const QMEditorContentAnalyzer analyzer(text);
    QStringList seen;
    analyzer.enumerateLineTextInRange(TextRange(0, text.length()), [&](TextRange line) {
        seen << text.string().mid(line.location, line.length);
        // Each insertion moves the rest of the text by 2, so the walk cannot rely on line starts
        // worked out beforehand: "two" begins at 4 at first and at 6 once "- " stands before
        // "one". The line is read before the edit, so seen holds the unmarked text.
        text.replaceCharacters(TextRange(line.location, 0), QStringLiteral("- "));
        return true;
    });
    EXPECT_EQ(seen, (QStringList { "one", "two", "three" }));
    EXPECT_EQ(text.string(), QStringLiteral("- one\n- two\n- three"));
}

TEST(QMEditorContentAnalyzer, walksFollowTextTheirVisitorsInsertOrRemove)
{
    // Each walk's visitor edits the text it walks; every line or paragraph
    // is still visited once, at its moved place.
    struct Case {
        const char* name;
        QString text;
        std::function<void(const QMEditorContentAnalyzer&, MutableAttributedString&, QStringList&)> walk;
        QStringList visited;
        QString result;
    };
    // visited holds what each visitor saw before its own edit, and result is the text after the
    // whole walk. The cases cover both directions: insertions push later lines back, removals pull
    // them forward.
    const Case cases[] = {
        { "paragraphs, quote marker inserted", QStringLiteral("ab\ncd\n\nef"),
            [](const QMEditorContentAnalyzer& analyzer, MutableAttributedString& text, QStringList& seen) {
                // The blank line between the paragraphs is not visited, so it gets no marker.
                // After the first insertion "ef" has moved from 7 to 9.
                analyzer.enumerateEditorParagraphsWithBlock([&](TextRange paragraph) {
                    seen << text.string().mid(paragraph.location, paragraph.length);
                    text.replaceCharacters(TextRange(paragraph.location, 0), QStringLiteral("> "));
                });
            },
            { "ab\ncd\n", "ef" }, QStringLiteral("> ab\ncd\n\n> ef") },
        { "lines, first character removed", QStringLiteral("-one\n-two\n-three"),
            [](const QMEditorContentAnalyzer& analyzer, MutableAttributedString& text, QStringList& seen) {
                analyzer.enumerateLineTextInRange(TextRange(0, text.length()), [&](TextRange line) {
                    seen << text.string().mid(line.location, line.length);
                    // Removing one character pulls the next line from 5 to 4. A walk that went on
                    // from the old start would skip the "-" of "-two".
                    text.deleteCharacters(TextRange(line.location, 1));
                    return true;
                });
            },
            { "-one", "-two", "-three" }, QStringLiteral("one\ntwo\nthree") },
        { "full lines, marker inserted", QStringLiteral("a\nb\n"),
            [](const QMEditorContentAnalyzer& analyzer, MutableAttributedString& text, QStringList& seen) {
                // This walk reports lines with their line feed, as the visited "a\n" shows, so the
                // range length is one more than the visible text.
                analyzer.enumerateFullLineTextInRange(TextRange(0, text.length()), [&](TextRange line, const auto&) {
                    seen << text.string().mid(line.location, line.length);
                    if (line.length > 0)
                        text.replaceCharacters(TextRange(line.location, 0), QStringLiteral("* "));
                    return true;
                });
            },
            { "a\n", "b\n" }, QStringLiteral("* a\n* b\n") },
    };
    for (const Case& c : cases) {
        MutableAttributedString text(c.text);
        // The analyzer has to be built on the same object the visitor edits, since the walks read
        // the text live. Each case gets its own copy because the walk changes it.
        const QMEditorContentAnalyzer analyzer(text);
        QStringList seen;
        c.walk(analyzer, text, seen);
        EXPECT_EQ(seen, c.visited) << c.name;
        EXPECT_EQ(text.string(), c.result) << c.name;
    }
}

TEST(QMEditorContentAnalyzer, fullLinesCarryTheirSeparatorAndStyle)
{
    const auto header = headerStyle(1);
    const auto text = TextBuilder().styled("T\n", header).text("b\n").build();
    const QMEditorContentAnalyzer analyzer(text);
    std::vector<TextRange> ranges;
    std::vector<bool> headers;
    analyzer.enumerateFullLineTextInRange(TextRange(0, text.length()), [&](TextRange full, const auto& style) {
        ranges.push_back(full);
        // The style is tested before use because an unstyled line may come with none.
        headers.push_back(style && style->isHeader());
        return true;
    });
    // Both ranges include their line feed, and the line feed at the end of the text does not open
    // a third, empty line.
    EXPECT_EQ(ranges, (std::vector<TextRange> { TextRange(0, 2), TextRange(2, 2) }));
    EXPECT_EQ(headers, (std::vector<bool> { true, false }));
}

TEST(QMEditorContentAnalyzer, editorParagraphs)
{
    const OneObject f;
    const QMEditorContentAnalyzer analyzer(f.text);
    // The line feed at 1 belongs to the object's placeholder, so the paragraph of "a" is (0, 1)
    // without a separator and the object's paragraph is the whole placeholder (1, 3).
    EXPECT_EQ(analyzer.paragraphRangeForInsertionPosition(0), TextRange(0, 1));
    EXPECT_EQ(analyzer.paragraphRangeForInsertionPosition(2), TextRange(1, 3));
    EXPECT_EQ(analyzer.paragraphRangeForInsertionPosition(4), TextRange(4, 1));
    // A range is widened to the full paragraphs it touches: (0, 5) spans all three, while (2, 1)
    // touches the object's only.
    EXPECT_EQ(analyzer.editorContentParagraphRangeForRange(TextRange(0, 5)), TextRange(0, 5));
    EXPECT_EQ(analyzer.editorContentParagraphRangeForRange(TextRange(2, 1)), TextRange(1, 3));

    std::vector<TextRange> paragraphs;
    analyzer.enumerateEditorParagraphsWithBlock([&](TextRange range) { paragraphs.push_back(range); });
    EXPECT_EQ(paragraphs, (std::vector<TextRange> { TextRange(0, 1), TextRange(1, 3), TextRange(4, 1) }));

    const MutableAttributedString text(QStringLiteral("ab\ncd\n\nef"));
    const QMEditorContentAnalyzer plain(text);
    // A single line feed does not split an editor paragraph: "ab\ncd\n" is one, from 0 to 5. The
    // blank line at 6 separates it from "ef".
    EXPECT_EQ(plain.paragraphRangeForInsertionPosition(4), TextRange(0, 6));
    // Asked for by position, the blank line is a paragraph of its own; the enumeration below
    // leaves it out and goes from (0, 6) to (7, 2).
    EXPECT_EQ(plain.paragraphRangeForInsertionPosition(6), TextRange(6, 1));
    EXPECT_EQ(plain.editorContentParagraphRangeForRange(TextRange(8, 0)), TextRange(7, 2));
    // The vector still holds the paragraphs of the first text, and the callback only appends.
    paragraphs.clear();
    plain.enumerateEditorParagraphsWithBlock([&](TextRange range) { paragraphs.push_back(range); });
    EXPECT_EQ(paragraphs, (std::vector<TextRange> { TextRange(0, 6), TextRange(7, 2) }));
    EXPECT_EQ(QMEditorContentAnalyzer(MutableAttributedString()).editorContentParagraphRangeForRange(TextRange(0, 0)),
        TextRange(0, 0));
}

TEST(QMEditorContentAnalyzer, templateCaretGoesAfterHeaderOrToListItem)
{
    const auto afterHeader = TextBuilder().styled("Title\n", headerStyle(1)).text("\nBody").build();
    // The header "Title\n" takes up 0 to 5, so the caret goes to 6, the start of the blank line
    // under it.
    EXPECT_EQ(QMEditorContentAnalyzer(afterHeader).nextRangeInTemplateAfterLocation(0), TextRange(6, 0));

    const auto list = TextBuilder()
                          .text("Intro\n")
                          .styled("first\n", listStyle(QMTextLineListStyleBullet))
                          .styled("second", listStyle(QMTextLineListStyleBullet))
                          .build();
    const QMEditorContentAnalyzer listAnalyzer(list);
    // "first\n" starts at 6 and its line feed is at 11. The caret lands before that line feed, at
    // the end of the item's text, so typing continues the item.
    EXPECT_EQ(listAnalyzer.nextRangeInTemplateAfterLocation(0), TextRange(11, 0));
    // A last line without a line break ends at the text end.
    EXPECT_EQ(listAnalyzer.nextRangeInTemplateAfterLocation(12), TextRange(list.length(), 0));
    // Nothing follows the text end, and a text without styled lines offers no place either, so
    // both answer with no range.
    EXPECT_EQ(listAnalyzer.nextRangeInTemplateAfterLocation(list.length()), NF);
    EXPECT_EQ(QMEditorContentAnalyzer(MutableAttributedString(QStringLiteral("no\nstyles")))
                  .nextRangeInTemplateAfterLocation(0),
        NF);
}

TEST(QMEditorContentAnalyzer, codeBlockAroundAnIndex)
{
    const auto text = TextBuilder().text("x\n").styled("a\n", codeStyle()).styled("b\n", codeStyle()).text("y").build();
    const QMEditorContentAnalyzer analyzer(text);
    // Neighbouring code lines form one block: "a\n" at 2 and "b\n" at 4 give (2, 4) from an index
    // in either line. The plain "x" at 0 is in no block.
    EXPECT_EQ(analyzer.rangeOfCodeBlockAtIndex(2), TextRange(2, 4));
    EXPECT_EQ(analyzer.rangeOfCodeBlockAtIndex(5), TextRange(2, 4));
    EXPECT_EQ(analyzer.rangeOfCodeBlockAtIndex(6), TextRange(2, 4)); // ends at the index
    EXPECT_EQ(analyzer.rangeOfCodeBlockAtIndex(0), NF);
}

TEST(QMEditorContentAnalyzer, contentBreakRuleHonoursBlockStyles)
{
    const auto text = TextBuilder().text("a\n\n").styled("\n", quoteStyle()).text("b").build();
    // "a\n\n" then a quoted "\n" at 3.
    const QMEditorContentAnalyzer analyzer(text);
    // Locations 2 and 3 are both empty lines, but the line feed at 3 is quoted and so is content
    // rather than a break. The line feed at 1 only ends the line of "a".
    EXPECT_TRUE(analyzer.contentBreakIsAtLocation(2));
    EXPECT_FALSE(analyzer.contentBreakIsAtLocation(3));
    EXPECT_FALSE(analyzer.contentBreakIsAtLocation(1));
}

TEST(QMEditorContentAnalyzer, seesLaterChangesAndAnswersEmptyOnceTheTextIsGone)
{
    auto text = std::make_shared<MutableAttributedString>(QStringLiteral("a"));
    // The analyzer observes the shared text without owning it: once the test drops its pointer,
    // attrString() is null, which a kept strong reference would prevent.
    const QMEditorContentAnalyzer analyzer { std::shared_ptr<const AttributedString>(text) };
    EXPECT_EQ(breaks(analyzer), (std::vector<qsizetype> { 0, 1 }));
    // The text becomes "a\n\nb" after the analyzer has already answered once. The new breaks show
    // that the first answer was not cached.
    text->replaceCharacters(TextRange(1, 0), QStringLiteral("\n\nb"));
    EXPECT_EQ(breaks(analyzer), (std::vector<qsizetype> { 0, 2, 4 }));
    EXPECT_EQ(analyzer.attrString(), text.get());
    text.reset();
    EXPECT_EQ(analyzer.attrString(), nullptr);
    // A text that is gone is treated like an empty one: a single break at 0, an empty line range
    // and no contents, with no null check needed in the caller.
    EXPECT_EQ(breaks(analyzer), (std::vector<qsizetype> { 0 }));
    EXPECT_EQ(analyzer.rangeOfLineTextForRange(TextRange(0, 0)), TextRange(0, 0));
    EXPECT_EQ(analyzer.countOfEmbeddedContents(), 0);
}

} // namespace
