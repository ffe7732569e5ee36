#pragma once
// One element of a rich-text JSON document's "contents": either a run of
// text with its formatting, or one group of embedded objects that the editor
// shows as one block.

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextAttributesNode.h"
#include "core/entities/Body/EditorTextEmbeddedObjectNode.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

class QMCOREENTITIES_EXPORT EditorTextNode {
public:
    using AttributesNode = editor_text_node::AttributesNode;
    using LineNode = editor_text_node::LineNode;
    using LineNodeType = LineNode::LineNodeType;
    using ListStyle = LineNodeType::ListStyle;
    using EmbeddedObjectNode = editor_text_node::EmbeddedObjectNode;
    using EmbeddedObjectType = EmbeddedObjectNode::EmbeddedObjectType;

    enum class Kind { text, embeddedContent };

    // A run of characters exactly as in the editor (line breaks included)
    // with exactly these attributes.
    static EditorTextNode text(const QString& text, std::optional<AttributesNode> attributesNode = std::nullopt);
    // A text node whose attributes come from an editor attribute dictionary
    // (AttributesNode::fromEditorAttributes; none for an empty dictionary).
    static EditorTextNode text(const QString& text, const QVariantMap& editorAttributes);
    // A group of embedded objects in display order (may be empty).
    static EditorTextNode embeddedContent(QList<EmbeddedObjectNode> objects);

    Kind kind() const { return m_kind; }
    bool hasEmbeddedObjects() const { return m_kind == Kind::embeddedContent; }

    // The payloads: text and attributes of a text node (empty / absent for
    // an embedded-content node), objects of an embedded-content node (empty
    // for a text node).
    const QString& text() const { return m_text; }
    const std::optional<AttributesNode>& attributes() const { return m_attributes; }
    const QList<EmbeddedObjectNode>& embeddedObjects() const { return m_objects; }

    // The "contents" of the rich-text JSON document in `json`; empty when
    // the text is empty or does not decode (logged as the document does).
    static QList<EditorTextNode> editorTextNodes(const QString& json);

    // A text node writes "text" and, when it has attributes (even empty
    // ones), "attributes"; an embedded-content node writes "embeddedObjects".
    nlohmann::ordered_json toJSON() const;
    // Reads a node object leniently: any JSON object gives a node, malformed
    // parts are dropped. Absent only when `json` is not an object.
    //  - "text" a string: a text node, with the "attributes" that read;
    //  - else "attributes" an object: an empty text node with them;
    //  - else "embeddedObjects" an array: an embedded-content node with the
    //    elements that read (an unreadable element drops only itself);
    //  - else an empty text node without attributes.
    static std::optional<EditorTextNode> fromJSON(const nlohmann::json& json);

    bool operator==(const EditorTextNode& other) const = default;

private:
    EditorTextNode(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    QString m_text;
    std::optional<AttributesNode> m_attributes;
    QList<EmbeddedObjectNode> m_objects;
};
