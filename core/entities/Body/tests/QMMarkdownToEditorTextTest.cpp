// Entry markdown to editor text, whole and cut to a number of characters.

#include "core/entities/Body/QMMarkdownToEditorText.h"

#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextAttributeObject.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

// The alternative text is empty, so the image adds nothing but its placeholder to the converted
// text. The identifier P1 is read back from the cut text in placeholderKeepsItsContentWhenCut.
const QString photoMarkdown = QStringLiteral("![](quillmark-moment://P1)");
// A photo takes three characters: a line feed, the object character U+FFFC and another line feed.
// A limit can therefore fall inside it.
const QString placeholderText = QStringLiteral("\n\uFFFC\n");

// A failed conversion is reported here and then returned as a null string, so the caller's
// comparison still runs instead of dereferencing an empty result. Null and empty strings compare
// equal in Qt, so only the EXPECT_TRUE tells a failure from text that is rightly empty.
QString textFor(const QString& markdown, std::optional<qsizetype> limit = std::nullopt)
{
    const auto text = QMMarkdownToEditorText::textStorageString(markdown, limit);
    EXPECT_TRUE(text);
    return text ? text->string() : QString();
}

// Counts by stepping from one grapheme boundary to the next. The finder starts at position 0 and
// returns -1 once it is past the end, so an empty string gives 0.
qsizetype graphemeCount(const QString& string)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

TEST(QMMarkdownToEditorText, limitCutsAfterThatManyCharacters)
{
    // Segments: "Hello world", the photo's placeholder, "after".
    const QString markdown = QStringLiteral("Hello world\n\n") + photoMarkdown + QStringLiteral("\n\nafter");
    // The whole text is 11 + 3 + 5 = 19 characters. Limit 16 keeps the greeting, the full
    // placeholder and two letters of the last segment; 500 is past the end and acts like no limit.
    const struct {
        std::optional<qsizetype> limit;
        QString expected;
    } cases[] = {
        { 0, QString() },
        { 5, QStringLiteral("Hello") },
        { 11, QStringLiteral("Hello world") },
        // Inside the placeholder: only its first characters are kept.
        { 12, QStringLiteral("Hello world\n") },
        { 13, QStringLiteral("Hello world\n\uFFFC") },
        { 14, QStringLiteral("Hello world") + placeholderText },
        { 16, QStringLiteral("Hello world") + placeholderText + QStringLiteral("af") },
        { std::nullopt, QStringLiteral("Hello world") + placeholderText + QStringLiteral("after") },
        { 500, QStringLiteral("Hello world") + placeholderText + QStringLiteral("after") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFor(markdown, c.limit), c.expected) << "limit " << c.limit.value_or(-1);
}

TEST(QMMarkdownToEditorText, placeholderKeepsItsContentWhenCut)
{
    const QString markdown = QStringLiteral("Hi\n\n") + photoMarkdown;
    // Two letters plus the first two placeholder characters make 4, so the closing line feed is
    // cut off and U+FFFC is the last character, at index 3.
    const auto text = QMMarkdownToEditorText::textStorageString(markdown, 4);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->string(), QStringLiteral("Hi\n\uFFFC"));
    const auto content
        = platform::attributeObject<QMTextEmbeddedContent>(text->attribute(QMTextAttributes::embeddedContent(), 3));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->embeddedURLs().size(), 1);
    EXPECT_EQ(content->embeddedURLs().first()->identifier(), QStringLiteral("P1"));
}

TEST(QMMarkdownToEditorText, limitCountsUserPerceivedCharactersAndNeverSplitsOne)
{
    // A surrogate pair, a pair with a skin-tone modifier, a family joined
    // by zero-width joiners, a letter with a combining accent.
    const QString markdown = QStringLiteral("\U0001F600\U0001F44D\U0001F3FD"
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467"
                                            "e\u0301z");
    const QString whole = textFor(markdown);
    // The expected cuts below are slices of this string, so it has to equal the input before they
    // mean anything.
    ASSERT_EQ(whole, markdown);
    ASSERT_EQ(graphemeCount(whole), 5);
    // UTF-16 lengths after each perceived character: 2 for the first pair, 4 more for the pair
    // with its modifier, 2+1+2+1+2 = 8 for the family, 2 for the accented letter and 1 for z.
    const qsizetype expectedLengths[] = { 2, 6, 14, 16, 17 };
    for (qsizetype limit = 1; limit <= 5; ++limit) {
        const QString cut = textFor(markdown, limit);
        EXPECT_EQ(cut, whole.left(expectedLengths[limit - 1])) << "limit " << limit;
        EXPECT_EQ(graphemeCount(cut), limit);
        EXPECT_FALSE(cut.back().isHighSurrogate()) << "limit " << limit;
    }
}

TEST(QMMarkdownToEditorText, lineBreaksAreNormalised)
{
    // A carriage return with its line feed counts as one break, and a lone carriage return is a
    // break too.
    EXPECT_EQ(textFor(QStringLiteral("one\r\ntwo\rthree")), QStringLiteral("one\ntwo\nthree"));
    // A placeholder sequence left in markdown stands for one line break.
    EXPECT_EQ(textFor(QStringLiteral("one\n\uFFFC\ntwo")), QStringLiteral("one\ntwo"));
    EXPECT_EQ(textFor(QString()), QString());
}

TEST(QMMarkdownToEditorText, givenBuilderIsUsedAndStaysUsable)
{
    // One builder serves both calls. The first stops after three characters, and the second must
    // still give the full text, with nothing left over from the cut one.
    QMEditorContentBuilder builder;
    const QString markdown = QStringLiteral("**Bold** start\n\n") + photoMarkdown;
    const auto first = QMMarkdownToEditorText::textStorageString(builder, markdown, 3);
    const auto second = QMMarkdownToEditorText::textStorageString(builder, markdown);
    ASSERT_TRUE(first && second);
    // The limit counts characters of the result, not of the markdown: the two leading asterisks
    // use up none of it.
    EXPECT_EQ(first->string(), QStringLiteral("Bol"));
    EXPECT_TRUE(first->attribute(QMTextAttributes::bold(), 0).toBool());
    EXPECT_EQ(second->string(), QStringLiteral("Bold start") + placeholderText);
}

} // namespace
