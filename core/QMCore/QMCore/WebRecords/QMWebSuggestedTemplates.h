#pragma once
// The gallery of suggested templates as GET "/api/v1/templates" sends it,
// read with the basalt decoder: "categories" and "templates", both lists of
// JSON objects.
//
// Stand-in until the suggested-template service's own wrapper (its
// categories, templates and their resolution) is built: the lists are held
// as received, unread.

#include "QMCore/SyncRecords/JSONValue.h"
#include "QMCore/SyncRecords/QMJSONCoding.h"
#include "QMCore/SyncRecords/QMJSONDecoding.h"
#include "QMCore/SyncRecords/QMJSONEncoding.h"

#include <QList>

struct QMSuggestedTemplatesWrapper {
    static constexpr const char* jsonTypeName = "SuggestedTemplatesWrapper";

    QList<JSONObject> categories;
    QList<JSONObject> templates;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "categories", &QMSuggestedTemplatesWrapper::categories },
            QMJSONField { "templates", &QMSuggestedTemplatesWrapper::templates });
    }

    bool operator==(const QMSuggestedTemplatesWrapper&) const = default;
};
