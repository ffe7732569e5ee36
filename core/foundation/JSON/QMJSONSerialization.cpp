// Writing JSON as plain ASCII text, every other character escaped, for values carried in HTTP
// headers.
#include "core/foundation/JSON/QMJSONSerialization.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

QMResult<QByteArray> ASCIIDataWithJSONObject(const QVariant& object, unsigned options)
{
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(object);
    if (!json)
        return json.error();
    const int indent = (options & QMJSONWritingPrettyPrinted) ? 2 : -1;
    // ensure_ascii writes \uXXXX (surrogate pairs beyond the BMP); text that is
    // not valid UTF-8 cannot occur, since it comes from QString.
    const std::string text = json->dump(indent, ' ', true, nlohmann::json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}
