// JSON values: platform values both ways, large unsigned values, non-JSON failures, comparison and
// bounded nesting.
#include "core/model/SyncRecords/Coding/JSONValue.h"

#include <QDate>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks JSONValue and JSONObject against Qt's QVariant values and nlohmann's parsed JSON. Values
// enter through make, fromPlatformValue or fromJSON and leave through rawValue or toJSON, and the
// first test follows one map through both routes and back. The conversions from Qt report failure
// as a QMResult with an error, while fromJSON answers with an empty optional. Each test builds its
// own values, so their order does not matter.
TEST(JSONValue, platform_values_become_json_values_and_back)
{
    const QVariantMap dictionary {
        { QStringLiteral("int"), 7 },
        { QStringLiteral("long"), QVariant::fromValue<qint64>(-9007199254740993LL) },
        { QStringLiteral("double"), 2.5 },
        { QStringLiteral("text"), QStringLiteral("é/\"") },
        { QStringLiteral("flag"), false },
        { QStringLiteral("null"), QVariant::fromValue(nullptr) },
        { QStringLiteral("list"), QVariantList { 1, QStringLiteral("a"), QVariantList {} } },
        { QStringLiteral("names"), QStringList { QStringLiteral("x") } },
        { QStringLiteral("nested"), QVariantMap { { QStringLiteral("k"), true } } },
    };
    const QMResult<JSONObject> object = JSONObject::make(dictionary);
    ASSERT_TRUE(object.ok());
    EXPECT_EQ(object->value(QStringLiteral("int")), JSONValue::integer(7));
    // The magnitude is 2^53 + 1, which a double cannot hold: a detour through floating point would
    // give -9007199254740992 and fail here.
    EXPECT_EQ(object->value(QStringLiteral("long")), JSONValue::integer(-9007199254740993LL));
    EXPECT_EQ(object->value(QStringLiteral("double")), JSONValue::floatingPoint(2.5));
    EXPECT_EQ(object->value(QStringLiteral("null")), JSONValue::null());
    // A QStringList becomes an ordinary array of strings, just as a QVariantList would.
    EXPECT_EQ(object->value(QStringLiteral("names")), JSONValue::array({ JSONValue::string(QStringLiteral("x")) }));
    EXPECT_EQ(object->value(QStringLiteral("missing")), std::nullopt);

    const QVariantMap raw = object->rawValue();
    EXPECT_EQ(raw.value(QStringLiteral("long")).toLongLong(), -9007199254740993LL);
    EXPECT_EQ(raw.value(QStringLiteral("text")).toString(), QStringLiteral("é/\""));
    // The type is checked and not just the value, since a 0 would also convert to false. Null
    // likewise has to come back as a nullptr variant and not as an invalid one.
    EXPECT_EQ(raw.value(QStringLiteral("flag")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(raw.value(QStringLiteral("null")).metaType().id(), QMetaType::Nullptr);
    EXPECT_EQ(raw.value(QStringLiteral("list")).toList().size(), 3);
    EXPECT_EQ(raw.value(QStringLiteral("nested")).toMap().value(QStringLiteral("k")), QVariant(true));

    // nlohmann's default object sorts its keys, so the text does not follow the order of the map
    // above. The slash and the é are written as they are, and the quote is escaped.
    EXPECT_EQ(object->toJSON().dump(),
        R"({"double":2.5,"flag":false,"int":7,"list":[1,"a",[]],"long":-9007199254740993,"names":["x"],)"
        R"("nested":{"k":true},"null":null,"text":"é/\""})");
    // The parser stores 7 as an unsigned number and the negative one as signed. Both have to come
    // back as the same integer kind for the objects to be equal.
    EXPECT_EQ(JSONObject::fromJSON(nlohmann::json::parse(object->toJSON().dump())), *object);
}

// Web records hold signed integers only: an unsigned value beyond qint64
// becomes a floating-point number (the header and stored JSON text keep it
// as an unsigned integer).
TEST(JSONValue, unsigned_values_beyond_qint64_become_floating_point)
{
    // A char counts as a number, so 'A' gives 65 and not text. The largest qint64,
    // 9223372036854775807, still fits as an integer. The largest quint64, 18446744073709551615,
    // does not, and as a double it is rounded to 2^64.
    const struct {
        QVariant value;
        JSONValue expected;
    } cases[] = {
        { QVariant::fromValue(quint8(200)), JSONValue::integer(200) },
        { QVariant::fromValue(char('A')), JSONValue::integer(65) },
        { QVariant::fromValue(quint64(std::numeric_limits<qint64>::max())),
            JSONValue::integer(std::numeric_limits<qint64>::max()) },
        { QVariant::fromValue(std::numeric_limits<quint64>::max()),
            JSONValue::floatingPoint(double(std::numeric_limits<quint64>::max())) },
    };
    for (const auto& c : cases) {
        const QMResult<JSONValue> converted = JSONValue::fromPlatformValue(c.value);
        ASSERT_TRUE(converted.ok()) << c.value.typeName();
        EXPECT_EQ(*converted, c.expected) << c.value.typeName();
    }
}

TEST(JSONValue, values_that_are_not_json_fail)
{
    // URLs, dates and byte arrays are refused and not turned into text, and so are the doubles
    // JSON cannot write. The last two entries show that one bad value inside a list or a nested
    // map fails the whole conversion.
    const QVariant notJSON[] = {
        QVariant(QUrl(QStringLiteral("https://example.com"))),
        QVariant(QDate(2024, 1, 2)),
        QVariant(QByteArray("bytes")),
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(std::numeric_limits<double>::infinity()),
        QVariant(QVariantList { 1, QVariant(QUrl()) }),
        QVariant(
            QVariantMap { { QStringLiteral("deep"), QVariantMap { { QStringLiteral("d"), QVariant(QDate()) } } } }),
    };
    for (const QVariant& value : notJSON) {
        const QMResult<JSONValue> converted = JSONValue::fromPlatformValue(value);
        ASSERT_FALSE(converted.ok()) << value.typeName();
        EXPECT_TRUE(converted.error().is(JSONErrorDomain, JSONValue::JSONError::valueIsNotJSON));
    }
    // Building an object from a map follows the same rule: no partial object is returned with the
    // bad member left out.
    const QMResult<JSONObject> object = JSONObject::make(QVariantMap { { QStringLiteral("u"), QUrl() } });
    ASSERT_FALSE(object.ok());
    EXPECT_TRUE(object.error().is(JSONErrorDomain, JSONValue::JSONError::valueIsNotJSON));
}

TEST(JSONValue, comparison_is_by_kind_and_value)
{
    EXPECT_NE(JSONValue::integer(1), JSONValue::floatingPoint(1.0));
    EXPECT_NE(JSONValue::integer(1), JSONValue::boolean(true));
    // A null QString still makes a value of string kind, so it stays distinct from JSON null.
    EXPECT_NE(JSONValue::string(QString()), JSONValue::null());
    // Members are compared by key, so the order in which they were written does not count.
    EXPECT_EQ(JSONObject::fromJSON(nlohmann::json::parse(R"({"a":1,"b":[true]})")),
        JSONObject::fromJSON(nlohmann::json::parse(R"({"b":[true],"a":1})")));
    EXPECT_NE(JSONObject::fromJSON(nlohmann::json::parse(R"({"a":1})")),
        JSONObject::fromJSON(nlohmann::json::parse(R"({"a":1.5})")));
}

TEST(JSONValue, reading_json_keeps_number_kinds_and_bounds_nesting)
{
    // Already parsed JSON keeps its number kinds: 2.0 stays floating point here, whereas
    // JSONValue::fromData makes whole numbers integers. The last number is beyond qint64 and so
    // becomes floating point.
    const std::optional<JSONValue> numbers
        = JSONValue::fromJSON(nlohmann::json::parse("[3,-4,2.0,18446744073709551615]"));
    ASSERT_TRUE(numbers.has_value());
    const JSONValue::Array& elements = *numbers->arrayValue();
    EXPECT_EQ(elements[0], JSONValue::integer(3));
    EXPECT_EQ(elements[1], JSONValue::integer(-4));
    EXPECT_EQ(elements[2], JSONValue::floatingPoint(2.0));
    EXPECT_EQ(elements[3].kind(), JSONValue::Kind::floatingPoint);

    // Builds arrays inside each other, so a depth of 3 gives [[[]]].
    const auto nested
        = [](int depth) { return nlohmann::json::parse(std::string(depth, '[') + std::string(depth, ']')); };
    // Nesting of exactly maximumDepth is accepted and two levels more are refused. One level more
    // is left open by this test.
    EXPECT_TRUE(JSONValue::fromJSON(nested(JSONValue::maximumDepth)).has_value());
    EXPECT_FALSE(JSONValue::fromJSON(nested(JSONValue::maximumDepth + 2)).has_value());
    // An array is valid JSON but no object, so the object reader gives nothing.
    EXPECT_FALSE(JSONObject::fromJSON(nlohmann::json::parse("[]")).has_value());
}

} // namespace
