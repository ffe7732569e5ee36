// JSON equality of texts and dictionaries, the UTC JSON formatter and the EXIF formatter's current
// zone.
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/JSON/QMJSONEquality.h"

#include <gtest/gtest.h>

#include <limits>

// Checks JSON equality on two levels, as texts and as optional dictionaries, and then two
// ready-made date formatters. The equality tests run each table row in both directions, so a
// comparison that favours one side shows up. The formatter tests go from date to text and back,
// and change the zone of a formatter to show which part of its behaviour depends on it.
TEST(QMJSONEquality, texts_compare_by_content)
{
    // Numbers compare by value, so 1 equals 1.0, but true is not 1 and "1" is not 1. Key order and
    // spacing are ignored, array order is not, and a key holding null differs from a missing key.
    // Texts that do not parse are compared as they stand: "not json" equals itself, yet one extra
    // space makes it different.
    const struct {
        const char* a;
        const char* b;
        bool expected;
    } cases[] = {
        { R"({"a":1,"b":[1,2]})", R"({ "b" : [1, 2], "a" : 1.0 })", true },
        { R"({"a":1})", R"({"a":1,"b":null})", false },
        { R"({"a":null})", R"({})", false },
        { R"([1,2])", R"([2,1])", false },
        { R"("x")", R"( "x" )", true },
        { "3", "3.0", true },
        { "true", "1", false },
        { "null", " null", true },
        { "not json", "not json", true },
        { "not json", "not  json", false },
        { "{", "{}", false },
        { R"({"a":"1"})", R"({"a":1})", false },
        // nlohmann compares a signed and an unsigned integer after a cast.
        { "18446744073709551615", "-1", false },
        { R"({"a":[18446744073709551615]})", R"({"a":[-1]})", false },
        { "9223372036854775808", "9223372036854775808.0", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEqualToJSON(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(isEqualToJSON(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.expected) << c.b << " vs " << c.a;
    }
    // An absent text differs from any text given here, even from an empty object.
    EXPECT_FALSE(isEqualToJSON(QStringLiteral("{}"), std::nullopt));
}

TEST(QMJSONEquality, dictionaries_compare_deeply_and_absent_keys_matter)
{
    const QVariantMap base { { QStringLiteral("n"), 1 },
        { QStringLiteral("list"),
            QVariantList { QStringLiteral("a"), QVariantMap { { QStringLiteral("x"), true } } } } };
    QVariantMap sameWithDouble = base;
    // The integer 1 turned into a double must still compare equal, since JSON has a single number
    // type.
    sameWithDouble[QStringLiteral("n")] = 1.0;
    QVariantMap withEmptyValue = base;
    // An extra key counts as a difference even when its value is empty or null, so absent and null
    // must not be merged.
    withEmptyValue[QStringLiteral("extra")] = QString();
    QVariantMap withNull = base;
    withNull[QStringLiteral("extra")] = QVariant::fromValue(nullptr);
    QVariantMap nestedDifference = base;
    nestedDifference[QStringLiteral("list")]
        = QVariantList { QStringLiteral("a"), QVariantMap { { QStringLiteral("x"), false } } };
    QVariantMap boolForNumber = base;
    // QVariant can convert true to 1; the comparison has to keep the two types apart.
    boolForNumber[QStringLiteral("n")] = true;
    QVariantMap unsignedNumber = base;
    unsignedNumber[QStringLiteral("n")] = 1ULL;
    QVariantMap largestUnsigned = base;
    // Cast to a signed 64-bit integer, this value becomes -1, so a comparison made after such a
    // cast would wrongly match it with minusOne below.
    largestUnsigned[QStringLiteral("n")] = std::numeric_limits<quint64>::max();
    QVariantMap minusOne = base;
    minusOne[QStringLiteral("n")] = -1;

    // Two absent dictionaries are equal, but an absent one is not the same as an empty one.
    const struct {
        std::optional<QVariantMap> a;
        std::optional<QVariantMap> b;
        bool expected;
    } cases[] = {
        { std::nullopt, std::nullopt, true },
        { std::nullopt, QVariantMap {}, false },
        { QVariantMap {}, std::nullopt, false },
        { QVariantMap {}, QVariantMap {}, true },
        { base, sameWithDouble, true },
        { base, unsignedNumber, true },
        { base, withEmptyValue, false },
        { base, withNull, false },
        { base, nestedDifference, false },
        { base, boolForNumber, false },
        { largestUnsigned, minusOne, false },
        { largestUnsigned, largestUnsigned, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(JSONDictsAreEqual(cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
        EXPECT_EQ(JSONDictsAreEqual(cases[i].b, cases[i].a), cases[i].expected) << "case " << i;
    }
}

TEST(QMDateFormatter, json_formatter_writes_and_reads_utc)
{
    QMDateFormatter formatter = JSONDateFormatter();
    const QDateTime midnight(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(formatter.stringFromDate(midnight), QStringLiteral("2020-01-01T00:00:00Z"));
    // Milliseconds are cut off, not rounded: 999 of them still give second 00.
    EXPECT_EQ(formatter.stringFromDate(midnight.addMSecs(999)), QStringLiteral("2020-01-01T00:00:00Z"));
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2021-07-04T18:05:09Z")),
        QDateTime(QDate(2021, 7, 4), QTime(18, 5, 9), Qt::UTC));
    // Reading is strict. A missing Z, a fraction of a second, month 13 and an empty text each give
    // no date instead of a guess.
    for (const char* bad : { "2021-07-04T18:05:09", "2021-07-04T18:05:09.5Z", "2021-13-04T18:05:09Z", "junk", "" })
        EXPECT_FALSE(formatter.dateFromString(QString::fromLatin1(bad)).has_value()) << bad;

    // Each call gives an independent formatter.
    formatter.setTimeZone(QTimeZone("Europe/Paris"));
    // Paris is one hour ahead in January, so the digits move to 01:00 while the Z is still
    // written. The text therefore states true UTC just as long as the formatter's zone is left
    // alone.
    EXPECT_EQ(formatter.stringFromDate(midnight), QStringLiteral("2020-01-01T01:00:00Z"));
    EXPECT_EQ(JSONDateFormatter().stringFromDate(midnight), QStringLiteral("2020-01-01T00:00:00Z"));
}

TEST(QMDateFormatter, exif_formatter_uses_the_current_zone)
{
    const QMDateFormatter formatter = EXIFDateFormatter();
    EXPECT_EQ(formatter.dateFormat(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    EXPECT_EQ(formatter.localeIdentifier(), QStringLiteral("en_US_POSIX"));
    // No zone is stored in the formatter, so parsing and writing fall back to the system's; the
    // local date below is built in that same zone to hold on any machine.
    EXPECT_FALSE(formatter.timeZone().has_value());
    const QDateTime local(QDate(2020, 1, 1), QTime(12, 30), QTimeZone::systemTimeZone());
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2020:01:01 12:30:00")), local);
    EXPECT_EQ(formatter.stringFromDate(local), QStringLiteral("2020:01:01 12:30:00"));

    QMDateFormatter fixed = EXIFDateFormatter();
    fixed.setTimeZone(QTimeZone(2 * 3600));
    // Once a zone is set it replaces the system's: 12:30 at GMT+2 is 10:30 GMT.
    EXPECT_EQ(fixed.dateFromString(QStringLiteral("2020:01:01 12:30:00")),
        QDateTime(QDate(2020, 1, 1), QTime(10, 30), Qt::UTC));
}
