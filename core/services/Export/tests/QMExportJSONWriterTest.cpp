// The export JSON writer: the pretty form byte for byte, and refused values.
#include "core/services/Export/QMExportJSONWriter.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

// Fixes the layout: two spaces per level, a space on both sides of the colon, empty containers on
// one line and no newline at the end.
TEST(QMExportJSONWriterTest, pretty_form_byte_for_byte)
{
    // QVariantMap keeps its keys sorted, so "a" is expected before "b" although the nested case
    // lists "b" first.
    const struct {
        const char* name;
        QVariant value;
        const char* expected;
    } cases[] = {
        { "flat object", QVariantMap { { QStringLiteral("version"), QStringLiteral("1.0") } },
            "{\n  \"version\" : \"1.0\"\n}" },
        { "nested, sorted keys",
            QVariantMap { { QStringLiteral("b"), QVariantList { 1, true } },
                { QStringLiteral("a"), QVariantMap { { QStringLiteral("x"), 2.5 } } } },
            "{\n  \"a\" : {\n    \"x\" : 2.5\n  },\n  \"b\" : [\n    1,\n    true\n  ]\n}" },
        { "escapes", QVariantMap { { QStringLiteral("t"), QStringLiteral("a\"b\\c\nd") } },
            "{\n  \"t\" : \"a\\\"b\\\\c\\nd\"\n}" },
        { "empty containers",
            QVariantMap { { QStringLiteral("l"), QVariantList {} }, { QStringLiteral("m"), QVariantMap {} } },
            "{\n  \"l\" : [],\n  \"m\" : {}\n}" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QMResult<QByteArray> text = QMExportPrettyJSON(row.value);
        // Stops here on a refusal, because the result is dereferenced on the next line.
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, QByteArray(row.expected));
    }
}

// JSON has no notation for infinity and no date type. Each value sits inside an object, so the
// refusal has to reach the result of the whole document.
TEST(QMExportJSONWriterTest, values_json_cannot_carry_are_refused)
{
    for (const QVariant& value :
        { QVariant(QVariantMap { { QStringLiteral("n"), std::numeric_limits<double>::infinity() } }),
            QVariant(QVariantMap { { QStringLiteral("d"), QDateTime::currentDateTimeUtc() } }) }) {
        const QMResult<QByteArray> text = QMExportPrettyJSON(value);
        EXPECT_FALSE(text.ok());
    }
}
