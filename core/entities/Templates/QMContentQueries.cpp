// The exact GraphQL documents and operation names for templates and daily prompts sent to the
// content endpoint.
#include "core/entities/Templates/QMContentQueries.h"

namespace {

using Field = QMGraphQLField;

// An unset optional becomes JSON null, so its key stays in the variables object. Only absence
// counts: a set but empty string still goes through QMGraphQLValue.
nlohmann::json nullable(const std::optional<QString>& value)
{
    return value ? QMGraphQLValue(*value) : nlohmann::json(nullptr);
}

// These fields mirror the prompt block of three documents: PromptsAfterDate, PromptForDate and
// PromptForID. A field added here has to be added to each of those texts too, and the other way
// round.
QList<Field> promptFields()
{
    return { Field::scalar(QStringLiteral("__typename"), true), Field::scalar(QStringLiteral("id"), true),
        Field::scalar(QStringLiteral("content"), false) };
}

// Shared by the two schedule queries, whose documents differ in their filters and select the same
// fields. Arguments such as `where` and `first` don't appear, because they leave the shape of the
// answer unchanged.
QList<Field> scheduleSelections()
{
    return { Field::objectList(QStringLiteral("dailyPromptSchedules"),
        { Field::scalar(QStringLiteral("__typename"), true), Field::scalar(QStringLiteral("id"), true),
            Field::scalar(QStringLiteral("date"), false), Field::object(QStringLiteral("prompt"), promptFields()) }) };
}

// The result is filled by position. Name and document are both QString, so swapping them would
// still compile. With nullopt for `variables` the operation carries none, which differs from
// carrying an empty object.
QMGraphQLOperation makeOperation(const QString& name, const QString& document, std::optional<nlohmann::json> variables,
    const QList<Field>& selections)
{
    return { name, document, std::move(variables), selections };
}

} // namespace

const QString& AllTemplatesQuery::operationDefinition()
{
    // The string is built on the first call and the same instance is returned afterwards, so the
    // reference stays valid. Each literal carries its own "\n"; dropping one would leave a valid
    // query but change the text that is sent.
    static const QString value = QString::fromUtf8("query AllTemplates {\n"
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

// The name has to equal the one after `query` in the document, since GraphQL uses it to pick the
// operation to run.
const QString& AllTemplatesQuery::operationName()
{
    static const QString value = QString::fromUtf8("AllTemplates");
    return value;
}

// `date_gte` includes the boundary, so a schedule dated exactly $date is returned despite the
// "After" in the name. Ascending order is applied together with `first`: a fetchCount of 5 asks
// for the five earliest schedules from $date onwards.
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

// The range is half-open: $day is included and $nextDay is not. With two successive midnights as
// bounds, a schedule at the second midnight belongs to the next day alone and isn't returned for
// both. No order or limit is requested.
const QString& PromptForDateQuery::operationDefinition()
{
    static const QString value
        = QString::fromUtf8("query PromptForDate($day: DateTime, $nextDay: DateTime) {\n"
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

// The prompt is looked up by filtering the `prompts` list, so the answer is an array even for one
// id. That is why the selection is an object list and prompts() reads it.
const QString& PromptForIdQuery::operationDefinition()
{
    static const QString value = QString::fromUtf8("query PromptForID($id: ID) {\n"
                                                   "  prompts(where: {id: $id}) {\n"
                                                   "    __typename\n"
                                                   "    id\n"
                                                   "    content\n"
                                                   "  }\n"
                                                   "}");
    return value;
}

// The operation ends in "ID" in capitals, unlike the C++ type name; it follows the document's
// spelling.
const QString& PromptForIdQuery::operationName()
{
    static const QString value = QString::fromUtf8("PromptForID");
    return value;
}

const QList<QMGraphQLField>& AllTemplatesQuery::selections()
{
    // The nesting follows the document level by level: categories and templates are lists, while
    // color and image are single objects. A change to the query text needs the same change here.
    static const QList<Field> value = { Field::objectList(QStringLiteral("categories"),
        { Field::scalar(QStringLiteral("__typename"), true), Field::scalar(QStringLiteral("id"), true),
            Field::scalar(QStringLiteral("name"), false),
            Field::objectList(QStringLiteral("templates"),
                { Field::scalar(QStringLiteral("__typename"), true), Field::scalar(QStringLiteral("id"), true),
                    Field::scalar(QStringLiteral("name"), false), Field::scalar(QStringLiteral("content"), false),
                    Field::object(QStringLiteral("color"),
                        { Field::scalar(QStringLiteral("__typename"), true),
                            Field::scalar(QStringLiteral("hex"), true) }),
                    Field::object(QStringLiteral("image"),
                        { Field::scalar(QStringLiteral("__typename"), true), Field::scalar(QStringLiteral("id"), true),
                            Field::scalar(QStringLiteral("url"), true) }) }) }) };
    return value;
}

QMGraphQLOperation AllTemplatesQuery::operation() const
{
    // The document declares no variables, hence nullopt.
    return makeOperation(operationName(), operationDefinition(), std::nullopt, selections());
}

// This query keeps a list of its own even though PromptForDateQuery builds an equal one, so the
// two can diverge without affecting each other.
const QList<QMGraphQLField>& PromptsAfterDateQuery::selections()
{
    static const QList<Field> value = scheduleSelections();
    return value;
}

nlohmann::json PromptsAfterDateQuery::variables() const
{
    // The keys are the document's variable names without the dollar sign. fetchCount is handled
    // inline because nullable() takes strings, and it goes out as a JSON number to suit the Int
    // type.
    return { { "date", nullable(date) },
        { "fetchCount", fetchCount ? nlohmann::json(*fetchCount) : nlohmann::json(nullptr) } };
}

QMGraphQLOperation PromptsAfterDateQuery::operation() const
{
    // variables() reads the members at this moment, so date and fetchCount must be set before the
    // operation is built.
    return makeOperation(operationName(), operationDefinition(), variables(), selections());
}

const QList<QMGraphQLField>& PromptForDateQuery::selections()
{
    static const QList<Field> value = scheduleSelections();
    return value;
}

// Both ends of the range come from the caller; nextDay isn't derived from day, and an unset end is
// sent as null.
nlohmann::json PromptForDateQuery::variables() const
{
    return { { "day", nullable(day) }, { "nextDay", nullable(nextDay) } };
}

QMGraphQLOperation PromptForDateQuery::operation() const
{
    return makeOperation(operationName(), operationDefinition(), variables(), selections());
}

const QList<QMGraphQLField>& PromptForIdQuery::selections()
{
    static const QList<Field> value = { Field::objectList(QStringLiteral("prompts"), promptFields()) };
    return value;
}

nlohmann::json PromptForIdQuery::variables() const
{
    // Both brace levels matter. nlohmann::json reads a list of string-first pairs as an object,
    // whereas a single level would give the array ["id", value].
    return { { "id", nullable(id) } };
}

QMGraphQLOperation PromptForIdQuery::operation() const
{
    return makeOperation(operationName(), operationDefinition(), variables(), selections());
}
