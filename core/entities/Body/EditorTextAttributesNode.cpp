// A text run's formatting node: whether it is empty, and its conversion to and from the document's
// JSON.
#include "core/entities/Body/EditorTextAttributesNode.h"

#include "core/entities/Body/QMRichTextJSONValues.h"

namespace editor_text_node {

bool AttributesNode::isEmpty() const
{
    return *this == AttributesNode();
}

nlohmann::ordered_json AttributesNode::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    const auto writeFlag = [&json](const char* key, const std::optional<bool>& flag) {
        if (flag)
            json[key] = *flag;
    };
    const auto writeText = [&json](const char* key, const std::optional<QString>& text) {
        if (text)
            json[key] = text->toStdString();
    };
    if (line)
        json["line"] = line->toJSON();
    writeFlag("italic", italic);
    writeFlag("bold", bold);
    writeText("highlightedColor", highlightedColor);
    writeFlag("inlineCode", inlineCode);
    writeFlag("strikethrough", strikethrough);
    writeFlag("autolink", autolink);
    writeText("linkURL", linkURL);
    writeFlag("cursorPlacement", cursorPlacement);
    return json;
}

std::optional<AttributesNode> AttributesNode::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // One malformed value loses only its own field, so a stray value from
    // another writer does not strip a run of all its formatting.
    AttributesNode node;
    const auto readFlag = [&json](const char* key) {
        return rich_text_json::readOptional<bool>(json, key, rich_text_json::boolValue).value;
    };
    const auto readText = [&json](const char* key) {
        return rich_text_json::readOptional<QString>(json, key, rich_text_json::stringValue).value;
    };
    if (const nlohmann::json* lineJSON = QMJSONFindMember(json, "line"); lineJSON && !lineJSON->is_null()) {
        QMResult<LineNode> lineNode = LineNode::fromJSON(*lineJSON);
        if (lineNode)
            node.line = std::move(lineNode).value();
    }
    node.italic = readFlag("italic");
    node.bold = readFlag("bold");
    node.highlightedColor = readText("highlightedColor");
    node.inlineCode = readFlag("inlineCode");
    node.strikethrough = readFlag("strikethrough");
    node.autolink = readFlag("autolink");
    node.linkURL = readText("linkURL");
    node.cursorPlacement = readFlag("cursorPlacement");
    return node;
}

} // namespace editor_text_node
