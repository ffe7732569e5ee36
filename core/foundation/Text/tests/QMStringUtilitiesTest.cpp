// Range replacement and its invalid arguments, case-insensitive list lookup, localized sorting,
// word counts and languages.
#include "core/foundation/Text/QMNumericStringCompare.h"
#include "core/foundation/Text/QMStringAnalysis.h"
#include "core/foundation/Text/QMStringListUtilities.h"
#include "core/foundation/Text/QMStringReplacement.h"
#include "core/foundation/Text/QMStringTransforms.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

// Exercises the string helpers mostly through tables, one row per input with its expected result,
// so a new rule usually means a new row. Replacement is checked for its text, the ranges it
// reports and its errors; the other tests cover list lookup and sorting, word and language
// analysis, hashing, trimming, range conversion, truth values and numeric order. The tests share
// no state. Row text in narrow strings is read as UTF-8, and a failing row prints its input.
TEST(QMStringReplacement, replaces_ascending_ranges_and_reports_new_ranges)
{
    const struct {
        const char* text;
        QList<QMRange> ranges;
        QStringList replacements;
        const char* expected;
        // Where each replacement ends up in the new text, not in the old one. In "abcd" the
        // insertion at 4 is reported at 5, because the "<" put in at 0 has moved everything after
        // it by one. An empty replacement still gets a range, of length 0.
        QList<QMRange> newRanges;
    } cases[] = {
        { "abcd", { { 0, 1 }, { 1, 2 } }, { "X", "Y" }, "XYd", { { 0, 1 }, { 1, 1 } } },
        { "abcd", { { 2, 0 } }, { "--" }, "ab--cd", { { 2, 2 } } },
        { "abcd", { { 0, 0 }, { 4, 0 } }, { "<", ">" }, "<abcd>", { { 0, 1 }, { 5, 1 } } },
        { "hello world", { { 0, 5 }, { 6, 5 } }, { "", "there" }, " there", { { 0, 0 }, { 1, 5 } } },
    };
    for (const auto& c : cases) {
        QList<QMRange> placed;
        const QMResult<QString> result
            = stringByReplacingCharactersInRanges(QString::fromUtf8(c.text), c.ranges, c.replacements, &placed);
        ASSERT_TRUE(result.ok()) << c.text;
        EXPECT_EQ(*result, QString::fromUtf8(c.expected));
        EXPECT_EQ(placed, c.newRanges) << c.expected;
        // The out list is optional; leaving it out must not change the text.
        const QMResult<QString> withoutRanges
            = stringByReplacingCharactersInRanges(QString::fromUtf8(c.text), c.ranges, c.replacements);
        ASSERT_TRUE(withoutRanges.ok());
        EXPECT_EQ(*withoutRanges, *result);
    }
}

TEST(QMStringReplacement, invalid_arguments_fail_and_leave_out_list_alone)
{
    // A recognisable value put in the out list beforehand, so that a call that writes to it before
    // failing is noticed.
    const QList<QMRange> untouched { { 7, 7 } };
    const struct {
        QList<QMRange> ranges;
        QStringList replacements;
        const char* reason;
    } cases[] = {
        { { { 1, 2 }, { 0, 1 } }, { "X", "Y" }, "overlapping ranges not allowed" },
        { { { 0, 2 }, { 1, 1 } }, { "X", "Y" }, "overlapping ranges not allowed" },
        { { { 0, 1 }, { 1, 1 } }, { "X" }, "ranges and replacements have different element counts" },
        { {}, { "X" }, "ranges and replacements have different element counts" },
        { { { 3, 2 } }, { "X" }, "range out of bounds" },
        { { { 5, 0 } }, { "X" }, "range out of bounds" },
        { { { 0, -1 } }, { "X" }, "range out of bounds" },
    };
    // The text has four units, so { 3, 2 } ends at 5 and { 5, 0 } starts past the end, though it
    // is empty. The ranges { 1, 2 } and { 0, 1 } share no unit but are out of order, and that is
    // reported with the same message as a real overlap.
    for (const auto& c : cases) {
        QList<QMRange> placed = untouched;
        const QMResult<QString> result
            = stringByReplacingCharactersInRanges(QStringLiteral("abcd"), c.ranges, c.replacements, &placed);
        // ASSERT rather than EXPECT: the lines below read the error, which is there only when the
        // call failed.
        ASSERT_FALSE(result.ok()) << c.reason;
        EXPECT_EQ(result.error().domain(), QMInvalidArgumentErrorDomain);
        EXPECT_EQ(result.error().localizedDescription(), QString::fromLatin1(c.reason));
        EXPECT_EQ(placed, untouched);
    }
    QList<QMRange> placed = untouched;
    // No ranges with no replacements is a success that returns the text as it was. The out list
    // keeps its old content and is not cleared, so a caller that reuses a list can't take it for
    // the result of this call.
    const QMResult<QString> empty = stringByReplacingCharactersInRanges(QStringLiteral("abcd"), {}, {}, &placed);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, QStringLiteral("abcd"));
    EXPECT_EQ(placed, untouched);
}

TEST(QMStringListUtilities, case_insensitive_lookup_and_removal)
{
    const QStringList tags { QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("Work") };
    // The first match ignoring case wins, so "work" at 1 is found although "Work" at 2 is the
    // exact spelling.
    EXPECT_EQ(indexOfCaseInsensitiveString(tags, QStringLiteral("Work")), 1);
    EXPECT_EQ(indexOfCaseInsensitiveString(tags, QStringLiteral("HOME")), 0);
    EXPECT_EQ(indexOfCaseInsensitiveString(tags, QStringLiteral("travel")), QMNotFound);
    EXPECT_EQ(indexOfCaseInsensitiveString({ QStringLiteral("STRASSE") }, QStringLiteral("strasse")), 0);

    QStringList list { QStringLiteral("Work"), QStringLiteral("home"), QStringLiteral("WORK") };
    // Every match goes, not just the first: both "Work" and "WORK" are removed in one call.
    removeCaseInsensitiveString(list, QStringLiteral("work"));
    EXPECT_EQ(list, QStringList { QStringLiteral("home") });
    removeCaseInsensitiveString(list, QStringLiteral("absent"));
    EXPECT_EQ(list, QStringList { QStringLiteral("home") });
}

TEST(QMStringListUtilities, localized_sort_is_not_byte_order)
{
    // By code unit "Zebra" would come first, as capitals precede small letters, and the word with
    // U+00E9 would come last. The localized order puts the accented word between "banana" and
    // "Zebra".
    const QStringList sorted = qm_sortedArrayOfLocalizedStrings(
        { QStringLiteral("banana"), QStringLiteral("Zebra"), QStringLiteral("apple"), QStringLiteral("\u00e9clair") });
    EXPECT_EQ(sorted,
        (QStringList { QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("\u00e9clair"),
            QStringLiteral("Zebra") }));
}

TEST(QMStringAnalysis, counts_words_and_perceived_characters)
{
    // Characters are counted as a reader sees them, with spaces and punctuation included: "Hello,
    // world!" has 13. The two regional indicators of a flag make one character and no word. In the
    // last row the joined emoji is one, and the space, "o" and "k" bring the count to 4.
    const struct {
        QString text;
        quint64 words;
        quint64 characters;
    } cases[] = {
        { QString(), 0, 0 },
        { QStringLiteral("  "), 0, 2 },
        { QStringLiteral("Hello, world!"), 2, 13 },
        { QStringLiteral("It's 42 degrees."), 3, 16 },
        { QStringLiteral("\U0001F1E9\U0001F1EA"), 0, 1 }, // flag
        { QStringLiteral("e\u0301t\u00e9"), 1, 3 }, // combining accent
        { QStringLiteral("\U0001F469\u200D\U0001F4BB ok"), 1, 4 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm_wordCount(c.text), c.words) << c.text.toStdString();
        EXPECT_EQ(qm_characterCount(c.text), c.characters) << c.text.toStdString();
    }
}

TEST(QMStringAnalysis, language_of_the_first_sentence)
{
    // Text without anything but white space has no language, which is told apart from a language
    // by an empty optional.
    EXPECT_FALSE(qm_language(QString()).has_value());
    EXPECT_FALSE(qm_language(QStringLiteral(" \n\t ")).has_value());
    EXPECT_EQ(qm_language(QStringLiteral("  This is a perfectly ordinary English sentence about the weather "
                                         "and the people who live in this quiet town.")),
        QStringLiteral("en"));
    // The English sentence that follows must not sway the answer: the German one in front decides.
    EXPECT_EQ(qm_language(QStringLiteral("Das ist ein ganz gew\u00f6hnlicher deutscher Satz \u00fcber das Wetter "
                                         "und die Leute, die in dieser ruhigen Stadt wohnen. This is followed by "
                                         "a perfectly ordinary English sentence about the weather in town.")),
        QStringLiteral("de"));
}

TEST(QMStringAnalysis, person_name_initials)
{
    // Initials come from the first and last word, in upper case, so "byron" is dropped and the
    // double space does no harm. A name with no letter at its start still gives something: "42
    // Street" gives just "4" and "!!!" gives "!".
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        { "Ada Lovelace", "AL" },
        { "ada  byron lovelace", "AL" },
        { "Grace", "G" },
        { "\u00c9mile Zola", "\u00c9Z" },
        { "42 Street", "4" },
        { "!!!", "!" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(abbreviatedPersonNameInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

TEST(QMStringTransforms, sha1_stops_at_nul)
{
    EXPECT_EQ(sha1Hash(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(sha1Hash(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // QString can hold a NUL in its middle, so this text has seven units, yet only the three
    // before the NUL count for the hash.
    QString withNul = QStringLiteral("abc");
    withNul.append(QChar(0)).append(QStringLiteral("def"));
    EXPECT_EQ(sha1Hash(withNul), sha1Hash(QStringLiteral("abc")));
    // The accented letter is two bytes in UTF-8 and one in Latin-1, so this comparison fails if
    // the text is hashed in another encoding.
    const QString unicode = QStringLiteral("caf\u00e9");
    EXPECT_EQ(sha1Hash(unicode),
        QString::fromLatin1(QCryptographicHash::hash(unicode.toUtf8(), QCryptographicHash::Sha1).toHex()));
    // SHA-1 gives 20 bytes, and each is written as two hexadecimal digits.
    EXPECT_EQ(sha1Hash(unicode).size(), 40);
}

TEST(QMStringTransforms, trailing_newlines_with_spaces_are_trimmed)
{
    // In the first row the two spaces before the first line feed stay, while all that follows
    // goes. A tab after the line feed prevents trimming. In "a\n\r\n" only the last line feed
    // goes, because the carriage return cuts it off from the earlier one.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "ab  \n  \n ", "ab  " },
        { "line\nmore", "line\nmore" },
        { "a\n\n\n", "a" },
        { "a\n\t", "a\n\t" },
        { "a\r\n", "a\r" },
        { "a\n\r\n", "a\n\r" },
        { "\n \n", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmingTrailingNewlines(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(QMStringTransforms, only_numbers_and_symbols)
{
    // Unicode classes "+" and "$" as symbols, not as punctuation, so they give false, while "-"
    // and the brackets are punctuation. The last digit is a surrogate pair and counts as a digit
    // only when both units are read as one character.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "12.5", true }, { "(3)", true }, { "", true }, { " 1,000 - 2\n", true },
        { "\u0663\u0664", true }, // Arabic-Indic digits
        { "+1", false }, { "1a", false }, { "$5", false },
        { "\U0001D7CE", true }, // mathematical bold digit zero (outside the BMP)
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOnlyNumbersAndSymbols(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(QMStringTransforms, range_conversions_respect_utf16_boundaries)
{
    // The units are "a" at 0, the pair at 1 and 2, and "b" at 3. An index range holds start and
    // end while a QMRange holds location and length, so the emoji is { 1, 3 } in one and { 1, 2 }
    // in the other.
    const QString text = QStringLiteral("a\U0001F600b");
    EXPECT_EQ(fullNSRange(text), (QMRange { 0, 4 }));
    EXPECT_EQ(fullRange(text), (QMStringIndexRange { 0, 4 }));
    EXPECT_EQ(nsRange(text, { 1, 3 }), (QMRange { 1, 2 }));

    const struct {
        QMRange utf16;
        std::optional<QMStringIndexRange> expected;
    } cases[] = {
        { { 1, 2 }, QMStringIndexRange { 1, 3 } },
        { { 0, 4 }, QMStringIndexRange { 0, 4 } },
        { { 4, 0 }, QMStringIndexRange { 4, 4 } },
        { { 2, 1 }, std::nullopt }, // starts inside the pair
        { { 1, 1 }, std::nullopt }, // ends inside the pair
        { { 3, 2 }, std::nullopt },
        { { QMNotFound, 0 }, std::nullopt },
        { { -1, 1 }, std::nullopt },
    };
    // An empty range at the very end, { 4, 0 }, is still inside the text; { 3, 2 } would end at 5
    // and is refused.
    for (const auto& c : cases)
        EXPECT_EQ(range(text, c.utf16), c.expected) << c.utf16.location << "," << c.utf16.length;
}

TEST(QMStringAnalysis, bool_value_reads_the_leading_sign_zeros_and_first_letter)
{
    // White space, then at most one sign, then zeros are passed over, and the next character
    // decides. "-007" reaches the 7 and is true; "0.5" reaches the point and is false; in "+-1"
    // the second sign is already the deciding character.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "YES", true },
        { "true", true },
        { "  t", true },
        { "1", true },
        { "-007", true },
        { "+9", true },
        { "NO", false },
        { "false", false },
        { "0", false },
        { "000", false },
        { "", false },
        { "   ", false },
        { "x1", false },
        { "+-1", false },
        { "--1", false },
        { "0.5", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm_boolValue(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(QMNumericStringCompare, digit_runs_order_by_value_in_both_directions)
{
    // Digit runs are compared as numbers and the rest as text: "12.8" comes before "12.10" because
    // 8 is less than 10. A text that merely continues the other comes after it, so "14" precedes
    // "14.0". A result of 0 does not mean identical text, as "007" and "7" show.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int order;
    } cases[] = {
        // Version numbers.
        { u"11.0", u"10.15", 1 },
        { u"10.15.7", u"11.0", -1 },
        { u"10.10", u"10.9", 1 },
        { u"14", u"14.0", -1 },
        { u"14.2.1", u"14.2.1", 0 },
        { u"12.8", u"12.10", -1 },
        { u"1.2a", u"1.2b", -1 },
        { u"100", u"99", 1 },
        { u"", u"1", -1 },
        { u"2", u"", 1 },
        { u"", u"", 0 },
        // Names in lists.
        { u"tag2", u"tag10", -1 },
        { u"tag10", u"tag10b", -1 },
        { u"a", u"1", 1 },
        // Leading zeros carry no value, and a run of zeros is zero.
        { u"007", u"7", 0 },
        { u"1.01", u"1.1", 0 },
        { u"000", u"0", 0 },
        { u"0009", u"10", -1 },
        // Runs longer than any integer type.
        { u"123456789012345678901234567890", u"123456789012345678901234567891", -1 },
        { u"99999999999999999999", u"100000000000000000000", -1 },
        // Digits of other scripts count by their value.
        { u"\u0662", u"\u0661\u0660", -1 },
        { u"\u0661\u0660", u"9", 1 },
        { u"\u0667", u"7", 0 },
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(QMCompareNumericStrings(a, b), c.order) << a.toStdString() << " vs " << b.toStdString();
        // Swapping the arguments must flip the sign exactly, which a sort relies on. The results
        // are compared with -1, 0 and 1, so any other positive or negative number fails too.
        EXPECT_EQ(QMCompareNumericStrings(b, a), -c.order) << b.toStdString() << " vs " << a.toStdString();
    }
}
