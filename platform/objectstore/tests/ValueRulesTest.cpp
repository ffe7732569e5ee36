// The value rules: text folding and order, text operators, canonical values and conversions, and
// comparison rules.
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/objectstore/value/TextOperators.h"
#include "platform/objectstore/value/Values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <limits>

using namespace platform;

namespace {
// These are single options; tests combine them with | into a ComparisonOptions set, and {} means
// an exact comparison.
constexpr auto kCase = ComparisonOption::CaseInsensitive;
constexpr auto kDiacritics = ComparisonOption::DiacriticInsensitive;
} // namespace

TEST(TextFolding, folds_case_and_diacritics_beyond_ascii)
{
    // The outcome is whether the two folded texts are equal; the folded form itself is not fixed
    // by the table.
    struct Case {
        QString a, b;
        ComparisonOptions options;
        bool equal;
    };
    // Folding may change the length: "Straße" has six letters and "STRASSE" seven, yet both fold
    // to the same text. The accent rows show that the options act independently: "résumé" and
    // "resume" need only the diacritic option, while a capital R needs the case option as well.
    // The NUL rows give an explicit length, because a plain literal would end at the NUL.
    const Case cases[] = {
        { "Straße", "STRASSE", kCase, true }, // full case folding
        { "Straße", "STRASSE", {}, false },
        { "résumé", "Resume", kCase, false },
        { "résumé", "Resume", kCase | kDiacritics, true },
        { "résumé", "resume", kDiacritics, true },
        { "Résumé", "resume", kDiacritics, false }, // [d] alone keeps case
        { "e\u0301", "\u00e9", kCase, true }, // any option compares canonical forms
        { "e\u0301", "\u00e9", {}, false }, // without options: code points
        { "ΩMEGA", "ωmega", kCase, true },
        { "\u01c5", "\u01c6", kCase, true }, // titlecase digraph
        { "naïve", "NAIVE", kCase | kDiacritics, true },
        { QString::fromUtf8("a\0b", 3), QString::fromUtf8("A\0B", 3), kCase, true }, // NUL is just a character
        { QString::fromUtf8("a\0b", 3), "ab", kCase, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " vs " + c.b.toStdString());
        EXPECT_EQ(foldText(c.a, c.options) == foldText(c.b, c.options), c.equal);
    }
}

TEST(TextFolding, orders_by_code_point_and_sanitizes_lone_surrogates)
{
    // U+1F600 (a surrogate pair in UTF-16) sorts after U+FFFD by code point,
    // although its first UTF-16 unit is smaller.
    EXPECT_GT(compareText(QString::fromUtf8("\U0001F600"), QString(QChar(0xFFFD))), 0);
    // The reverse trap to the line above: U+E000 is the smaller code point, but as a UTF-16 unit
    // 0xE000 is larger than 0xD83D, the first unit of the pair.
    EXPECT_LT(compareText(QString(QChar(0xE000)), QString::fromUtf8("\U0001F600")), 0);
    EXPECT_LT(compareText("ab", "abc"), 0);
    EXPECT_EQ(compareText("abc", "abc"), 0);
    // Without options capitals come first, as "B" is 0x42 and "a" is 0x61.
    EXPECT_LT(compareText("B", "a"), 0);

    const QString lone = QString("a") + QChar(0xD800) + "b";
    // A lone surrogate is replaced one for one, so the text keeps its length and its neighbours
    // stay in place.
    EXPECT_EQ(sanitizedText(lone), QString("a") + QChar(0xFFFD) + "b");
    const QString pair = QString::fromUtf8("x\U0001F600");
    EXPECT_EQ(sanitizedText(pair), pair);
    // Normalising a string value applies the same clean-up, so normalised strings hold no lone
    // surrogates either.
    EXPECT_EQ(normalizedValue(lone).toString(), sanitizedText(lone));

    // Long text is scanned in blocks: a lone unit anywhere in a block, in
    // the tail after the last block, or a pair split across two blocks.
    for (const qsizetype at : { 0, 31, 32, 63, 64, 70, 99 }) {
        SCOPED_TRACE(at);
        QString text(100, QChar('x'));
        // Even positions get a lone high surrogate and odd ones a lone low one, so both kinds are
        // tried. Position 99 is the very last unit, with nothing after it to pair with.
        text[at] = QChar(at % 2 ? 0xDC00 : 0xD800);
        QString expected = text;
        expected[at] = QChar(0xFFFD);
        EXPECT_EQ(sanitizedText(text), expected);
    }
    QString split(100, QChar('x'));
    // Units 31 and 32 form the pair for U+1F600. A boundary between them exists for blocks of 8,
    // 16 or 32 units, and a scan that judged each block by itself would wrongly replace both
    // halves.
    split[31] = QChar(0xD83D);
    split[32] = QChar(0xDE00);
    EXPECT_EQ(sanitizedText(split), split);
}

TEST(TextOperators, match_prefixes_suffixes_substrings_and_wildcards)
{
    using Op = PredicateOperatorType;
    struct Case {
        Op op;
        QString value, pattern;
        ComparisonOptions options;
        bool matches;
    };
    // LIKE has to cover the whole value: * stands for any run, even an empty one, ? for exactly
    // one code point, and a backslash makes the next character literal. The SQL wildcards % and _
    // have no special meaning in any operator. The long row of a's has no c to find; a matcher
    // that tried every way of sharing the a's among the stars would take far too long on it.
    const Case cases[] = {
        { Op::BeginsWith, "Straße 5", "STRASSE", kCase, true },
        { Op::BeginsWith, "abc", "", {}, true },
        { Op::BeginsWith, "abc", "abcd", {}, false },
        { Op::EndsWith, "Café", "CAFE", kCase | kDiacritics, true },
        { Op::EndsWith, "Café", "e", {}, false },
        { Op::Contains, "100% sure", "0% s", {}, true },
        { Op::Contains, "a_b", "a%b", {}, false },
        { Op::Contains, "", "", {}, true },
        { Op::Contains, QString::fromUtf8("x\0y", 3), QString(QChar(0)), {}, true },
        { Op::Contains, "xy", QString(QChar(0)), {}, false },
        { Op::Like, "abc", "a*c", {}, true },
        { Op::Like, "abc", "a?c", {}, true },
        { Op::Like, "ac", "a?c", {}, false },
        { Op::Like, "abc", "*", {}, true },
        { Op::Like, "", "*", {}, true },
        { Op::Like, "", "", {}, true },
        { Op::Like, "x", "", {}, false },
        { Op::Like, "a*c", "a\\*c", {}, true }, // escaped star is literal
        { Op::Like, "abc", "a\\*c", {}, false },
        { Op::Like, "a?", "a\\?", {}, true },
        { Op::Like, "a\\b", "a\\\\b", {}, true },
        { Op::Like, "ÀBC", "a*", kCase | kDiacritics, true },
        { Op::Like, "x\U0001F600y", "x?y", {}, true }, // ? is one code point, not one UTF-16 unit
        { Op::Like, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", {}, false },
        { Op::Like, "mississippi", "*sip*", {}, true },
        { Op::Like, "abc", "ABC", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.value + " / " + c.pattern).toStdString());
        // The arguments go in as operator, options, value, pattern, whereas the table lists the
        // options last.
        EXPECT_EQ(matchText(c.op, c.options, c.value, c.pattern), c.matches);
    }
    // An escaped text must match itself and nothing longer. The second check is the telling one:
    // left unescaped, "**" would also match "**x".
    for (const QString& text : { QStringLiteral("a*b?c\\d"), QStringLiteral("**"), QStringLiteral("plain") }) {
        EXPECT_TRUE(matchText(Op::Like, {}, text, escapedLikePattern(text)));
        EXPECT_FALSE(matchText(Op::Like, {}, text + "x", escapedLikePattern(text)));
    }
}

TEST(ValueNormalization, gives_one_canonical_form_per_kind)
{
    struct Case {
        const char* label;
        QVariant input;
        QVariant expected;
    };
    // This is 11:00:00.250 in UTC. It is checked apart from the table because date-times compare
    // by instant, so equality alone would not show whether the value was moved to UTC.
    const QDateTime berlin = QDateTime::fromString("2024-03-01T12:00:00.250+01:00", Qt::ISODateWithMs);
    // Integers become qint64, and an unsigned value too large for that becomes a double. Null and
    // empty differ for strings: a null string turns into the null value, while "" remains a
    // string. An empty URL and an invalid date become null, but the nil UUID does not.
    const Case cases[] = {
        { "int", QVariant(int(5)), QVariant::fromValue<qint64>(5) },
        { "unsigned beyond qint64", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()),
            QVariant(18446744073709551615.0) },
        { "float", QVariant(1.5f), QVariant(1.5) },
        { "NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant() },
        { "null string", QVariant(QString()), QVariant() },
        { "empty string", QVariant(QString("")), QVariant(QString("")) },
        { "null bytes", QVariant(QByteArray()), QVariant() },
        { "invalid date", QVariant(QDateTime()), QVariant() },
        { "empty URL", QVariant(QUrl()), QVariant() },
        { "nullptr", QVariant::fromValue(nullptr), QVariant() },
        { "nil UUID stays a value", QVariant(QUuid()), QVariant(QUuid()) },
        { "string list", QVariant(QStringList { "a", "b" }), QVariant(QVariantList { "a", "b" }) },
        { "object ID list", QVariant::fromValue(QList<ManagedObjectID> { ManagedObjectID::permanent("Tag", 2) }),
            QVariant(QVariantList { QVariant::fromValue(ManagedObjectID::permanent("Tag", 2)) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QVariant normalized = normalizedValue(c.input);
        // The types are compared as well because QVariant treats equal numbers of different types
        // as equal: an int 5 left unconverted would pass the value check against a qint64 5.
        EXPECT_EQ(normalized.metaType(), c.expected.metaType());
        EXPECT_EQ(normalized, c.expected);
    }
    const QDateTime utc = normalizedValue(berlin).toDateTime();
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc, berlin);
}

TEST(ValueNormalization, converts_values_for_attribute_types_with_range_checks)
{
    struct Case {
        QVariant value;
        AttributeType type;
        bool ok;
        QVariant expected;
    };
    // Integer attributes of every width yield a qint64 after the range check: 32767 fits Integer16
    // and 32768 is refused, not wrapped. A double is accepted only when it is whole, so 3.5 fails
    // instead of being rounded. Text is never parsed as a number, any nonzero number is true, and
    // null passes for a date attribute.
    const Case cases[] = {
        { QVariant(32767), AttributeType::Integer16, true, QVariant::fromValue<qint64>(32767) },
        { QVariant(32768), AttributeType::Integer16, false, {} },
        { QVariant(-2147483648LL), AttributeType::Integer32, true, QVariant::fromValue<qint64>(-2147483648LL) },
        { QVariant(2147483648LL), AttributeType::Integer32, false, {} },
        { QVariant(3.0), AttributeType::Integer64, true, QVariant::fromValue<qint64>(3) },
        { QVariant(3.5), AttributeType::Integer64, false, {} },
        { QVariant(2), AttributeType::Boolean, true, QVariant(true) },
        { QVariant(7), AttributeType::Double, true, QVariant(7.0) },
        { QVariant(QString("7")), AttributeType::Integer32, false, {} },
        { QVariant(QUrl("https://x")), AttributeType::String, false, {} },
        { QVariant(), AttributeType::Date, true, QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeValue(c.value).toStdString() + " as " + attributeTypeName(c.type).toStdString());
        const QMResult<QVariant> converted = valueForAttributeType(c.value, c.type);
        // This has to be an assertion: the lines below read the converted value, which exists only
        // on success.
        ASSERT_EQ(converted.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*converted, c.expected);
            EXPECT_EQ(converted->metaType(), c.expected.metaType());
        }
    }
}

TEST(ComparisonRules, follow_the_null_kind_and_number_rules)
{
    using Op = PredicateOperatorType;
    const QVariant null;
    const QVariant one = QVariant::fromValue<qint64>(1);
    // No double can hold this number; converted, it would round to 2^53. The cases using it
    // therefore fail if an integer is turned into a double before comparing.
    const QVariant big = QVariant::fromValue<qint64>(9007199254740993LL); // 2^53 + 1
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    struct Case {
        const char* label;
        Op op;
        QVariant lhs, rhs;
        bool result;
    };
    // Null equals only null, and ordering against it is false, even null >= null. Values of
    // different kinds are unequal and unordered, but booleans, integers and doubles count as one
    // kind. For -1 > -1.5, cutting the double to -1 would make the two equal. Byte 0xff must rank
    // above "a", which a signed comparison would reverse. IN applies the same equality to each
    // member, so null is found in a list that contains null.
    const Case cases[] = {
        { "null == null", Op::EqualTo, null, null, true },
        { "null != null", Op::NotEqualTo, null, null, false },
        { "null == 1", Op::EqualTo, null, one, false },
        { "null != 1", Op::NotEqualTo, null, one, true },
        { "null < 1", Op::LessThan, null, one, false },
        { "null >= null", Op::GreaterThanOrEqualTo, null, null, false },
        { "null BEGINSWITH ''", Op::BeginsWith, null, QString(""), false },
        { "1 == 1.0", Op::EqualTo, one, 1.0, true },
        { "true == 1", Op::EqualTo, true, one, true },
        { "false < 0.5", Op::LessThan, false, 0.5, true },
        { "2^53+1 > 2^53 as double", Op::GreaterThan, big, 9007199254740992.0, true },
        { "2^53+1 != 2^53 as double", Op::NotEqualTo, big, 9007199254740992.0, true },
        { "int max < 2^63 as double", Op::LessThan, QVariant::fromValue(std::numeric_limits<qint64>::max()),
            9223372036854775808.0, true },
        { "-2 < -1.5", Op::LessThan, QVariant::fromValue<qint64>(-2), -1.5, true },
        { "-1 > -1.5", Op::GreaterThan, QVariant::fromValue<qint64>(-1), -1.5, true },
        { "'1' == 1 (kinds differ)", Op::EqualTo, QString("1"), one, false },
        { "'1' != 1 (kinds differ)", Op::NotEqualTo, QString("1"), one, true },
        { "'1' < 2 (kinds differ)", Op::LessThan, QString("1"), QVariant::fromValue<qint64>(2), false },
        { "dates by instant", Op::LessThan, t0, t0.addMSecs(1), true },
        { "date vs number", Op::EqualTo, t0, QVariant::fromValue<qint64>(1000), false },
        { "bytes memcmp then length", Op::LessThan, QByteArray("ab"), QByteArray("abc"), true },
        { "bytes unsigned", Op::GreaterThan, QByteArray("\xff"), QByteArray("a"), true },
        { "uuid by bytes", Op::LessThan, QUuid("{00000000-0000-0000-0000-000000000001}"),
            QUuid("{10000000-0000-0000-0000-000000000000}"), true },
        { "url vs its text", Op::EqualTo, QUrl("https://a"), QString("https://a"), false },
        { "url prefix", Op::BeginsWith, QUrl("https://a/b"), QString("https://"), true },
        { "objects equal", Op::EqualTo, QVariant::fromValue(ManagedObjectID::permanent("Tag", 1)),
            QVariant::fromValue(ManagedObjectID::permanent("Tag", 1)), true },
        { "same key, other entity", Op::EqualTo, QVariant::fromValue(ManagedObjectID::permanent("Tag", 1)),
            QVariant::fromValue(ManagedObjectID::permanent("Entry", 1)), false },
        { "objects are not ordered", Op::LessThan, QVariant::fromValue(ManagedObjectID::permanent("Tag", 1)),
            QVariant::fromValue(ManagedObjectID::permanent("Tag", 2)), false },
        { "IN with null member", Op::In, null, QVariantList { one, null }, true },
        { "IN mixed kinds", Op::In, one, QVariantList { QString("1"), 1.0 }, true },
        { "IN empty", Op::In, one, QVariantList {}, false },
        { "IN non-collection", Op::In, one, one, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both operands are normalised first, so the rules are tried on canonical kinds, such as a
        // qint64 where the table has an int. The table uses no text options; those follow below.
        EXPECT_EQ(evaluateComparison(c.op, {}, normalizedValue(c.lhs), normalizedValue(c.rhs)), c.result);
    }
    EXPECT_TRUE(evaluateComparison(Op::EqualTo, kCase | kDiacritics, QString("Émile"), QString("emile")));
    EXPECT_TRUE(evaluateComparison(Op::In, kCase, QString("TAG"), QVariantList { QString("x"), QString("tag") }));
    // The options also affect ordering: folded, "a" comes before "b". In the last check nothing is
    // folded, and "a" (0x61) comes after "B" (0x42).
    EXPECT_TRUE(evaluateComparison(Op::LessThan, kCase, QString("a"), QString("B")));
    EXPECT_FALSE(evaluateComparison(Op::LessThan, {}, QString("a"), QString("B")));
}
