// The pretty-printed JSON of export documents: two-space indentation, " : " separators, sorted
// keys, refusing values JSON cannot carry.
#include "core/services/Export/QMExportJSONWriter.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace {

// Writes a JSON value as indented text by walking it recursively. QMExportPrettyJSON first
// converts the QVariant, returning a failure unchanged, then writeValue appends to one string and
// leaves keys and scalars to dump(). The keys come out sorted because nlohmann::json keeps an
// object's members in an ordered map.
void indent(std::string& out, int level)
{
    out.append(size_t(level) * 2, ' ');
}

void writeValue(const nlohmann::json& value, int level, std::string& out)
{
    if (value.is_object()) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            // The comma is written before each member but the first, so none trails the last one.
            if (!first)
                out += ",\n";
            first = false;
            // Members sit one level deeper than their brackets: at level 0 a member gets two
            // spaces, and the elements of an array inside it get four.
            indent(out, level + 1);
            // Passing the key through a JSON string adds the quotes and escapes what needs it.
            out += nlohmann::json(member.key()).dump();
            out += " : ";
            writeValue(member.value(), level + 1, out);
        }
        out += '\n';
        indent(out, level);
        out += '}';
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const nlohmann::json& element : value) {
            if (!first)
                out += ",\n";
            first = false;
            indent(out, level + 1);
            writeValue(element, level + 1, out);
        }
        out += '\n';
        indent(out, level);
        out += ']';
    } else {
        out += value.dump();
    }
}

} // namespace

QMResult<QByteArray> QMExportPrettyJSON(const QVariant& value)
{
    QMResult<nlohmann::json> json = qm_JSONFromVariant(value);
    if (!json)
        return json.error();
    std::string out;
    try {
        writeValue(*json, 0, out);
    } catch (const nlohmann::json::exception& error) {
        // Text that is no valid UTF-8 cannot be written as JSON.
        return QMError::withDescription(
            QMCocoaErrorDomain, QMPropertyListWriteInvalidError, QString::fromUtf8(error.what()));
    }
    return QByteArray::fromStdString(out);
}
