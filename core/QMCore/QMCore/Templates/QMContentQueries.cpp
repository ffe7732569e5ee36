/*
 * Supplies the text and the operation name of each GraphQL query for template categories and daily
 * prompts. Each string is built on first use, lives until the process ends and is returned by
 * reference. The name returned by operationName has to equal the one after "query" in its
 * document, since GraphQL selects the operation by it; change both together.
 */
#include "QMCore/Templates/QMContentQueries.h"

// Fetches categories and their templates in one nested request, each level sorted by its own sort
// field.
const QString& AllTemplatesQuery::operationDefinition()
{
    static const QString value = QString::fromUtf8(
        "query AllTemplates {\n"
        "  categories(orderBy: sort_ASC) {\n"
        "    __typename\n"
        "    id\n"
        "    name\n"
        "    templates(orderBy: sort_ASC) {\n"
        "      __typename\n"
        "      id\n"
        "      name\n"
        "      content\n"
        "      color {\n"
        "        __typename\n"
        "        hex\n"
        "      }\n"
        "      image {\n"
        "        __typename\n"
        "        id\n"
        "        url\n"
        "      }\n"
        "    }\n"
        "  }\n"
        "}");
    return value;
}

const QString& AllTemplatesQuery::operationName()
{
    static const QString value = QString::fromUtf8("AllTemplates");
    return value;
}

// Returns schedules from $date onwards, that moment included, earliest first and at most
// $fetchCount of them. The ascending order matters, because the limit then keeps the earliest
// dates.
const QString& PromptsAfterDateQuery::operationDefinition()
{
    static const QString value = QString::fromUtf8(
        "query PromptsAfterDate($date: DateTime, $fetchCount: Int) {\n"
        "  dailyPromptSchedules(where: {date_gte: $date}, orderBy: date_ASC, first: $fetchCount) {\n"
        "    __typename\n"
        "    id\n"
        "    date\n"
        "    prompt {\n"
        "      __typename\n"
        "      id\n"
        "      content\n"
        "    }\n"
        "  }\n"
        "}");
    return value;
}

const QString& PromptsAfterDateQuery::operationName()
{
    static const QString value = QString::fromUtf8("PromptsAfterDate");
    return value;
}

// The range includes $day and excludes $nextDay. With midnight on 5 and 6 March, a schedule at
// 00:00 on 6 March is left out, so consecutive days never share one.
const QString& PromptForDateQuery::operationDefinition()
{
    static const QString value = QString::fromUtf8(
        "query PromptForDate($day: DateTime, $nextDay: DateTime) {\n"
        "  dailyPromptSchedules(where: {date_gte: $day, date_lt: $nextDay}) {\n"
        "    __typename\n"
        "    id\n"
        "    date\n"
        "    prompt {\n"
        "      __typename\n"
        "      id\n"
        "      content\n"
        "    }\n"
        "  }\n"
        "}");
    return value;
}

const QString& PromptForDateQuery::operationName()
{
    static const QString value = QString::fromUtf8("PromptForDate");
    return value;
}

// Filters the prompts list by identifier, so the response holds a list even for a single prompt.
const QString& PromptForIdQuery::operationDefinition()
{
    static const QString value = QString::fromUtf8(
        "query PromptForID($id: ID) {\n"
        "  prompts(where: {id: $id}) {\n"
        "    __typename\n"
        "    id\n"
        "    content\n"
        "  }\n"
        "}");
    return value;
}

const QString& PromptForIdQuery::operationName()
{
    // Spelled with a capital ID as in the document, unlike the struct's name.
    static const QString value = QString::fromUtf8("PromptForID");
    return value;
}
