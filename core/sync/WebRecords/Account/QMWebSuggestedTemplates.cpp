// Decoding the "/api/v1/templates" gallery strictly: its templates, categories and wrapper.
#include "core/sync/WebRecords/Account/QMWebSuggestedTemplates.h"

#include <QHash>

// Reads the gallery in two steps: templates and categories decode on their own, a category holding
// only template identifiers, and the wrapper then joins the two lists through a hash. The join
// works on local lists, so the record's categories are replaced only after both lists have
// decoded.
void QMSuggestedTemplatesTemplate::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", identifier);
    container.decode("name", name);
    container.decode("content", richText);
    QMSuggestedTemplatesSymbol symbol;
    if (container.decode("symbol", symbol))
        symbolName = symbol.name;
    container.decode("color", color);
    container.decode("image", backgroundImageURL);
}

void QMSuggestedTemplatesCategory::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", identifier);
    container.decode("name", name);
    container.decode("description", description);
    container.decode("templates", templateIDs);
}

void QMSuggestedTemplatesWrapper::decodeJSON(QMJSONKeyedDecoder& container)
{
    QList<QMSuggestedTemplatesCategory> decodedCategories;
    QList<QMSuggestedTemplatesTemplate> decodedTemplates;
    if (!container.decode("categories", decodedCategories) || !container.decode("templates", decodedTemplates))
        return;
    // Maps an identifier to an index in decodedTemplates. The contains test keeps the first index:
    // for identifiers a, b, a the hash holds a at 0 and b at 1, where a bare insert would move a
    // to 2.
    QHash<QString, qsizetype> firstByIdentifier;
    for (qsizetype i = 0; i < decodedTemplates.size(); ++i) {
        if (!firstByIdentifier.contains(decodedTemplates[i].identifier))
            firstByIdentifier.insert(decodedTemplates[i].identifier, i);
    }
    for (QMSuggestedTemplatesCategory& category : decodedCategories) {
        category.templates.clear();
        for (const QString& identifier : category.templateIDs) {
            const auto found = firstByIdentifier.constFind(identifier);
            // An identifier that a category lists twice appends its template twice.
            if (found != firstByIdentifier.constEnd())
                category.templates.append(decodedTemplates[*found]);
        }
    }
    categories = std::move(decodedCategories);
}
