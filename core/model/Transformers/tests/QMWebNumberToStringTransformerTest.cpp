// Numbers and their web texts, in a locale whose own forms differ.

#include "core/model/Transformers/QMWebNumberToStringTransformer.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace web_number_to_string_test {

// Checks the number transformer in both directions while German is the default locale, so a
// conversion that followed the locale would show up as a comma or grouping dots. GoogleTest builds
// a new fixture for each test: the earlier locale is saved first, SetUp() then switches to German,
// and TearDown() puts the saved one back. Each test walks a table of cases and names the failing
// row through SCOPED_TRACE.
class QMWebNumberToStringTransformerTest : public ::testing::Test {
protected:
    // Comma as decimal point, dot for grouping.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

    QMWebNumberToStringTransformer transformer;

private:
    // A default-constructed QLocale copies the default of that moment, and members are built
    // before SetUp() runs, so this holds the locale from before the switch.
    QLocale m_saved;
};

TEST_F(QMWebNumberToStringTransformerTest, numbers_become_posix_texts)
{
    struct Case {
        const char* name;
        QVariant number;
        QVariant text;
    };
    // The 64-bit rows catch a detour through double: -9007199254740993 lies one beyond -2^53 and
    // would come out ending in 992. 18446744073709551615 does not fit a signed 64-bit integer.
    const QList<Case> cases {
        { "integer", QVariant(1234567), QStringLiteral("1234567") },
        { "negative 64-bit", QVariant(qlonglong(-9007199254740993)), QStringLiteral("-9007199254740993") },
        { "unsigned", QVariant(quint64(18446744073709551615ULL)), QStringLiteral("18446744073709551615") },
        { "fraction", QVariant(1234.5), QStringLiteral("1234.5") },
        { "shortest form", QVariant(0.1), QStringLiteral("0.1") },
        { "float", QVariant(2.5f), QStringLiteral("2.5") },
        { "not finite", QVariant(std::nan("")), QVariant() },
        { "text", QVariant(QStringLiteral("12")), QVariant() },
        { "no value", QVariant(), QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transformer.transformedObject(c.number), c.text);
    }
}

TEST_F(QMWebNumberToStringTransformerTest, texts_become_numbers_in_posix_form_only)
{
    struct Case {
        const char* name;
        QString text;
        QVariant number;
    };
    // A German reading would take 1234,5 as a fraction and 1.234.567 as grouped digits; here both
    // must give no value.
    const QList<Case> cases {
        { "integer", QStringLiteral("42"), QVariant(qlonglong(42)) },
        { "negative", QStringLiteral("-7"), QVariant(qlonglong(-7)) },
        { "fraction", QStringLiteral("1234.5"), QVariant(1234.5) },
        { "exponent", QStringLiteral("1e3"), QVariant(1000.0) },
        { "blanks around it", QStringLiteral(" 3.25 "), QVariant(3.25) },
        { "the locale's decimal comma", QStringLiteral("1234,5"), QVariant() },
        { "grouped", QStringLiteral("1.234.567"), QVariant() },
        { "not a number", QStringLiteral("twelve"), QVariant() },
        { "empty", QString(), QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transformer.reverseTransformedObject(c.text), c.number);
    }
    EXPECT_EQ(transformer.reverseTransformedObject(QVariant(12)), QVariant());
    EXPECT_EQ(QMWebNumberToStringTransformer::name(), QStringLiteral("QMWebNumberToString"));
}

} // namespace web_number_to_string_test
