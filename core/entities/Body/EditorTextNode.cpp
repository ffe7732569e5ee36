// Document content nodes: text runs and embedded-content groups, the node list of editor text, and
// JSON conversion.
#include "core/entities/Body/EditorTextNode.h"

#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Body/QMRichTextJSONValues.h"

// Converts text nodes and embedded-object groups to and from the JSON elements of a document's
// contents. The factories set the kind together with its payload and leave the other payload at
// its default, so the kind alone tells which fields count. toJSON branches on that kind, while
// fromJSON picks a kind by testing members in a fixed order and then goes through the same
// factories.
EditorTextNode EditorTextNode::text(const QString& text, std::optional<AttributesNode> attributesNode)
{
    EditorTextNode node(Kind::text);
    node.m_text = text;
    node.m_attributes = std::move(attributesNode);
    return node;
}

EditorTextNode EditorTextNode::embeddedContent(QList<EmbeddedObjectNode> objects)
{
    EditorTextNode node(Kind::embeddedContent);
    node.m_objects = std::move(objects);
    return node;
}

QList<EditorTextNode> EditorTextNode::editorTextNodes(const QString& json)
{
    std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    return document ? document->contents : QList<EditorTextNode>();
}

nlohmann::ordered_json EditorTextNode::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Returns before the text is looked at, so a group without objects still writes an empty array
    // and reads back as a group.
    if (m_kind == Kind::embeddedContent) {
        nlohmann::ordered_json objects = nlohmann::ordered_json::array();
        for (const EmbeddedObjectNode& object : m_objects)
            objects.push_back(object.toJSON());
        json["embeddedObjects"] = std::move(objects);
        return json;
    }
    json["text"] = m_text.toStdString();
    if (m_attributes)
        json["attributes"] = m_attributes->toJSON();
    return json;
}

std::optional<EditorTextNode> EditorTextNode::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const nlohmann::json* attributesJSON = QMJSONFindMember(json, "attributes");
    const std::optional<AttributesNode> attributes
        = attributesJSON ? AttributesNode::fromJSON(*attributesJSON) : std::nullopt;

    // Text is tested first: an element with both "text": "a" and "embeddedObjects" becomes the
    // text node "a" and its objects are not read. A "text" that is not a string falls through to
    // the tests below.
    if (const nlohmann::json* textJSON = QMJSONFindMember(json, "text")) {
        if (std::optional<QString> string = rich_text_json::stringValue(*textJSON))
            return text(*string, attributes);
    }
    if (attributes)
        return text(QString(), attributes);
    if (const nlohmann::json* objectsJSON = QMJSONFindMember(json, "embeddedObjects");
        objectsJSON && objectsJSON->is_array()) {
        // An object that does not read (unknown type, wrong field type) is
        // left out on its own; the rest of its group survives.
        QList<EmbeddedObjectNode> objects;
        for (const nlohmann::json& element : *objectsJSON) {
            if (std::optional<EmbeddedObjectNode> object = EmbeddedObjectNode::fromJSON(element))
                objects.append(std::move(*object));
        }
        // An array in which no element reads still gives a group, with an empty list, not an empty
        // text node.
        return embeddedContent(std::move(objects));
    }
    return text(QString());
}
