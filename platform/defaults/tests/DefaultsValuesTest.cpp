// The defaults values: typed conversions, strict string, container and data reads, urls,
// normalization and equality.
#include "platform/defaults/DefaultsValues.h"

#include <QDateTime>
#include <QDir>
#include <QPoint>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

struct ConversionCase {
    // Becomes the suffix of the generated test's name through the lambda after the table, so it
    // must be unique and made of letters and digits.
    const char* name;
    QVariant value;
    bool asBool;
    qint64 asInteger;
    double asDouble;
};

class DefaultsValueConversion : public ::testing::TestWithParam<ConversionCase> { };

TEST_P(DefaultsValueConversion, typed_reads_convert_like_the_platform)
{
    const ConversionCase& c = GetParam();
    EXPECT_EQ(defaults_values::toBool(c.value), c.asBool);
    EXPECT_EQ(defaults_values::toInteger(c.value), c.asInteger);
    // Tolerates a few units in the last place, so it is the integer check above that pins large
    // numbers exactly.
    EXPECT_DOUBLE_EQ(defaults_values::toDouble(c.value), c.asDouble);
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultsValueConversion,
    ::testing::Values(ConversionCase { "absent", QVariant(), false, 0, 0.0 },
        ConversionCase { "boolTrue", QVariant(true), true, 1, 1.0 },
        ConversionCase { "boolFalse", QVariant(false), false, 0, 0.0 },
        ConversionCase { "integer", QVariant::fromValue<qint64>(-42), true, -42, -42.0 },
        ConversionCase { "zero", QVariant::fromValue<qint64>(0), false, 0, 0.0 },
        ConversionCase { "realTruncates", QVariant(3.9), true, 3, 3.9 },
        ConversionCase { "negativeRealTruncates", QVariant(-2.5), true, -2, -2.5 },
        ConversionCase { "stringYES", QVariant(QStringLiteral("YES")), true, 0, 0.0 },
        ConversionCase { "stringYesLower", QVariant(QStringLiteral("yes")), true, 0, 0.0 },
        ConversionCase { "stringTrue", QVariant(QStringLiteral("true")), true, 0, 0.0 },
        ConversionCase { "stringOne", QVariant(QStringLiteral("1")), true, 1, 1.0 },
        ConversionCase { "stringZero", QVariant(QStringLiteral("0")), false, 0, 0.0 },
        ConversionCase { "stringNO", QVariant(QStringLiteral("NO")), false, 0, 0.0 },
        ConversionCase { "stringLeadingNumber", QVariant(QStringLiteral(" 12abc")), true, 12, 12.0 },
        ConversionCase { "stringReal", QVariant(QStringLiteral("3.75")), true, 3, 3.75 },
        ConversionCase { "stringHugeInteger", QVariant(QStringLiteral("9007199254740993")), true, 9007199254740993LL,
            9007199254740992.0 },
        ConversionCase { "stringWord", QVariant(QStringLiteral("maybe")), false, 0, 0.0 },
        ConversionCase { "data", QVariant(QByteArray("1")), false, 0, 0.0 },
        ConversionCase { "list", QVariant(QVariantList { 1 }), false, 0, 0.0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A number becomes its text, but a boolean does not become "true" or "1". isNull is stricter than
// isEmpty: an empty but non-null string would fail these checks.
TEST(DefaultsValues, string_reads_accept_strings_and_numbers_only)
{
    EXPECT_EQ(defaults_values::toString(QVariant(QStringLiteral("text"))), QStringLiteral("text"));
    EXPECT_EQ(defaults_values::toString(QVariant::fromValue<qint64>(7)), QStringLiteral("7"));
    EXPECT_TRUE(defaults_values::toString(QVariant(QByteArray("x"))).isNull());
    EXPECT_TRUE(defaults_values::toString(QVariant(true)).isNull());
    EXPECT_TRUE(defaults_values::toString(QVariant()).isNull());
}

// Nothing is converted between kinds: text is not data, and a single text is not a list of one. A
// QStringList does count as an array and comes back as a QVariantList of strings.
TEST(DefaultsValues, container_and_data_reads_are_strict_about_type)
{
    EXPECT_EQ(defaults_values::toData(QVariant(QByteArray("abc"))), QByteArray("abc"));
    EXPECT_TRUE(defaults_values::toData(QVariant(QStringLiteral("abc"))).isEmpty());
    EXPECT_EQ(defaults_values::toArray(QVariant(QStringList { "a" })), (QVariantList { QStringLiteral("a") }));
    EXPECT_TRUE(defaults_values::toArray(QVariant(QStringLiteral("a"))).isEmpty());
    EXPECT_EQ(defaults_values::toDictionary(QVariant(QVariantMap { { "k", 1 } })).value("k").toInt(), 1);
    EXPECT_TRUE(defaults_values::toDictionary(QVariant(QVariantList { 1 })).isEmpty());
}

TEST(DefaultsValues, urls_round_trip_through_their_stored_form)
{
    // The percent escape and the query would show a text that is decoded or encoded once too often
    // on its way to the stored form and back.
    const QUrl web(QStringLiteral("https://example.org/a%20b?q=1"));
    EXPECT_EQ(defaults_values::toUrl(defaults_values::fromUrl(web)), web);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/some file"));
    // A local file is stored as a bare path with a real space and no scheme; reading an absolute
    // path makes it a file URL again.
    EXPECT_EQ(defaults_values::fromUrl(file), QStringLiteral("/tmp/some file"));
    EXPECT_EQ(defaults_values::toUrl(QStringLiteral("/tmp/some file")), file);
    // The leading "~" is expanded on reading, so the resulting URL depends on the reader's home
    // directory and not on the stored text alone.
    EXPECT_EQ(defaults_values::toUrl(QStringLiteral("~/notes")), QUrl::fromLocalFile(QDir::homePath() + "/notes"));
    EXPECT_TRUE(defaults_values::toUrl(QVariant(QByteArray("https://x"))).isEmpty());
    EXPECT_TRUE(defaults_values::toUrl(QVariant()).isEmpty());
}

// An accepted value comes back in its storage type: int widens to LongLong, float to Double, and a
// QStringList becomes a QVariantList.
TEST(DefaultsValues, normalization_keeps_property_list_values_and_refuses_others)
{
    auto n = defaults_values::normalized(QVariant(int(5)));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->typeId(), QMetaType::LongLong);
    n = defaults_values::normalized(QVariant(2.5f));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->typeId(), QMetaType::Double);
    // 18446744073709551615 lies beyond the signed range and must stay unsigned; as a LongLong it
    // would turn into -1.
    n = defaults_values::normalized(QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->typeId(), QMetaType::ULongLong);
    n = defaults_values::normalized(QVariant(QStringList { "a", "b" }));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->typeId(), QMetaType::QVariantList);

    EXPECT_FALSE(defaults_values::normalized(QVariant()));
    EXPECT_FALSE(defaults_values::normalized(QVariant(QPoint(1, 2))));
    // A URL is no property-list value itself; it has to go through fromUrl first.
    EXPECT_FALSE(defaults_values::normalized(QVariant(QUrl("https://x"))));
    // Refused because a default-constructed QDateTime is invalid, not because dates are refused.
    EXPECT_FALSE(defaults_values::normalized(QVariant(QDateTime())));
    // One bad value anywhere inside refuses the whole container.
    EXPECT_FALSE(defaults_values::normalized(QVariant(QVariantMap { { "ok", 1 }, { "bad", QPoint() } })));
    // The invalid value sits in a list within a list, so the check has to descend through every
    // level.
    EXPECT_FALSE(defaults_values::normalized(QVariant(QVariantList { 1, QVariantList { QVariant() } })));
}

// Signed and unsigned integers count as one type, but true, 1.0 and "1" all differ from the
// integer 1, although toInteger reads each of them as 1.
TEST(DefaultsValues, equality_is_by_value_and_type)
{
    EXPECT_TRUE(defaults_values::equal(QVariant::fromValue<qint64>(1), QVariant::fromValue<quint64>(1)));
    EXPECT_FALSE(defaults_values::equal(QVariant(true), QVariant::fromValue<qint64>(1)));
    EXPECT_FALSE(defaults_values::equal(QVariant(1.0), QVariant::fromValue<qint64>(1)));
    EXPECT_FALSE(defaults_values::equal(QVariant(QStringLiteral("1")), QVariant::fromValue<qint64>(1)));
    EXPECT_TRUE(defaults_values::equal(QVariant(QVariantMap { { "a", QVariantList { 1, "x" } } }),
        QVariant(QVariantMap { { "a", QVariantList { 1, "x" } } })));
    EXPECT_FALSE(defaults_values::equal(QVariant(QVariantMap { { "a", QVariantList { 1, "x" } } }),
        QVariant(QVariantMap { { "a", QVariantList { 1, "y" } } })));
    // The same instant written in UTC and one hour ahead: dates compare by moment, not by clock
    // reading.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    EXPECT_TRUE(defaults_values::equal(QVariant(t), QVariant(t.toOffsetFromUtc(3600))));
}

} // namespace
