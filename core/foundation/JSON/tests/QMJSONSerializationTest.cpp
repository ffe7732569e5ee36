// ASCII JSON text of values, values without a JSON form failing, and pretty printing.
#include "core/foundation/JSON/QMJSONSerialization.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

// Runs variants through ASCIIDataWithJSONObject and compares the exact bytes, so escaping, key
// order and spacing are all pinned. Values with a JSON form go through a table of inputs and
// expected texts, those without one must end in an error, and a last case covers the indented
// layout.
TEST(QMJSONSerialization, values_become_ascii_json_text)
{
    const struct {
        QVariant value;
        const char* json;
    } cases[] = {
        { QStringLiteral("MacBook"), R"("MacBook")" },
        { QStringLiteral("\u00c5lands Mac"), R"("\u00c5lands Mac")" },
        { QStringLiteral("caf\u00e9 \U0001F600"), R"("caf\u00e9 \ud83d\ude00")" },
        { QStringLiteral("quote \" back \\ slash / tab \t"), R"("quote \" back \\ slash / tab \t")" },
        { QStringLiteral(""), R"("")" },
        { 42, "42" },
        { -7LL, "-7" },
        { 2.5, "2.5" },
        { true, "true" },
        { QVariant(), "null" },
        { QVariant::fromValue(nullptr), "null" },
        { QVariantList { 1, QStringLiteral("\u00fc") }, R"([1,"\u00fc"])" },
        { QStringList { QStringLiteral("a") }, R"(["a"])" },
        { QVariantMap { { QStringLiteral("b"), 1 }, { QStringLiteral("a"), QVariantList {} } }, R"({"a":[],"b":1})" },
    };
    for (const auto& c : cases) {
        const QMResult<QByteArray> json = ASCIIDataWithJSONObject(c.value, QMJSONWritingFragmentsAllowed);
        ASSERT_TRUE(json.ok()) << c.json;
        EXPECT_EQ(*json, QByteArray(c.json));
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass the comparison.
        for (const char byte : *json)
            EXPECT_LT(static_cast<unsigned char>(byte), 0x80u);
    }
}

TEST(QMJSONSerialization, values_without_json_form_fail)
{
    // The byte array sits inside a list, so a single element without a JSON form must fail the
    // whole conversion.
    const QVariant cases[] = {
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(std::numeric_limits<double>::infinity()),
        QVariant(QDateTime::currentDateTimeUtc()),
        QVariant(QVariantList { QByteArray("raw") }),
    };
    for (const QVariant& value : cases) {
        const QMResult<QByteArray> json = ASCIIDataWithJSONObject(value);
        ASSERT_FALSE(json.ok());
        EXPECT_TRUE(json.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError));
    }
}

TEST(QMJSONSerialization, pretty_printing_indents)
{
    const QMResult<QByteArray> json
        = ASCIIDataWithJSONObject(QVariantMap { { QStringLiteral("a"), 1 } }, QMJSONWritingPrettyPrinted);
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(*json, QByteArray("{\n  \"a\": 1\n}"));
}
