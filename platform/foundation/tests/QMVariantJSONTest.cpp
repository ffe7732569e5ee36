// The JSON bridge: value kinds, failures and the lenient form, edge and non-finite values, depth
// limits, and equality.
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// Both the text and the JSON type are checked, since -7 and 7U reach different integer types that
// the text alone would not show. A char becomes its number, 65, and not a string.
TEST(QMVariantJSON, values_become_json_values_of_their_kind)
{
    using Type = nlohmann::json::value_t;
    // Objects are written with sorted keys, because nlohmann::json keeps them in an ordered map.
    // That makes the QVariantHash row stable although the hash has no fixed order. 0.5F is exact
    // in binary, so widening it to double adds no digits.
    const struct {
        QVariant value;
        const char* json;
        Type type;
    } cases[] = {
        { QVariant(), "null", Type::null },
        { QVariant::fromValue(nullptr), "null", Type::null },
        { true, "true", Type::boolean },
        { QVariant::fromValue(char('A')), "65", Type::number_integer },
        { QVariant::fromValue(qint8(-3)), "-3", Type::number_integer },
        { QVariant::fromValue(quint8(200)), "200", Type::number_unsigned },
        { QVariant::fromValue(short(-300)), "-300", Type::number_integer },
        { -7, "-7", Type::number_integer },
        { std::numeric_limits<qint64>::min(), "-9223372036854775808", Type::number_integer },
        { 7U, "7", Type::number_unsigned },
        { std::numeric_limits<quint64>::max(), "18446744073709551615", Type::number_unsigned },
        { 2.5, "2.5", Type::number_float },
        { 0.5F, "0.5", Type::number_float },
        { QStringLiteral("\u00e9"), "\"\u00e9\"", Type::string },
        { QStringList { QStringLiteral("a"), QStringLiteral("b") }, R"(["a","b"])", Type::array },
        { QVariantList { 1, QVariant(), QVariantList { false } }, "[1,null,[false]]", Type::array },
        { QVariantMap { { QStringLiteral("b"), QVariantMap { { QStringLiteral("c"), QVariantList {} } } },
              { QStringLiteral("a"), QVariant::fromValue(nullptr) } },
            R"({"a":null,"b":{"c":[]}})", Type::object },
        { QVariantHash { { QStringLiteral("z"), 1 }, { QStringLiteral("y"), 2 } }, R"({"y":2,"z":1})", Type::object },
    };
    for (const auto& c : cases) {
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(c.value);
        // The lines below read the value, and reading it from a failed result would stop the whole
        // program.
        ASSERT_TRUE(json.ok()) << c.json;
        EXPECT_EQ(json->dump(), c.json);
        EXPECT_EQ(json->type(), c.type) << c.json;
    }
}

TEST(QMVariantJSON, values_without_a_json_form_fail_naming_the_cause)
{
    // depth counts the lists wrapped around the innermost empty one: nested(2) is [[[]]], with the
    // empty list at depth 2 when the top is 0.
    const auto nested = [](int depth) {
        QVariant value = QVariantList {};
        for (int level = 0; level < depth; ++level)
            value = QVariantList { value };
        return value;
    };
    // The cause is looked up as part of the message. The "deep" row shows that a bad value inside
    // a map and a list fails the whole conversion and is still named by its type.
    const struct {
        QVariant value;
        const char* cause;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), "Invalid number value" },
        { -std::numeric_limits<float>::infinity(), "Invalid number value" },
        { QDate(2024, 1, 2), "Invalid type in JSON write (QDate)" },
        { QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC), "Invalid type in JSON write (QDateTime)" },
        { QByteArray("raw"), "Invalid type in JSON write (QByteArray)" },
        { QUrl(QStringLiteral("https://example.com")), "Invalid type in JSON write (QUrl)" },
        { QVariantMap { { QStringLiteral("deep"), QVariantList { QByteArray("raw") } } }, "(QByteArray)" },
        { nested(QMVariantJSONMaximumDepth + 1), "nesting is too deep" },
    };
    for (const auto& c : cases) {
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(c.value);
        ASSERT_FALSE(json.ok()) << c.cause;
        // The failures share one domain and code, so only the message tells them apart.
        EXPECT_TRUE(json.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError)) << c.cause;
        EXPECT_TRUE(json.error().localizedDescription().contains(QLatin1String(c.cause)))
            << c.cause << " / " << json.error().localizedDescription().toStdString();
    }
    // One wrapper fewer than in the last row passes, which fixes the limit from both sides.
    EXPECT_TRUE(qm_JSONFromVariant(nested(QMVariantJSONMaximumDepth)).ok());
}

// Non-finite numbers become null; dates, bytes and URLs become strings. Values that have a JSON
// form keep it, up to the largest unsigned 64-bit number.
TEST(QMVariantJSON, the_lenient_form_keeps_what_has_no_json_form_as_text)
{
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    // In the braces for "deep", nlohmann::json reads a list of pairs that start with a string as
    // an object. The inner list has three elements, so it becomes an array.
    const struct {
        QVariant value;
        nlohmann::json expected;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), nullptr },
        { -std::numeric_limits<float>::infinity(), nullptr },
        { QDate(2024, 1, 2), "2024-01-02" },
        { when, QVariant(when).toString().toStdString() },
        { QByteArray("raw"), "raw" },
        { QUrl(QStringLiteral("https://example.com/a b")), "https://example.com/a b" },
        // Deep inside, the odd value alone changes; its neighbours keep their kinds.
        { QVariantMap { { QStringLiteral("deep"), QVariantList { QByteArray("raw"), 7, true } } },
            { { "deep", { "raw", 7, true } } } },
        { QVariant::fromValue(quint64(18446744073709551615ull)), 18446744073709551615ull },
    };
    for (const auto& c : cases) {
        const QMResult<nlohmann::json> json = qm_LenientJSONFromVariant(c.value);
        // A row is expected to succeed even where the strict form fails.
        ASSERT_TRUE(json.ok()) << c.expected.dump();
        EXPECT_EQ(*json, c.expected) << json->dump();
    }
    QVariant tooDeep = QVariantList {};
    // The loop runs from 0 through the limit, so it adds one wrapper more than the limit names.
    // Being lenient covers odd values, not depth.
    for (int level = 0; level <= QMVariantJSONMaximumDepth; ++level)
        tooDeep = QVariantList { tooDeep };
    EXPECT_FALSE(qm_LenientJSONFromVariant(tooDeep).ok());
}

// Each edge value travels QVariant -> JSON -> text -> JSON -> QVariant and
// must come back with the same type and value, and the text in between must
// be the one other programs read.
TEST(QMVariantJSON, edge_values_survive_the_round_trip_through_text)
{
    // The largest signed value and the one after it stand side by side in the table:
    // 9223372036854775807 must come back signed, and 9223372036854775808 only fits unsigned.
    const qint64 int64Max = std::numeric_limits<qint64>::max();
    // The type read back follows from the JSON text and not from the type that went in, so an
    // invalid QVariant comes back as a valid one holding nullptr.
    const struct {
        QVariant value;
        const char* text;
        QMetaType::Type readBackType;
    } cases[] = {
        { std::numeric_limits<qint64>::min(), "-9223372036854775808", QMetaType::LongLong },
        { int64Max, "9223372036854775807", QMetaType::LongLong },
        { QVariant::fromValue(quint64(int64Max) + 1), "9223372036854775808", QMetaType::ULongLong },
        { std::numeric_limits<quint64>::max(), "18446744073709551615", QMetaType::ULongLong },
        { QVariant::fromValue(qint64(9007199254740993LL)), "9007199254740993", QMetaType::LongLong },
        { -0.0, "-0.0", QMetaType::Double },
        { QVariant::fromValue(nullptr), "null", QMetaType::Nullptr },
        { QVariant(), "null", QMetaType::Nullptr },
        { QVariantMap { { QStringLiteral("n"), QVariant::fromValue(nullptr) } }, R"({"n":null})",
            QMetaType::QVariantMap },
    };
    for (const auto& c : cases) {
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(c.value);
        ASSERT_TRUE(json.ok()) << c.text;
        const QByteArray text = qm_CompactJSONText(*json);
        // The exact text is compared, so "-0.0" must keep both its sign and its fraction. Without
        // the fraction it would read as an integer.
        EXPECT_EQ(text.toStdString(), c.text);
        const QMResult<nlohmann::json> parsed = qm_ParseJSON(text);
        ASSERT_TRUE(parsed.ok()) << c.text;
        const QMResult<QVariant> back = qm_VariantFromJSON(*parsed);
        ASSERT_TRUE(back.ok()) << c.text;
        EXPECT_EQ(back->typeId(), c.readBackType) << c.text;
        // An invalid QVariant does not come back invalid, so for that row only the type is
        // checked.
        if (c.value.isValid()) {
            // This comparison cannot see the sign of zero, because 0.0 == -0.0 holds for doubles.
            // That is why signbit is asked after the loop.
            EXPECT_EQ(*back, c.value) << c.text;
        }
        EXPECT_TRUE(qm_JSONEqual(*parsed, *json)) << c.text;
    }
    // -0.0 keeps its sign, and 2^53 + 1 is not rounded to a double on the way.
    EXPECT_TRUE(std::signbit(qm_VariantFromJSON(*qm_ParseJSON("-0.0"))->toDouble()));
    // A double would give 9007199254740992 here, one less.
    EXPECT_EQ(qm_VariantFromJSON(*qm_ParseJSON("9007199254740993"))->toLongLong(), 9007199254740993LL);
    // A null member is present; a missing one is not.
    const QVariantMap withNull = qm_VariantFromJSON(*qm_ParseJSON(R"({"n":null})"))->toMap();
    EXPECT_TRUE(withNull.contains(QStringLiteral("n")));
}

// Both directions are covered. On the way in, "1e999" is well-formed JSON but too large for a
// double, so it must fail and not turn into infinity.
TEST(QMVariantJSON, non_finite_numbers_are_refused_as_json)
{
    for (const double number : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        const QMResult<nlohmann::json> written = qm_JSONFromVariant(number);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError));
    }
    // JSON text has no spelling for them, so the parser never makes one.
    for (const char* text : { "NaN", "[nan]", "Infinity", "[1e999]" })
        EXPECT_FALSE(qm_ParseJSON(text).ok()) << text;
    // The offending value is named wherever it sits.
    const QMResult<nlohmann::json> nested = qm_JSONFromVariant(
        QVariantMap { { QStringLiteral("a"), QVariantList { 1, std::numeric_limits<double>::quiet_NaN() } } });
    ASSERT_FALSE(nested.ok());
    // The error carries the number itself, not the list or map around it. NaN is unequal even to
    // itself, so isnan is the way to recognise it.
    EXPECT_TRUE(std::isnan(nested.error().userInfo().value(QMVariantJSONOffendingValueKey).toDouble()));
}

TEST(QMVariantJSON, nesting_at_the_depth_limit_passes_and_one_deeper_fails_both_ways)
{
    // Both helpers count lists, the innermost included: 3 gives "[[[]]]" from each. That is why
    // the loop below starts at 1, and why nestedVariant(n + 1) equals nested(n) of the earlier
    // test.
    const auto nestedText = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    const auto nestedVariant = [](int levels) {
        QVariant value = QVariantList {};
        for (int level = 1; level < levels; ++level)
            value = QVariantList { value };
        return value;
    };
    // The top level is depth 0, so the limit allows one level more than it names.
    const int deepest = QMVariantJSONMaximumDepth + 1;
    const QMResult<nlohmann::json> atLimit = qm_ParseJSON(nestedText(deepest));
    ASSERT_TRUE(atLimit.ok());
    ASSERT_TRUE(qm_VariantFromJSON(*atLimit).ok());
    EXPECT_TRUE(qm_JSONFromVariant(nestedVariant(deepest)).ok());
    // Comparing the whole text shows that no level is lost or added at the limit.
    EXPECT_EQ(qm_CompactJSONText(*qm_JSONFromVariant(nestedVariant(deepest))), nestedText(deepest));

    const QMResult<nlohmann::json> tooDeep = qm_ParseJSON(nestedText(deepest + 1));
    ASSERT_FALSE(tooDeep.ok());
    // Text that is too deep fails with the read code, while a QVariant that cannot be written
    // fails with the write code.
    EXPECT_TRUE(tooDeep.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));
    EXPECT_FALSE(qm_JSONFromVariant(nestedVariant(deepest + 1)).ok());
    // A tree built without the parser is held to the same limit when read.
    nlohmann::json built = nlohmann::json::array();
    // The first array is one level and the loop adds deepest more, so the tree is one level too
    // deep. array() is spelled out because bare braces around a single json value may be taken as
    // a copy of it.
    for (int level = 1; level < deepest + 1; ++level)
        built = nlohmann::json::array({ built });
    EXPECT_FALSE(qm_VariantFromJSON(built).ok());
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(qm_ParseJSON(QByteArray("[\"") + QByteArray(2000, '[') + "\"]").ok());
    // Text that ends inside an array is refused and not closed silently.
    EXPECT_FALSE(qm_ParseJSON("[1,").ok());
}

// Numbers are equal by value across integer and floating types, and key order does not count.
// Kinds are not mixed otherwise: true is not 1, null is not 0 and "1" is not 1.
TEST(QMVariantJSON, equality_compares_numbers_by_value_and_keeps_null_apart_from_missing)
{
    // 18446744073709551615 and -1 have the same 64 bits, so a comparison that casts one to the
    // other's type would call them equal. The array rows repeat this one level down, where
    // elements must follow the same rule.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        { "1", "1.0", true },
        { "[1,2]", "[1.0,2]", true },
        { R"({"a":1,"b":2})", R"({"b":2,"a":1})", true },
        { R"({"a":null})", "{}", false },
        { R"({"a":null})", R"({"b":null})", false },
        { "18446744073709551615", "-1", false },
        { "[18446744073709551615]", "[-1]", false },
        { "9223372036854775808", "9223372036854775808", true },
        { "0.0", "-0.0", true },
        { "true", "1", false },
        { "null", "0", false },
        { "\"1\"", "1", false },
    };
    for (const auto& c : cases) {
        const nlohmann::json a = *qm_ParseJSON(c.a);
        const nlohmann::json b = *qm_ParseJSON(c.b);
        EXPECT_EQ(qm_JSONEqual(a, b), c.equal) << c.a << " / " << c.b;
        // The swapped call catches a comparison that depends on which side holds the unsigned
        // number or the extra key.
        EXPECT_EQ(qm_JSONEqual(b, a), c.equal) << c.b << " / " << c.a;
    }
}

} // namespace
