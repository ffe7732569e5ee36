// Trimming clean-ups remove only what they name, keep protected content and preserve remaining
// attributes.
#include "core/entities/Editor/QMAttributedStringTrimming.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <gtest/gtest.h>

#include <functional>

using platform::MutableAttributedString;
using platform::TextRange;

namespace {

using Trim = std::function<void(MutableAttributedString&)>;

// The wrappers give clean-ups with different parameters one signature, so that a single table can
// drive them.
const Trim trimTrailingNewlines = [](MutableAttributedString& t) { qm_trimTrailingNewlines(t); };
// The flag picks the ends: with false "  word  \n\n" becomes "word", with true it becomes "
// word".
const Trim trimBothEnds = [](MutableAttributedString& t) { qm_trimWhitespacesAndNewlines(t, false); };
const Trim trimTrailingOnly = [](MutableAttributedString& t) { qm_trimWhitespacesAndNewlines(t, true); };
// Differs from trimBothEnds in two ways the table pins: a form feed is not trimmed and stops the
// trimming, and text made of white space alone is returned unchanged.
const Trim trimWhitespace = [](MutableAttributedString& t) { qm_trimWhitespace(t); };
const Trim removeEmptyLines = [](MutableAttributedString& t) { qm_removeAllEmptyLines(t); };

// The clean-ups edit in place, so each call works on a string of its own. Only characters are
// returned; the tests about attributes call the clean-ups directly for that reason.
QString trimmed(const Trim& trim, const QString& text)
{
    MutableAttributedString s(text);
    trim(s);
    return s.string();
}

} // namespace

TEST(QMAttributedStringTrimming, each_clean_up_removes_what_it_names_and_nothing_else)
{
    const struct {
        const char* name;
        // Refers to one of the constants above, which outlive the table, so no function object is
        // copied.
        const Trim& trim;
        QString in;
        QString out;
    } cases[] = {
        { "trailing newlines keep trailing spaces", trimTrailingNewlines, QStringLiteral("a \n"),
            QStringLiteral("a ") },
        { "trailing newlines of every kind", trimTrailingNewlines, QStringLiteral("a\r\n\u2028\n"),
            QStringLiteral("a") },
        { "trailing newlines leave the start", trimTrailingNewlines, QStringLiteral("\n a"), QStringLiteral("\n a") },
        { "both ends", trimBothEnds, QStringLiteral("  word  \n\n"), QStringLiteral("word") },
        { "only trailing keeps the leading spaces", trimTrailingOnly, QStringLiteral("  word  \n\n"),
            QStringLiteral("  word") },
        { "both ends take a form feed", trimBothEnds, QStringLiteral("a\f"), QStringLiteral("a") },
        { "white space around a word", trimWhitespace, QStringLiteral("  word  \n\n"), QStringLiteral("word") },
        { "white space only is left alone", trimWhitespace, QStringLiteral(" \n\t \n"), QStringLiteral(" \n\t \n") },
        { "a trailing form feed and the space before it stay", trimWhitespace, QStringLiteral("a \f \n"),
            QStringLiteral("a \f") },
        { "a leading form feed stays", trimWhitespace, QStringLiteral(" \fa"), QStringLiteral("\fa") },
        { "inner white space stays", trimWhitespace, QStringLiteral(" a  b "), QStringLiteral("a  b") },
        { "empty text", trimWhitespace, QString(), QString() },
        { "three newlines become one", removeEmptyLines, QStringLiteral("one\n\n\ntwo"), QStringLiteral("one\ntwo") },
        { "a single newline stays", removeEmptyLines, QStringLiteral("one\ntwo\n\nthree"),
            QStringLiteral("one\ntwo\nthree") },
        { "trimmed first", removeEmptyLines, QStringLiteral("\n\none\n\n"), QStringLiteral("one") },
        { "white space only: only the runs collapse", removeEmptyLines, QStringLiteral(" \n\n\n "),
            QStringLiteral(" \n ") },
    };
    // Emptying lines combines two steps, a trim and a collapse of line feed runs. "\n\none\n\n"
    // loses its ends to the trim. In " \n\n\n " the trim leaves white space alone, and only the
    // collapse acts, giving " \n ".
    for (const auto& c : cases)
        EXPECT_EQ(trimmed(c.trim, c.in), c.out) << c.name;
}

TEST(QMAttributedStringTrimming, protected_content_and_what_lies_beyond_it_is_kept)
{
    const QString& key = QMTextAttributes::protectedContent();
    // "word", two spaces, a protected newline, two spaces and a newline.
    MutableAttributedString trailing(QStringLiteral("word  \n  \n"));
    // The protected line feed is at 6, after "word" at 0 to 3 and two spaces at 4 and 5. Trimming
    // from the end removes 7 to 9 and stops there, so the unprotected spaces at 4 and 5 stay as
    // well.
    trailing.addAttribute(key, true, TextRange(6, 1));
    qm_trimWhitespace(trailing);
    EXPECT_EQ(trailing.string(), QStringLiteral("word  \n"));
    EXPECT_TRUE(trailing.attribute(key, 6).isValid());

    MutableAttributedString leading(QStringLiteral(" \n \nword"));
    // The mirror case: the space at 2 is protected, so only 0 and 1 go. The line feed at 3 stays
    // although it is unprotected, because it lies beyond the protected space.
    leading.addAttribute(key, true, TextRange(2, 1));
    qm_trimWhitespace(leading);
    EXPECT_EQ(leading.string(), QStringLiteral(" \nword"));
    // Two characters were removed in front, so the protected space has moved from 2 to 0 and its
    // attribute must have moved with it.
    EXPECT_TRUE(leading.attribute(key, 0).isValid());
}

TEST(QMAttributedStringTrimming, the_remaining_characters_keep_their_attributes)
{
    MutableAttributedString text(QStringLiteral("\n\nbold\n\n\nplain\n"));
    // "bold" covers 2 to 5 before the clean-up and 0 to 3 after it, once the two leading line
    // feeds are gone.
    text.addAttribute(QStringLiteral("bold"), true, TextRange(2, 4));
    qm_removeAllEmptyLines(text);
    // The positions checked below hold only for exactly this text, so a mismatch ends the test.
    ASSERT_EQ(text.string(), QStringLiteral("bold\nplain"));
    EXPECT_TRUE(text.attribute(QStringLiteral("bold"), 0).toBool());
    EXPECT_TRUE(text.attribute(QStringLiteral("bold"), 3).toBool());
    // Index 5 is the "p" of "plain", just after the remaining line feed at 4. isValid() asks that
    // the attribute is absent, which toBool() could not tell from a stored false.
    EXPECT_FALSE(text.attribute(QStringLiteral("bold"), 5).isValid());
}
