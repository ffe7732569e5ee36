// JSON value coding: kinds kept apart, lookups by kind, non-JSON platform values, equality, text
// form and records.
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm_json_value_coding_test {

// Checks what JSONValue and JSONObject accept and give back when built from bytes, from Qt values
// and inside coded records. The tests share no state, just this helper, which reads its text as
// UTF-8. Where a QMResult's value or error is read, an ASSERT on ok() comes first, so a wrong
// outcome ends the test before the read. The last test carries values through the keyed coders by
// way of a small record type.
JSONValue str(const char* text)
{
    return JSONValue::string(QString::fromUtf8(text));
}

TEST(JSONValueCoding, parsing_bytes_keeps_kinds_apart)
{
    QMResult<JSONValue> value = JSONValue::fromData(R"({"a":true,"b":1,"c":1.5,"d":null,"e":[1,"x"],"f":12.0})");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value->member(QStringLiteral("a")), JSONValue::boolean(true));
    EXPECT_EQ(value->member(QStringLiteral("b")), JSONValue::integer(1));
    EXPECT_EQ(value->member(QStringLiteral("c")), JSONValue::floatingPoint(1.5));
    EXPECT_EQ(value->member(QStringLiteral("d")), JSONValue::null());
    EXPECT_EQ(value->member(QStringLiteral("e")), JSONValue::array({ JSONValue::integer(1), str("x") }));
    // Reading from bytes turns a whole number written with a fraction into an integer, so 12.0
    // arrives as 12, while 1.5 stays floating point. JSONValue::fromJSON differs: it keeps 2.0 as
    // floating point.
    EXPECT_EQ(value->member(QStringLiteral("f")), JSONValue::integer(12));
    // A missing key gives nullopt, which is not the same as the JSON null stored under "d".
    EXPECT_EQ(value->member(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(value->member(QStringLiteral("e"))->at(1), str("x"));

    // The two flags differ for "[1,2]" alone: it is a value but no object. A bare 1 or "x" fails
    // both, because fromData wants an array or object at the top.
    const struct {
        const char* json;
        bool valueOK;
        bool objectOK;
    } cases[] = {
        { "[1,2]", true, false },
        { "{}", true, true },
        { "1", false, false },
        { "\"x\"", false, false },
        { "{", false, false },
        { "", false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSONValue::fromData(c.json).ok(), c.valueOK) << c.json;
        QMResult<JSONObject> object = JSONObject::fromData(c.json);
        EXPECT_EQ(object.ok(), c.objectOK) << c.json;
    }
    QMResult<JSONObject> array = JSONObject::fromData("[1]");
    ASSERT_FALSE(array.ok());
    EXPECT_EQ(array.error().domain(), JSONErrorDomain);
    // The error carries the rejected value itself, here the parsed list with its one element.
    EXPECT_EQ(array.error().userInfo().value(JSONErrorValueKey).toList().size(), 1);
    EXPECT_TRUE(JSONObject::fromText(QStringLiteral("{\"k\":\"é\"}")).ok());

    // Hostile nesting fails as not JSON, however deep.
    const int depth = 200000;
    // The brackets are balanced, so depth is what makes this text fail. The prefix {"a": is five
    // bytes long, so mid(5, 2 * depth) below cuts out exactly the 400000 brackets and tests the
    // same nesting without the object around it.
    const QByteArray deep = "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    for (const QMResult<JSONObject>& tooDeep :
        { JSONObject::fromData(deep), JSONObject::fromData(deep.mid(5, 2 * depth)) }) {
        ASSERT_FALSE(tooDeep.ok());
        EXPECT_TRUE(tooDeep.error().is(JSONErrorDomain, JSONValue::JSONError::valueIsNotJSON));
    }
    EXPECT_FALSE(JSONValue::fromData(deep).ok());
}

TEST(JSONValueCoding, lookups_answer_only_their_own_kind)
{
    const JSONValue array = JSONValue::array({ JSONValue::integer(1) });
    const JSONValue text = str("x");
    // A lookup of the wrong kind answers nullopt instead of failing, and so does an index past the
    // end, such as 1 in a list of one.
    EXPECT_EQ(array.member(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(text.member(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(text.at(0), std::nullopt);
    EXPECT_EQ(array.at(0), JSONValue::integer(1));
    EXPECT_EQ(array.at(1), std::nullopt);

    JSONObject object;
    // Inserted as b, then a, yet keys() lists a first: the result is sorted and does not follow
    // insertion.
    object.set(QStringLiteral("b"), JSONValue::integer(2));
    object.set(QStringLiteral("a"), JSONValue::integer(1));
    EXPECT_EQ(object.keys(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    // Setting nullopt removes the key. Storing a JSON null would take JSONValue::null() and keep
    // the key listed.
    object.set(QStringLiteral("a"), std::nullopt);
    EXPECT_EQ(object.keys(), QStringList { QStringLiteral("b") });
    EXPECT_EQ(object[QStringLiteral("a")], std::nullopt);
}

TEST(JSONValueCoding, platform_values_that_are_no_json_carry_the_value)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QMResult<JSONObject> object = JSONObject::make({ { QStringLiteral("when"), date } });
    ASSERT_FALSE(object.ok());
    EXPECT_EQ(object.error().code(), static_cast<int>(JSONValue::JSONError::valueIsNotJSON));
    // The error holds the offending date, not the whole map that was passed in.
    EXPECT_EQ(object.error().userInfo().value(JSONErrorValueKey).toDateTime(), date);

    // The platform form of null must be read back as null, or values taken out with rawValue()
    // could not be put in again.
    QMResult<JSONValue> null = JSONValue::fromPlatformValue(JSONValue::null().rawValue());
    ASSERT_TRUE(null.ok());
    EXPECT_EQ(*null, JSONValue::null());
}

TEST(JSONValueCoding, equality_and_hash)
{
    EXPECT_NE(JSONValue::integer(1), JSONValue::floatingPoint(1.0));
    // Both zeros compare equal although their bits differ, so their hashes have to agree as well.
    // Hashing the raw bits would break lookups in hash containers.
    EXPECT_EQ(JSONValue::floatingPoint(0.0), JSONValue::floatingPoint(-0.0));
    EXPECT_EQ(qHash(JSONValue::floatingPoint(0.0)), qHash(JSONValue::floatingPoint(-0.0)));
    // NaN differs from itself, as usual for floating point, so such a value cannot be found again
    // by comparison.
    EXPECT_NE(JSONValue::floatingPoint(std::nan("")), JSONValue::floatingPoint(std::nan("")));
    // The same members in another order must give an equal object and an equal hash.
    QMResult<JSONObject> first = JSONObject::fromData(R"({"a":1,"b":[true,null]})");
    QMResult<JSONObject> second = JSONObject::fromData(R"({"b":[true,null],"a":1})");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(qHash(*first), qHash(*second));
    // The kind takes part in the hash, which keeps 1 and true apart here.
    EXPECT_NE(qHash(JSONValue::integer(1)), qHash(JSONValue::boolean(true)));
}

TEST(JSONValueCoding, text_form)
{
    // This form is for reading and is not valid JSON in general: the quote inside a"b is not
    // escaped. Floating-point 1.0 keeps its ".0" and so differs from an integer. An object with
    // one member stays on one line; two members go on lines of their own, sorted by key and
    // indented two spaces per level, so "x" inside "o" gets four. An empty object has two spaces
    // between its braces.
    const struct {
        JSONValue value;
        const char* text;
    } cases[] = {
        { JSONValue::integer(-12), "-12" },
        { JSONValue::floatingPoint(1.0), "1.0" },
        { JSONValue::floatingPoint(0.1), "0.1" },
        { JSONValue::floatingPoint(2.5), "2.5" },
        { str("a\"b"), "\"a\"b\"" },
        { JSONValue::boolean(false), "false" },
        { JSONValue::null(), "null" },
        { JSONValue::array({ JSONValue::integer(1), str("x") }), "[1, \"x\"]" },
        { JSONValue::object({}), "{  }" },
        { JSONValue::object({ { QStringLiteral("k"), JSONValue::integer(1) } }), "{ \"k\": 1 }" },
        { JSONValue::object(
              { { QStringLiteral("b"), JSONValue::integer(2) }, { QStringLiteral("a"), JSONValue::integer(1) } }),
            "{\n  \"a\": 1,\n  \"b\": 2\n}" },
        { JSONValue::object({ { QStringLiteral("o"),
                                  JSONValue::object({ { QStringLiteral("y"), JSONValue::integer(2) },
                                      { QStringLiteral("x"), JSONValue::integer(1) } }) },
              { QStringLiteral("a"), JSONValue::boolean(true) } }),
            "{\n  \"a\": true,\n  \"o\": {\n    \"x\": 1,\n    \"y\": 2\n  }\n}" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.description(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.value.debugDescription(), c.value.description());
    }
    EXPECT_EQ(JSONObject().description(), QStringLiteral("{  }"));
}

// A record with one member that must be an object and one optional member of any JSON kind, to run
// both through the keyed decoder and encoder.
struct Meta {
    JSONObject clientMeta;
    std::optional<JSONValue> extra;
    void decodeJSON(QMJSONKeyedDecoder& c)
    {
        c.decode("clientMeta", clientMeta);
        c.decode("extra", extra);
    }
    void encodeJSON(QMJSONKeyedEncoder& c) const
    {
        c.encode("clientMeta", clientMeta);
        c.encode("extra", extra);
    }
};

TEST(JSONValueCoding, coded_inside_records_unchanged)
{
    const QByteArray json = R"({"clientMeta":{"a":true,"b":1,"c":2.5,"d":null,"e":[{"x":"y"}]},"extra":[1,1.5]})";
    QMResult<Meta> meta = QMJSONFromBasaltData<Meta>(json);
    ASSERT_TRUE(meta.ok());
    EXPECT_EQ(meta->clientMeta[QStringLiteral("a")], JSONValue::boolean(true));
    EXPECT_EQ(meta->clientMeta[QStringLiteral("c")], JSONValue::floatingPoint(2.5));
    // Whole numbers become integers inside records too, so 2.0 is read as 2, and true does not
    // turn into 1. The record also decodes without "extra".
    QMResult<Meta> integral = QMJSONFromBasaltData<Meta>(R"({"clientMeta":{"n":2.0,"t":true}})");
    ASSERT_TRUE(integral.ok());
    EXPECT_EQ(integral->clientMeta[QStringLiteral("n")], JSONValue::integer(2));
    EXPECT_EQ(integral->clientMeta[QStringLiteral("t")], JSONValue::boolean(true));
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(*meta);
    ASSERT_TRUE(encoded.ok());
    // This compares bytes, not values, so the literal above has to be compact and have its keys in
    // the order the encoder writes them. Its fractions, 2.5 and 1.5, are not whole, so they stay
    // floating point on the way through.
    EXPECT_EQ(*encoded, json);

    QMResult<Meta> notObject = QMJSONFromBasaltData<Meta>(R"({"clientMeta":[1]})");
    ASSERT_FALSE(notObject.ok());
    // An array where an object is expected counts as a type mismatch, not as invalid JSON.
    EXPECT_EQ(QMJSONCodingError::fromError(notObject.error())->kind, QMJSONCodingErrorKind::typeMismatch);

    Meta bad;
    // JSON has no infinity, so encoding must fail, even though the number sits inside an array and
    // not directly in the member.
    bad.extra = JSONValue::array({ JSONValue::floatingPoint(std::numeric_limits<double>::infinity()) });
    QMResult<QByteArray> failed = QMJSONEncoder::basaltRecordEncoder().encode(bad);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(QMJSONCodingError::fromError(failed.error())->kind, QMJSONCodingErrorKind::invalidValue);

    // The brackets go into "extra", since "clientMeta" accepts nothing but an object. A depth of
    // 100 passes; ten levels beyond maximumDepth fail, and the exact limit is not tested here.
    const auto nested = [](int depth) {
        return QByteArray(R"({"clientMeta":{},"extra":)") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    EXPECT_TRUE(QMJSONFromBasaltData<Meta>(nested(100)).ok());
    QMResult<Meta> deep = QMJSONFromBasaltData<Meta>(nested(JSONValue::maximumDepth + 10));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(QMJSONCodingError::fromError(deep.error())->debugDescription, QStringLiteral("Value is not a JSON type"));
}

} // namespace qm_json_value_coding_test
