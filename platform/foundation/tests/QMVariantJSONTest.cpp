#include "platform/foundation/QMVariantJSON.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

TEST(QMVariantJSON, values_become_json_values_of_their_kind)
{
    using Type = nlohmann::json::value_t;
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
        ASSERT_TRUE(json.ok()) << c.json;
        EXPECT_EQ(json->dump(), c.json);
        EXPECT_EQ(json->type(), c.type) << c.json;
    }
}

TEST(QMVariantJSON, values_without_a_json_form_fail_naming_the_cause)
{
    const auto nested = [](int depth) {
        QVariant value = QVariantList {};
        for (int level = 0; level < depth; ++level)
            value = QVariantList { value };
        return value;
    };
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
        EXPECT_TRUE(json.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError)) << c.cause;
        EXPECT_TRUE(json.error().localizedDescription().contains(QLatin1String(c.cause)))
            << c.cause << " / " << json.error().localizedDescription().toStdString();
    }
    EXPECT_TRUE(qm_JSONFromVariant(nested(QMVariantJSONMaximumDepth)).ok());
}

} // namespace
