// Log arguments: "%@" descriptions, printf conversions, mismatched arguments, literal run-time
// text, array forms and non-ASCII text.
#include "core/foundation/Logging/QMLogArgument.h"

#include <gtest/gtest.h>

#include <climits>

namespace journal_test {
struct Place {
    QString name;
};
// A free function in the type's own namespace supplies the description, for a type that has no
// description member; Counter below covers the member form.
QString qmDescription(const Place& place)
{
    return QStringLiteral("<Place %1>").arg(place.name);
}
struct Counter {
    QString description() const { return QStringLiteral("counter"); }
};
} // namespace journal_test

// The compile-time argument count the format literals are checked against.
static_assert(qm_log_detail::argumentCountOfFormat("plain") == 0);
// "%%" takes no argument, so the three come from "%d", "%@" and "%5.2f".
static_assert(qm_log_detail::argumentCountOfFormat("%d %@ %% %5.2f") == 3);
// Each "*" takes an argument of its own: width, precision and then the string make three.
static_assert(qm_log_detail::argumentCountOfFormat("%*.*s") == 3);
static_assert(qm_log_detail::argumentCountOfFormat("100%") == 0);
// Neither "%n" nor an unknown letter asks for an argument. In printf "%n" would write through a
// pointer; here it is plain text.
static_assert(qm_log_detail::argumentCountOfFormat("%n %y") == 0);

TEST(QMLogArgument, object_placeholder_writes_each_type_description)
{
    const journal_test::Place place { QStringLiteral("Oslo") };
    // A typed null pointer, which reaches the formatter as a const char*; the bare nullptr further
    // down is a separate case with the same result.
    const char* nullText = nullptr;
    const QMError error = QMError::fromRecord(
        QStringLiteral("QMExampleErrorDomain"), 404, { { QMLocalizedDescriptionKey, QStringLiteral("Gone") } });
    // Fixed in UTC, so the expected "+0000" text is the same on every machine.
    const QDateTime date(QDate(2024, 3, 7), QTime(9, 5, 2), Qt::UTC);
    // The format calls run while the array is being initialised, so each row already holds
    // finished text and the loop only compares. The place rows pass the same object by value and
    // by pointer and must read alike, and an error wrapped in a QVariant must read like the bare
    // one.
    const struct {
        QString formatted;
        const char* expected;
    } cases[] = {
        { QMLogFormatValues("%@", QStringLiteral("qstring")), "qstring" },
        { QMLogFormatValues("%@", "literal"), "literal" },
        { QMLogFormatValues("%@", nullText), "(null)" },
        { QMLogFormatValues("%@", QByteArray("bytes \xc3\xa9")), "bytes \xc3\xa9" },
        { QMLogFormatValues("%@", std::string("std")), "std" },
        { QMLogFormatValues("%@", QVariant(42)), "42" },
        { QMLogFormatValues("%@", QVariant(QStringLiteral("v"))), "v" },
        { QMLogFormatValues("%@", QVariant()), "(null)" },
        { QMLogFormatValues("%@", QUrl(QStringLiteral("https://example.org/a?b=1"))), "https://example.org/a?b=1" },
        { QMLogFormatValues("%@", date), "2024-03-07 09:05:02 +0000" },
        { QMLogFormatValues("%@", error), "Error Domain=QMExampleErrorDomain Code=404 \"Gone\"" },
        { QMLogFormatValues("%@", QVariant::fromValue(error)), "Error Domain=QMExampleErrorDomain Code=404 \"Gone\"" },
        { QMLogFormatValues("%@", -17), "-17" },
        { QMLogFormatValues("%@", 2.5), "2.5" },
        { QMLogFormatValues("%@", true), "1" },
        { QMLogFormatValues("%@", nullptr), "(null)" },
        { QMLogFormatValues("%@", std::optional<int>()), "(null)" },
        { QMLogFormatValues("%@", std::optional<int>(3)), "3" },
        { QMLogFormatValues("%@", place), "<Place Oslo>" },
        { QMLogFormatValues("%@", &place), "<Place Oslo>" },
        { QMLogFormatValues("%@", journal_test::Counter()), "counter" },
        { QMLogFormatValues("%@", QStringList { "a", "b" }), "(a, b)" },
        { QMLogFormatValues("%@", QVariantMap { { "k", 1 }, { "l", "x" } }), "{k = 1; l = x}" },
        { QMLogFormatValues("%@", QUuid::fromString(QStringLiteral("{6f1c0b4e-0000-4000-8000-00000000abcd}"))),
            "6F1C0B4E-0000-4000-8000-00000000ABCD" },
    };
    // Expected texts are UTF-8 bytes: "\xc3\xa9" in the bytes row is one character, not two.
    for (const auto& c : cases)
        EXPECT_EQ(c.formatted, QString::fromUtf8(c.expected));
}

TEST(QMLogArgument, printf_conversions_have_their_usual_meaning)
{
    // Some rows need working out. "%hhd" keeps 8 bits, so 300 becomes 300 - 256 = 44, and "%hx"
    // keeps the low 16 bits of 0x12345, giving 2345. In the "*" row the arguments go in pairs:
    // width 4 with 1, width 3 with 2, precision 1 with 2.25. That last value is exact in binary,
    // so the tie rounds to the even digit and gives 2.2, not 2.3.
    const struct {
        QString formatted;
        const char* expected;
    } cases[] = {
        { QMLogFormatValues("%d|%i", -5, 7), "-5|7" },
        { QMLogFormatValues("%u", 5u), "5" },
        { QMLogFormatValues("%ld %lu", -6L, 6UL), "-6 6" },
        { QMLogFormatValues("%lld %llu", LLONG_MIN, ULLONG_MAX), "-9223372036854775808 18446744073709551615" },
        { QMLogFormatValues("%zu", std::size_t(12)), "12" },
        { QMLogFormatValues("%x %X %#x %o", 255, 255, 255, 8), "ff FF 0xff 10" },
        { QMLogFormatValues("%05d|%-4d|%+d", 42, 7, 3), "00042|7   |+3" },
        { QMLogFormatValues("%f", 1.5), "1.500000" },
        { QMLogFormatValues("%.2f", 3.14159), "3.14" },
        { QMLogFormatValues("%8.3f", -2.0), "  -2.000" },
        { QMLogFormatValues("%g %e", 0.0001, 12345.0), "0.0001 1.234500e+04" },
        { QMLogFormatValues("%c%c", 'o', 'k'), "ok" },
        { QMLogFormatValues("%s", "text"), "text" },
        { QMLogFormatValues("[%5s][%-5s][%.2s]", "ab", "ab", "abcdef"), "[   ab][ab   ][ab]" },
        { QMLogFormatValues("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 2.25), "   1|2  |2.2" },
        { QMLogFormatValues("100%% done"), "100% done" },
        { QMLogFormatValues("%hhd %hx", 300, 0x12345), "44 2345" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.formatted, QString::fromUtf8(c.expected));
    // The address is known only at run time, so the expected text is built from the pointer
    // itself: "0x" and lower-case hexadecimal digits.
    const int local = 0;
    EXPECT_EQ(QMLogFormatValues("%p", &local),
        QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&local), 16));
}

TEST(QMLogArgument, mismatched_arguments_are_written_as_descriptions)
{
    // In printf these mismatches are mostly undefined behaviour; here the argument's own type
    // decides. So "%f" with the integer 3 gives "3", not "3.000000". Between integers the
    // conversion still rules: -1 read as 32 unsigned bits is 4294967295, and UINT_MAX read as
    // signed is -1.
    const struct {
        QString formatted;
        const char* expected;
    } cases[] = {
        { QMLogFormatValues("%d", QStringLiteral("not a number")), "not a number" },
        { QMLogFormatValues("%f", 3), "3" },
        { QMLogFormatValues("%s", 3), "3" },
        { QMLogFormatValues("%c", QStringLiteral("xy")), "xy" },
        { QMLogFormatValues("%p", 12), "12" },
        { QMLogFormatValues("%d", nullptr), "(null)" },
        // Integers keep printf's reading of their bits.
        { QMLogFormatValues("%u", -1), "4294967295" },
        { QMLogFormatValues("%x", -1), "ffffffff" },
        { QMLogFormatValues("%llx", static_cast<long long>(-1)), "ffffffffffffffff" },
        { QMLogFormatValues("%d", UINT_MAX), "-1" },
        { QMLogFormatValues("%lu", 5), "5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.formatted, QString::fromUtf8(c.expected));
}

TEST(QMLogArgument, run_time_text_passed_as_argument_stays_literal)
{
    // Holds conversions that would each do something if the inserted text were scanned again, and
    // a "%%" that would shrink to one sign.
    const QString hostile = QStringLiteral("100%@ %d %n %s%%");
    EXPECT_EQ(QMLogFormatValues("%@", hostile), hostile);
    // The 3 must reach the "%d" of the format, not the one inside the inserted text that comes
    // before it.
    EXPECT_EQ(QMLogFormatValues("[%@] %d", hostile, 3), QStringLiteral("[100%@ %d %n %s%%] 3"));
    EXPECT_EQ(QMLogFormatMessage("%@", QVariantList { hostile }), hostile);
}

TEST(QMLogArgument, array_form_formats_variants_and_leaves_missing_conversions)
{
    EXPECT_EQ(QMLogFormatMessage("%@ has %d entries (%.1f%%)", QVariantList { QStringLiteral("Travel"), 12, 37.5 }),
        QStringLiteral("Travel has 12 entries (37.5%)"));
    // When the list runs out, the conversion stays in the output as written and the text after it
    // still follows.
    EXPECT_EQ(QMLogFormatMessage("a %@ b %d c", QVariantList { QStringLiteral("x") }), QStringLiteral("a x b %d c"));
    // Surplus arguments are ignored.
    EXPECT_EQ(QMLogFormatMessage("only %@", QVariantList { 1, 2, 3 }), QStringLiteral("only 1"));
    // The 64-bit value comes out whole although "%u" has no length modifier; a cut to 32 bits
    // would give 4294967295.
    EXPECT_EQ(QMLogFormatMessage("%u", QVariantList { QVariant::fromValue<quint64>(ULLONG_MAX) }),
        QStringLiteral("18446744073709551615"));
    EXPECT_EQ(QMLogFormatMessage("trailing %", QVariantList {}), QStringLiteral("trailing %"));
    // An argument is at hand, yet "%n" still stays as text.
    EXPECT_EQ(QMLogFormatMessage("%n", QVariantList { 1 }), QStringLiteral("%n"));
}

TEST(QMLogArgument, non_ascii_text_survives)
{
    // The format literal is read as UTF-8, two bytes for the first accented letter. The emoji lies
    // above U+FFFF and takes two UTF-16 units in a QString, which must stay together.
    EXPECT_EQ(QMLogFormatValues("Caf\xc3\xa9 %@", QStringLiteral("\u00e5\U0001F600")),
        QStringLiteral("Caf\u00e9 \u00e5\U0001F600"));
    // "%C" takes a whole code point, here a char32_t, where "%c" in the table above was given
    // plain chars.
    EXPECT_EQ(QMLogFormatValues("%C", U'\u00e9'), QStringLiteral("\u00e9"));
}
