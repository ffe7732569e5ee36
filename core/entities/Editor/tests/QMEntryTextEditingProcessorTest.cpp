// List rules: keys at list and header markers, continued or ended lists, and the caret next to a
// marker.
#include "core/entities/Editor/Markdown/QMEntryTextEditingProcessor.h"

#include "platform/text/RegularExpression.h"

#include <gtest/gtest.h>

using platform::TextRange;

namespace {

// Texts are written with "|" for the caret.
struct ListCaret {
    // The text with the caret mark already taken out.
    QString text;
    // Caret offset in UTF-16 units, counted in the text without the mark.
    qsizetype location;
};

// Splits a marked text into text and caret: "- a|" gives "- a" and 3. The input must contain a
// mark, because indexOf returns -1 without one. The first "|" is taken as the caret, so the text
// before it cannot contain that character.
ListCaret listParseCaret(const char* marked)
{
    QString text = QString::fromUtf8(marked);
    const qsizetype location = text.indexOf(u'|');
    // The position is looked up before the mark is removed; everything before it stays in place,
    // so it is still right for the shortened text.
    text.remove(location, 1);
    return { text, location };
}

// The text after the edit with "|" at the caret (or the selection's start).
QString listApplied(const QString& text, const QMTextEditingResult& result)
{
    QString edited = text;
    // The edited range counts in the old text and the selection in the new one, so the replacement
    // has to come before the caret mark. For Return after "- item", replacing (6, 0) with a line
    // feed and "- " gives nine units, and the mark then goes in at 9.
    edited.replace(result.editedRange.location, result.editedRange.length, result.replacementText);
    edited.insert(result.selectionRange.location, u'|');
    return edited;
}

struct ListKeyCase {
    const char* name;
    const char* before;
    const char* key; // the replacement text
    qsizetype deleted; // units deleted before the caret (Backspace); else 0
    qint32 options;
    const char* after; // nullptr: not handled
    bool capitalises;
};

TEST(QMEntryTextEditingProcessor, keysAtListAndHeaderMarkers)
{
    // With options 0, Return on an empty item swaps its marker for a line feed, so "- item\n- "
    // ends in two. With options 1 a break that is already there is enough, while an empty first
    // item still becomes a line feed, and a continued item starts with U+2028. Tab and Backspace
    // change the start of the line and not the place of the caret. Header marks count up to six,
    // so the seventh makes Space an ordinary key.
    const ListKeyCase cases[] = {
        { "Return continues a bullet", "- item|", "\n", 0, 0, "- item\n- |", true },
        { "Return copies indentation and a checked box", "  * [x] done|", "\n", 0, 0, "  * [x] done\n  * [x] |", true },
        { "Return copies an open box", "- [ ] a|", "\n", 0, 0, "- [ ] a\n- [ ] |", true },
        { "Return on a later line", "intro\n+ a|", "\n", 0, 0, "intro\n+ a\n+ |", true },
        { "Return on an empty item ends the list", "- item\n- |", "\n", 0, 0, "- item\n\n|", true },
        { "Return on an empty task item ends the list", "- a\n- [ ] |", "\n", 0, 0, "- a\n\n|", true },
        { "Return on an empty item, line-separator mode", "- item\n- |", "\n", 0, 1, "- item\n|", true },
        { "Return on an empty first item, line-separator mode", "- |", "\n", 0, 1, "\n|", true },
        { "Return continues with a line separator", "- item|", "\n", 0, 1, "- item\u2028- |", true },
        { "Return in the middle of an item keeps the rest", "- ab|cd", "\n", 0, 0, "- ab\n- |cd", true },
        { "Return on a numbered line is not handled", "1. item|", "\n", 0, 0, nullptr, false },
        { "Return in plain text is not handled", "text|", "\n", 0, 0, nullptr, false },
        { "Return on the line after a list is not handled", "- a\n|", "\n", 0, 0, nullptr, false },
        { "Return with a marker not followed by a space", "-item|", "\n", 0, 0, nullptr, false },
        { "Tab right after the marker indents", "- |", "\t", 0, 0, "\t- |", false },
        { "Tab after a task box indents", "a\n  - [X] |", "\t", 0, 0, "a\n\t  - [X] |", false },
        { "Tab after item text is not handled", "- a|", "\t", 0, 0, nullptr, false },
        { "Backspace after an indented marker outdents", "\t- |", "", 1, 0, "- |", false },
        { "Backspace after an unindented marker deletes normally", "- |", "", 1, 0, nullptr, false },
        { "Backspace inside an item's text deletes normally", "\t- ab|", "", 1, 0, nullptr, false },
        { "Space after header marks", "##|", " ", 0, 0, "## |", true },
        { "Space after an indented bullet marker", "  *|", " ", 0, 0, "  * |", true },
        { "Space after seven number signs is not handled", "#######|", " ", 0, 0, nullptr, false },
        { "Space after a word is not handled", "#a|", " ", 0, 0, nullptr, false },
        { "another replacement has no unit", "- a|", "ab", 0, 0, nullptr, false },
    };
    for (const auto& c : cases) {
        // A new processor for each row keeps the options of one row from reaching the next.
        QMEntryTextEditingProcessor processor;
        processor.setProcessingOptions(c.options);
        const ListCaret caret = listParseCaret(c.before);
        const QString key = QString::fromUtf8(c.key);
        // Backspace arrives as an empty replacement over the unit before the caret: for "\t- |"
        // the caret is 3 and the range is (2, 1). The other keys insert at an empty range.
        const TextRange range
            = c.deleted ? TextRange(caret.location - c.deleted, c.deleted) : TextRange(caret.location, 0);
        // This first question depends on the typed text alone. It is answered yes even for rows
        // that end up unhandled; whether the key does something at this place is decided by
        // editingResultForOldText.
        EXPECT_EQ(processor.wantsToProcessReplacementText(key), key != QStringLiteral("ab")) << c.name;
        const auto result = processor.editingResultForOldText(caret.text, range, key);
        // No result means the key keeps its normal effect, so there is no edit to apply and
        // compare.
        if (!c.after) {
            EXPECT_FALSE(result.has_value()) << c.name;
            continue;
        }
        // Stops here on a missing result, because the lines below dereference it.
        ASSERT_TRUE(result.has_value()) << c.name;
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(listApplied(caret.text, *result).toStdString(), QString::fromUtf8(c.after).toStdString()) << c.name;
        EXPECT_EQ(result->shouldAutocapitalizeNextWord, c.capitalises) << c.name;
        EXPECT_EQ(result->selectionRange.length, 0) << c.name;
    }
}

TEST(QMEntryTextEditingProcessor, fullTextOfAContinuedOrEndedList)
{
    // Options are left at their default, which is expected to continue a list with a line feed, as
    // options 0 does in the table above.
    QMEntryTextEditingProcessor processor;
    const auto continued
        = processor.editingResultForOldText(QStringLiteral("- a"), TextRange(3, 0), QStringLiteral("\n"));
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->fullEditedText, QStringLiteral("- a\n- "));
    EXPECT_EQ(continued->editedRange, TextRange(3, 0));
    EXPECT_EQ(continued->replacementText, QStringLiteral("\n- "));

    // Space keeps the length of the replaced selection and reports the old text.
    const auto spaced = processor.editingResultForOldText(QStringLiteral("##xy"), TextRange(2, 2), QStringLiteral(" "));
    ASSERT_TRUE(spaced);
    // The caret start 3 is the old start 2 plus the one space typed.
    EXPECT_EQ(spaced->selectionRange, TextRange(3, 2));
    EXPECT_EQ(spaced->fullEditedText, QStringLiteral("##xy"));

    // Backspace takes the line's first character and leaves the caret where it was.
    const auto outdented = processor.editingResultForOldText(QStringLiteral("a\n  - "), TextRange(5, 1), QString());
    ASSERT_TRUE(outdented);
    // In the old text the indentation is at 2 and 3, the marker at 4 and its space at 5. Backspace
    // asked to delete 5, but the edit takes the indentation unit at 2 in its place. The result is
    // five units long, so a caret at 5 is again right behind the marker.
    EXPECT_EQ(outdented->editedRange, TextRange(2, 1));
    EXPECT_EQ(outdented->selectionRange, TextRange(5, 0));

    // A range outside the text is declined rather than read past the end.
    EXPECT_FALSE(processor.editingResultForOldText(QStringLiteral("- a"), TextRange(7, 0), QStringLiteral("\n")));
}

TEST(QMEntryTextEditingProcessor, caretNextToAMarker)
{
    // The caret counts as next to a marker when just indentation, the marker and its space stand
    // before it on the line. A missing space, item text, a seventh number sign or a letter in
    // front of the marker each rule it out.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "- |", true },
        { "# |", true },
        { "intro\n  + |", true },
        { "###### |", true },
        { "-|", false },
        { "- a|", false },
        { "####### |", false },
        { "x- |", false },
    };
    QMEntryTextEditingProcessor processor;
    for (const auto& c : cases) {
        const ListCaret caret = listParseCaret(c.text);
        EXPECT_EQ(processor.ifCursorIsNextToHeaderOrListPrefix(caret.text, TextRange(caret.location, 0)), c.expected)
            << c.text;
    }
    // The text has two units, so a caret at 3 lies past its end and is answered with false.
    EXPECT_FALSE(processor.ifCursorIsNextToHeaderOrListPrefix(QStringLiteral("- "), TextRange(3, 0)));
    // Checks each shared pattern by itself, so that a pattern that does not compile is told apart
    // from a wrong list rule.
    EXPECT_TRUE(QMEntryTextEditingProcessor::listPrefixRegex().isValid());
    EXPECT_TRUE(QMEntryTextEditingProcessor::headerOrListRegex().isValid());
    EXPECT_TRUE(QMEntryTextEditingProcessor::headerOrListRegexWithSpacesSuffix().isValid());
}

} // namespace
