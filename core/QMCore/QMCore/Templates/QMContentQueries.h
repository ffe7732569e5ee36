#pragma once
// The GraphQL queries the template and daily-prompt service sends to the
// content endpoint. The documents are sent as they stand: the server keys
// its query cache by their exact text.

#include <QString>

struct AllTemplatesQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
};

struct PromptsAfterDateQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
};

struct PromptForDateQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
};

struct PromptForIdQuery {
    static const QString& operationDefinition();
    static const QString& operationName();
};
