// The CSV layer: quoting on write, rows on read, and the value forms of
// the record's columns.

#include "core/services/Import/QMCSVError.h"
#include "core/services/Import/QMCSVText.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// Drains a reader into a list for the tests below, which check written text, parsed rows and
// column values against fixed expectations. It calls nextRow until the result is a failure or
// holds an empty optional, which marks the end of the text. Rows read before a failure are still
// returned, so a caller that passes no error pointer sees a failed read as a shorter list.
QList<QStringList> readCSVRows(const QString& text, QChar delimiter, std::optional<QMError>* error = nullptr)
{
    QList<QStringList> rows;
    QMCSVReader reader(text, delimiter);
    while (true) {
        QMResult<std::optional<QStringList>> row = reader.nextRow();
        if (!row) {
            if (error)
                *error = row.error();
            break;
        }
        if (!row->has_value())
            break;
        rows.append(**row);
    }
    return rows;
}

TEST(QMCSVText, fields_are_quoted_only_when_they_hold_a_delimiter_quote_or_line_break)
{
    struct Case {
        QStringList fields;
        QChar delimiter;
        const char* expected;
    };
    // An empty field is written bare, so { "plain", "" } ends in a comma. Quoting follows the
    // delimiter in use: with a semicolon, "a,b" stays bare and "c;d" is quoted. A quote inside a
    // quoted field is doubled.
    const Case cases[] = {
        { { "plain", "" }, u',', "plain,\n" },
        { { "a,b", "c" }, u',', "\"a,b\",c\n" },
        { { "say \"hi\"" }, u',', "\"say \"\"hi\"\"\"\n" },
        { { "two\nlines" }, u',', "\"two\nlines\"\n" },
        { { "crlf\r\nin" }, u',', "\"crlf\r\nin\"\n" },
        { { "lone\rcr" }, u',', "\"lone\rcr\"\n" },
        { { "a,b", "c;d" }, u';', "a,b;\"c;d\"\n" },
        { { "\xF0\x9F\x99\x82 emoji" }, u',', "\xF0\x9F\x99\x82 emoji\n" },
    };
    for (const Case& c : cases) {
        QString out;
        // appendRow adds to the string it is given and ends the row with a line feed, even after a
        // field that holds CRLF.
        QMCSVText::appendRow(out, c.fields, c.delimiter);
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.fields.join('|').toStdString();
    }
}

TEST(QMCSVText, every_written_row_reads_back_as_the_same_fields)
{
    const QList<QStringList> rows {
        { "a", "", "c" },
        { "quote \"inside\"", "comma, here", "line\nbreak" },
        { "crlf\r\nkept", "\r", "" },
        { QString::fromUtf8("\xF0\x9F\x8C\x8D"), "tab\there", "end" },
    };
    // The delimiter decides which fields need quotes: "comma, here" needs them with a comma,
    // "tab\there" with a tab. The second field "\r" and the empty last field must also survive all
    // three runs.
    for (const QChar delimiter : { QChar(u','), QChar(u';'), QChar(u'\t') }) {
        QString text;
        for (const QStringList& row : rows)
            QMCSVText::appendRow(text, row, delimiter);
        EXPECT_EQ(readCSVRows(text, delimiter), rows) << "delimiter " << int(delimiter.unicode());
    }
}

TEST(QMCSVText, rows_end_at_line_feed_or_crlf_and_an_open_quote_fails)
{
    // The last row, "e,f", has no line end and still counts as a row.
    EXPECT_EQ(readCSVRows(QStringLiteral("a,b\r\nc,d\ne,f"), u','),
        (QList<QStringList> { { "a", "b" }, { "c", "d" }, { "e", "f" } }));
    // A carriage return alone is part of the field.
    EXPECT_EQ(readCSVRows(QStringLiteral("a\rb,c\n"), u','), (QList<QStringList> { { "a\rb", "c" } }));
    std::optional<QMError> error;
    // The quote before "open" is not closed, so the comma and line feed after it belong to the
    // field and the text runs out inside it. The row already read is kept.
    const QList<QStringList> rows = readCSVRows(QStringLiteral("a,b\n\"open,c\n"), u',', &error);
    EXPECT_EQ(rows, (QList<QStringList> { { "a", "b" } }));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QMCSVFormatErrorDomain);
    EXPECT_EQ(error->code(), int(QMCSVFormatError::unterminatedQuotedField));
}

// Files written by hand or by other programs put quotes where a writer of
// this format never would; each reads as it always has.
TEST(QMCSVText, quotes_inside_fields_and_around_parts_of_them_read_as_written)
{
    struct Case {
        const char* text;
        QList<QStringList> rows;
    };
    // A quote opens a quoted field only as the field's first character; in say "hi" and end" it is
    // plain text. Text after the closing quote is joined on, so "quoted" tail reads as quoted
    // tail. Four quotes in a row make a field of one quote. The line "a,," has three fields and
    // "," has two, all empty but the first.
    const Case cases[] = {
        { "say \"hi\",b\n", { { "say \"hi\"", "b" } } },
        { "\"quoted\" tail,b\n", { { "quoted tail", "b" } } },
        { "\"\",\"\"\"\",\"a\"\"\"\n", { { "", "\"", "a\"" } } },
        { "\"two\nlines\",\"a,b\"\r\nnext", { { "two\nlines", "a,b" }, { "next" } } },
        { "a,,\n,\n", { { "a", "", "" }, { "", "" } } },
        { "lone\r", { { "lone\r" } } },
        { "end\"", { { "end\"" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCSVRows(QString::fromUtf8(c.text), u','), c.rows) << c.text;
}

TEST(QMCSVText, dates_are_written_in_utc_with_milliseconds_and_read_strictly)
{
    const QDateTime date(QDate(2021, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc());
    EXPECT_EQ(QMCSVText::formatDate(date), QStringLiteral("2021-03-04T05:06:07.089Z"));
    // Tokyo is nine hours ahead, so the same instant is 14:06:07.089 there; the text must come
    // back to 05:06 with Z.
    EXPECT_EQ(
        QMCSVText::formatDate(date.toTimeZone(QTimeZone("Asia/Tokyo"))), QStringLiteral("2021-03-04T05:06:07.089Z"));
    EXPECT_EQ(QMCSVText::parseDate(u"2021-03-04T05:06:07.089Z"), date);
    // An offset is accepted and applied: 07:06 at +02:00 is 05:06 in UTC.
    EXPECT_EQ(QMCSVText::parseDate(u"2021-03-04T07:06:07.089+02:00"), date);
    // Milliseconds, a zone and the T are required, the day must exist (30 February does not), and
    // leading space is not trimmed.
    for (const char16_t* bad : { u"2021-03-04T05:06:07Z", u"2021-03-04T05:06:07.089", u"2021-02-30T05:06:07.089Z",
             u"2021-03-04 05:06:07.089Z", u"yesterday", u" 2021-03-04T05:06:07.089Z" })
        EXPECT_FALSE(QMCSVText::parseDate(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(QMCSVText, numbers_take_their_shortest_round_trip_form)
{
    EXPECT_EQ(QMCSVText::formatDouble(12.5), QStringLiteral("12.5"));
    // Whole numbers keep a ".0", which marks the column's value as a decimal.
    EXPECT_EQ(QMCSVText::formatDouble(0.0), QStringLiteral("0.0"));
    EXPECT_EQ(QMCSVText::formatDouble(1e-05), QStringLiteral("1e-05"));
    EXPECT_EQ(QMCSVText::formatDouble(-3.0), QStringLiteral("-3.0"));
    // Widened to double, 0.1f would need many more digits to round-trip, so floats have their own
    // formatter.
    EXPECT_EQ(QMCSVText::formatFloat(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(QMCSVText::formatFloat(1013.25f), QStringLiteral("1013.25"));
    EXPECT_FALSE(QMCSVText::formatDouble(std::nan("")).has_value());
    EXPECT_FALSE(QMCSVText::formatFloat(std::numeric_limits<float>::infinity()).has_value());
    // The comparison is exact, with no tolerance: the shortest text must still give back the
    // identical double.
    for (const double value : { 45.123456789012, -0.5, 1e300, 6.02214076e23 })
        EXPECT_EQ(QMCSVText::parseDouble(*QMCSVText::formatDouble(value)), value);
    EXPECT_EQ(QMCSVText::parseFloat(*QMCSVText::formatFloat(45.123456f)), 45.123456f);
    for (const char16_t* bad : { u"", u"1,5", u"abc", u"nan", u"+1", u"1.5x" })
        EXPECT_FALSE(QMCSVText::parseDouble(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(QMCSVText::parseInteger(u"-42", -100, 100), -42);
    // The bounds are the caller's: 40000 is a valid integer but lies above 32767.
    EXPECT_FALSE(QMCSVText::parseInteger(u"40000", -32768, 32767).has_value());
    EXPECT_FALSE(QMCSVText::parseInteger(u"4.0", -100, 100).has_value());
}

TEST(QMCSVText, booleans_read_true_yes_false_no_in_any_case)
{
    // Unrecognised text gives nullopt, which a caller must keep apart from false. Numerals and
    // padded words count as unrecognised.
    const std::pair<const char16_t*, std::optional<bool>> cases[] = {
        { u"true", true },
        { u"YES", true },
        { u"Yes", true },
        { u"TRUE", true },
        { u"false", false },
        { u"no", false },
        { u"No", false },
        { u"maybe", std::nullopt },
        { u"1", std::nullopt },
        { u" true", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QMCSVText::parseBool(text), expected) << QString::fromUtf16(text).toStdString();
}

TEST(QMCSVText, windows_1252_keeps_accents_and_the_high_punctuation)
{
    // Bytes 0x80 to 0x9F are where this encoding departs from Latin-1: 0x80 is the euro sign and
    // 0x9C is œ. 0x81 has no character assigned and comes through as U+0081 instead of being
    // dropped.
    EXPECT_EQ(QMCSVText::decodeWindows1252(QByteArray("caf\xE9 \x80 \x93\x94 \x96 \x9C \x81")),
        QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\x93 \xC5\x93 \xC2\x81"));
}

} // namespace
