// The query documents go to the content server exactly as written; a lost
// space or a trailing line feed would make them different queries.

#include "core/entities/Templates/QMContentQueries.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// One row ties a query's two accessors to the shape expected of its document. The length counts
// UTF-16 units, line feeds included, so one added or lost character changes it.
struct QueryCase {
    const QString& name;
    const QString& definition;
    const char* expectedName;
    qsizetype expectedLength;
    const char* expectedFirstLine;
};

} // namespace

TEST(QMContentQueries, documents_have_their_exact_shape)
{
    const QueryCase cases[] = {
        { AllTemplatesQuery::operationName(), AllTemplatesQuery::operationDefinition(), "AllTemplates", 300,
            "query AllTemplates {" },
        { PromptsAfterDateQuery::operationName(), PromptsAfterDateQuery::operationDefinition(), "PromptsAfterDate", 245,
            "query PromptsAfterDate($date: DateTime, $fetchCount: Int) {" },
        { PromptForDateQuery::operationName(), PromptForDateQuery::operationDefinition(), "PromptForDate", 222,
            "query PromptForDate($day: DateTime, $nextDay: DateTime) {" },
        { PromptForIdQuery::operationName(), PromptForIdQuery::operationDefinition(), "PromptForID", 98,
            "query PromptForID($id: ID) {" },
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.expectedName);
        EXPECT_EQ(c.name, QString::fromUtf8(c.expectedName));
        EXPECT_EQ(c.definition.size(), c.expectedLength);
        // section() with 0, 0 yields the text before the first line feed, so the operation's name
        // and its variable types are compared literally.
        EXPECT_EQ(c.definition.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.expectedFirstLine));
        EXPECT_FALSE(c.definition.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(c.definition.endsWith(QLatin1Char('}')));
        // Indentation is in steps of two spaces, never tabs.
        EXPECT_FALSE(c.definition.contains(QLatin1Char('\t')));
        for (const QString& line : c.definition.split(QLatin1Char('\n'))) {
            // The indent is the line's length minus its length without leading spaces: "    id"
            // has 6 characters, 2 remain, so the indent is 4. The copy is needed because remove()
            // edits the string in place.
            const qsizetype indent
                = line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^ +"))).size();
            EXPECT_EQ(indent % 2, 0) << line.toStdString();
        }
    }
}

TEST(QMContentQueries, prompt_query_selects_id_and_content)
{
    // This document is compared in full, where the table above would miss a change that keeps the
    // length. Its lines add up to the 98 characters listed there: 29 + 30 + 15 + 7 + 12 + 4 + 1.
    EXPECT_EQ(PromptForIdQuery::operationDefinition(),
        QStringLiteral("query PromptForID($id: ID) {\n  prompts(where: {id: $id}) {\n    __typename\n    id\n"
                       "    content\n  }\n}"));
}
