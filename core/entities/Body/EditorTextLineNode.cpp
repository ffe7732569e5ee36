// A line's block style node ("line" in a text node's "attributes"): its conversion to and from
// JSON.
#include "core/entities/Body/EditorTextLineNode.h"

#include "core/entities/Body/QMEditorRichTextSerializationError.h"
#include "core/entities/Body/QMRichTextJSONValues.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Logging/QMLog.h"

namespace editor_text_node {

// Converts between a line's style and a flat JSON object in which the keys present tell the kind
// of line. Writing switches on the kind and adds only that kind's keys. Reading probes for those
// keys in a fixed order, list style, quote, code block, then header, and the first match decides,
// so an object carrying several of them still gives one kind.
nlohmann::ordered_json LineNode::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Both branches are wrapped in the JSON type because the conditional needs a common type for a
    // string and a null.
    json["identifier"]
        = identifier ? nlohmann::ordered_json(identifier->toStdString()) : nlohmann::ordered_json(nullptr);
    switch (type.kind()) {
    case LineNodeType::Kind::list: {
        json["indentLevel"] = type.level();
        // list() is the only factory that makes this kind and it takes a style, so the optional
        // holds a value here.
        const LineNodeType::ListStyle& style = *type.listStyle();
        switch (style.kind()) {
        case LineNodeType::ListStyle::Kind::checkbox:
            json["listStyle"] = "checkbox";
            json["checked"] = style.isChecked();
            break;
        case LineNodeType::ListStyle::Kind::numbered:
            json["listStyle"] = "numbered";
            json["listIndex"] = style.number();
            break;
        case LineNodeType::ListStyle::Kind::bulleted:
            json["listStyle"] = "bulleted";
            break;
        }
        break;
    }
    case LineNodeType::Kind::header:
        // Level 0 is written too: a plain line is a header of level 0, and without the key it
        // could not be read back.
        json["header"] = type.level();
        break;
    case LineNodeType::Kind::quote:
        json["indentLevel"] = type.level();
        json["quote"] = true;
        break;
    case LineNodeType::Kind::codeBlock:
        json["codeBlock"] = true;
        break;
    }
    return json;
}

QMResult<LineNode> LineNode::fromJSON(const nlohmann::json& json)
{
    const QMError cannotDecode
        = QMEditorRichTextSerializationErrorMake(QMEditorRichTextSerializationError::cannotDecode);
    if (!json.is_object())
        return cannotDecode;

    // Every key is read leniently: a wrong type counts as not given.
    const auto read = [&json](const char* key, auto reader) {
        const nlohmann::json* found = QMJSONFindMember(json, key);
        // A missing key gives an empty value of whatever optional type the reader returns, so
        // value_or() below supplies the default.
        return found ? reader(*found) : decltype(reader(json))();
    };
    const std::optional<QString> identifier = read("identifier", rich_text_json::stringValue);
    // Levels come from stored or synced text: kept in the editor's range.
    const qint64 indentLevel
        = QMTextLineStyle::clampedIndentLevel(read("indentLevel", rich_text_json::integerValue).value_or(1));

    // A list style that is present but unknown fails the read, even if the object also has a
    // usable "quote" or "header".
    if (const std::optional<QString> listStyle = read("listStyle", rich_text_json::stringValue)) {
        // Unlike the indent level, the number is taken as stored; a numbered item without
        // "listIndex" gets 1.
        const qint64 number = read("listIndex", rich_text_json::integerValue).value_or(1);
        const bool checked = read("checked", rich_text_json::boolValue).value_or(false);
        if (*listStyle == QLatin1String("numbered"))
            return LineNode(LineNodeType::list(LineNodeType::ListStyle::numbered(number), indentLevel), identifier);
        if (*listStyle == QLatin1String("checkbox"))
            return LineNode(LineNodeType::list(LineNodeType::ListStyle::checkbox(checked), indentLevel), identifier);
        if (*listStyle == QLatin1String("bulleted"))
            return LineNode(LineNodeType::list(LineNodeType::ListStyle::bulleted(), indentLevel), identifier);
        QMLogError("Was unable to decode a list type: %@", *listStyle);
        return cannotDecode;
    }
    // A flag stored as false counts like a missing one, so {"quote":false,"header":2} falls
    // through to the header branch.
    if (read("quote", rich_text_json::boolValue).value_or(false))
        return LineNode(LineNodeType::quote(indentLevel), identifier);
    if (read("codeBlock", rich_text_json::boolValue).value_or(false))
        return LineNode(LineNodeType::codeBlock(), identifier);
    // Tests whether the level is there, not its value, so "header": 0 is accepted as a plain line.
    if (const std::optional<qint64> level = read("header", rich_text_json::integerValue))
        return LineNode(LineNodeType::header(QMTextLineStyle::clampedHeaderLevel(*level)), identifier);
    // An object holding just an identifier or an indent level ends here, since neither tells the
    // kind of line.
    QMLogError("Was unable to decode a line node");
    return cannotDecode;
}

} // namespace editor_text_node
