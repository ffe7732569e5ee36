#pragma once
// The gallery of suggested templates as GET "/api/v1/templates" sends it:
// "categories" (in display order, each naming its templates by identifier)
// and "templates". Every key is required and of its stated type, or the
// whole document is rejected; other keys are ignored.
//
// Decoding resolves the identifiers: each category gets its templates in
// its own order, the first template object of an identifier wins, an
// identifier without a template is skipped, and templates that no category
// names are dropped. The decoded value keeps only the categories.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include <QList>
#include <QString>
#include <QStringList>

struct QMSuggestedTemplatesSymbol {
    static constexpr const char* jsonTypeName = "Symbol";

    QString name;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "name", &QMSuggestedTemplatesSymbol::name });
    }
    bool operator==(const QMSuggestedTemplatesSymbol&) const = default;
};

struct QMCORESYNC_EXPORT QMSuggestedTemplatesTemplate {
    static constexpr const char* jsonTypeName = "Template";

    QString identifier; // "id"
    QString name;
    QString richText; // "content": a rich-text JSON document in a string
    QString symbolName; // "symbol" { "name" }
    QString color; // hexadecimal RGB text
    QString backgroundImageURL; // "image"

    void decodeJSON(QMJSONKeyedDecoder& container);
    bool operator==(const QMSuggestedTemplatesTemplate&) const = default;
};

struct QMCORESYNC_EXPORT QMSuggestedTemplatesCategory {
    static constexpr const char* jsonTypeName = "Category";

    QString identifier; // "id"
    QString name;
    QString description;
    QStringList templateIDs; // "templates"
    // Filled from the document's templates after decoding.
    QList<QMSuggestedTemplatesTemplate> templates;

    void decodeJSON(QMJSONKeyedDecoder& container);
    bool operator==(const QMSuggestedTemplatesCategory&) const = default;
};

struct QMCORESYNC_EXPORT QMSuggestedTemplatesWrapper {
    static constexpr const char* jsonTypeName = "SuggestedTemplatesWrapper";

    QList<QMSuggestedTemplatesCategory> categories;

    void decodeJSON(QMJSONKeyedDecoder& container);
    bool operator==(const QMSuggestedTemplatesWrapper&) const = default;
};
