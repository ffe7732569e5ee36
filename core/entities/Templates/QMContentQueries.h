#pragma once
// The GraphQL queries the template and daily-prompt service sends to the
// content endpoint. The documents are sent as they stand: the server keys
// its query cache by their exact text.
//
// Each query carries its variables; `variables()` always lists every
// variable of the document, an unset one as null. AllTemplates has none and
// sends no variables member at all.

#include "qmcoreentities_export.h"
#include "core/entities/Templates/QMGraphQLClient.h"

#include <QString>

#include <optional>

struct QMCOREENTITIES_TESTING_EXPORT AllTemplatesQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
    static const QList<QMGraphQLField>& selections();

    QMGraphQLOperation operation() const;
};

struct QMCOREENTITIES_TESTING_EXPORT PromptsAfterDateQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
    static const QList<QMGraphQLField>& selections();

    std::optional<QString> date;
    std::optional<int> fetchCount;

    nlohmann::json variables() const;
    QMGraphQLOperation operation() const;
};

struct QMCOREENTITIES_TESTING_EXPORT PromptForDateQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
    static const QList<QMGraphQLField>& selections();

    std::optional<QString> day;
    std::optional<QString> nextDay;

    nlohmann::json variables() const;
    QMGraphQLOperation operation() const;
};

struct QMCOREENTITIES_TESTING_EXPORT PromptForIdQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
    static const QList<QMGraphQLField>& selections();

    std::optional<QString> id;

    nlohmann::json variables() const;
    QMGraphQLOperation operation() const;
};
