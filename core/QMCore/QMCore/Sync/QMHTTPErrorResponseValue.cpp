/*
 * Takes one field out of the body text an HTTP error carries: text that is no JSON object or array
 * comes back whole, an array gives nothing, and an object is searched for the key.
 */
#include "QMCore/Sync/QMHTTPErrorResponseValue.h"

#include "QMCore/WebClient/QMHTTPErrors.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

std::optional<QVariant> getValueFromQMHTTPErrorResponseStringKey(const QMError& error, const QString& key)
{
    const QVariant stored = error.userInfo().value(QMHTTPErrorResponseStringKey);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    // Text that is no JSON document (a bare word, a bare number) is the value.
    const QMResult<nlohmann::json> document = qm_ParseJSON(text.toUtf8());
    // Only objects and arrays are structured, so a body of "busy" in quotes comes back as the raw
    // text, quotes included.
    if (!document || !document->is_structured())
        return QVariant(text);
    if (!document->is_object())
        return std::nullopt;
    const auto entry = document->find(key.toStdString());
    if (entry == document->end())
        return std::nullopt;
    const QMResult<QVariant> value = qm_VariantFromJSON(*entry);
    // A value that cannot be converted is reported like an absent key.
    return value ? std::optional<QVariant>(*value) : std::nullopt;
}
