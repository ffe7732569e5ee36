#pragma once
// The formatting of one text run as stored in a rich-text JSON document (a
// text node's "attributes"). Reached as EditorTextNode::AttributesNode.

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextLineNode.h"

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace editor_text_node {

struct QMCOREENTITIES_EXPORT AttributesNode {
    using LineNode = editor_text_node::LineNode;

    // Block style of the run's line.
    std::optional<LineNode> line;
    std::optional<bool> italic;
    std::optional<bool> bold;
    // 0xRRGGBBAA in lower-case hexadecimal without leading zeros.
    std::optional<QString> highlightedColor;
    std::optional<bool> inlineCode;
    std::optional<bool> strikethrough;
    // A link the editor detected by itself in typed text.
    std::optional<bool> autolink;
    // Absolute URL the run links to.
    std::optional<QString> linkURL;
    // Where the editor puts the cursor in an entry started from a template.
    std::optional<bool> cursorPlacement;

    // True when no field is present (still a present attributes object).
    bool isEmpty() const;

    // Only the present fields, in field order; absent ones are omitted.
    nlohmann::ordered_json toJSON() const;
    // Reads an attributes object. Missing and null keys give absent fields.
    // A key whose value has the wrong JSON type, or a "line" that does not
    // read, is dropped on its own: the other fields are kept. Absent only
    // when `json` is not an object.
    static std::optional<AttributesNode> fromJSON(const nlohmann::json& json);

    // The fields an editor attribute dictionary (QMTextAttributes keys)
    // gives: flags only for a boolean true, the line of a QMTextLineStyle,
    // the colour under "highlighted" as rgbaHex digits, the URL under
    // linkURL as its absolute string. Absent for an empty dictionary;
    // present (maybe empty) otherwise.
    static std::optional<AttributesNode> fromEditorAttributes(const QVariantMap& editorAttributes);

    bool operator==(const AttributesNode& other) const = default;
};

} // namespace editor_text_node
