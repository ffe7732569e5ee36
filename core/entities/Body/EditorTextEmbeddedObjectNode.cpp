// An embedded object node: its type and raw value, its markdown, and its conversion to and from
// JSON.
#include "core/entities/Body/EditorTextEmbeddedObjectNode.h"

#include "core/entities/Body/QMRichTextJSONValues.h"

#include <array>
#include <utility>

namespace editor_text_node {

namespace {

using EmbeddedType = EmbeddedObjectNode::EmbeddedObjectType;

// Ties each object type to its JSON name through one table, which both lookup directions scan, so
// reading and writing cannot disagree on a name. Writing emits the type and whichever fields are
// present; reading settles the type first, then collects the fields and rejects the whole object
// if one was malformed. A new type needs a row here and a larger array size.
constexpr std::array<std::pair<EmbeddedType, const char*>, 10> typeNames = { {
    { EmbeddedType::photo, "photo" },
    { EmbeddedType::audio, "audio" },
    { EmbeddedType::video, "video" },
    { EmbeddedType::pdfAttachment, "pdfAttachment" },
    { EmbeddedType::externalAudio, "externalAudio" },
    { EmbeddedType::externalVideo, "externalVideo" },
    { EmbeddedType::markdown, "markdown" },
    { EmbeddedType::entryLink, "entryLink" },
    { EmbeddedType::horizontalRuleLine, "horizontalRuleLine" },
    { EmbeddedType::preview, "preview" },
} };

} // namespace

std::optional<EmbeddedObjectNode::EmbeddedObjectType> EmbeddedObjectNode::embeddedObjectType(const QString& rawValue)
{
    // The match is exact and case-sensitive: "photo" is found, "Photo" is not.
    for (const auto& [type, name] : typeNames) {
        if (rawValue == QLatin1String(name))
            return type;
    }
    return std::nullopt;
}

QString EmbeddedObjectNode::rawValue(EmbeddedObjectType type)
{
    for (const auto& [candidate, name] : typeNames) {
        if (candidate == type)
            return QString::fromLatin1(name);
    }
    // Reached only for a value without a row; each declared enumerator has one.
    return {};
}

EmbeddedObjectNode EmbeddedObjectNode::markdown(const QString& markdownString)
{
    EmbeddedObjectNode node(EmbeddedObjectType::markdown);
    node.contents = markdownString;
    return node;
}

nlohmann::ordered_json EmbeddedObjectNode::toJSON() const
{
    // ordered_json keeps insertion order, so the order of the writes below is the order of the
    // keys in the output.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    const auto writeText = [&json](const char* key, const std::optional<QString>& text) {
        if (text)
            json[key] = text->toStdString();
    };
    json["type"] = rawValue(type).toStdString();
    writeText("contents", contents);
    writeText("identifier", identifier);
    if (attributes)
        json["attributes"] = attributes->toJSON();
    writeText("url", url);
    writeText("entryID", entryID);
    return json;
}

std::optional<EmbeddedObjectNode> EmbeddedObjectNode::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const nlohmann::json* typeJSON = QMJSONFindMember(json, "type");
    const std::optional<QString> typeName = typeJSON ? rich_text_json::stringValue(*typeJSON) : std::nullopt;
    const std::optional<EmbeddedObjectType> objectType = typeName ? embeddedObjectType(*typeName) : std::nullopt;
    // Without a known type there is no node to fill, as the constructor requires one.
    if (!objectType)
        return std::nullopt;

    EmbeddedObjectNode node(*objectType);
    bool wrongType = false;
    const auto readText = [&](const char* key) {
        rich_text_json::OptionalRead<QString> read
            = rich_text_json::readOptional<QString>(json, key, rich_text_json::stringValue);
        // Accumulates over the reads, so a good later field does not clear an earlier failure.
        wrongType = wrongType || read.wrongType;
        return read.value;
    };
    node.contents = readText("contents");
    node.identifier = readText("identifier");
    node.url = readText("url");
    node.entryID = readText("entryID");
    rich_text_json::OptionalRead<JSONObject> attributesRead
        = rich_text_json::readOptional<JSONObject>(json, "attributes", JSONObject::fromJSON);
    node.attributes = attributesRead.value;
    // A missing or null field passes as absent, but one of the wrong type fails the object. For
    // example, {"type":"photo","identifier":5} sets wrongType while reading the identifier and
    // gives nullopt, although the type is valid.
    if (wrongType || attributesRead.wrongType)
        return std::nullopt;
    return node;
}

} // namespace editor_text_node
