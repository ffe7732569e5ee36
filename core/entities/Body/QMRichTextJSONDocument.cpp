// The rich-text JSON document: the current writer metadata, the empty document, decoding, and
// writing it back as JSON.
#include "core/entities/Body/QMRichTextJSONDocument.h"

#include "core/entities/Body/QMRichTextJSONValues.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"

#include <QChar>

namespace {

// The reason goes in as the localized description, the text that document() later logs.
QMError cannotDecode(const QString& reason)
{
    QMError error = QMEditorRichTextSerializationErrorMake(QMEditorRichTextSerializationError::cannotDecode);
    error.userInfo().insert(QMLocalizedDescriptionKey, reason);
    return error;
}

// Used for its description in the log; jsonString() does not hand this error to its caller.
QMError cannotEncode(const QString& reason)
{
    QMError error = QMEditorRichTextSerializationErrorMake(QMEditorRichTextSerializationError::cannotEncode);
    error.userInfo().insert(QMLocalizedDescriptionKey, reason);
    return error;
}

// Reads an optional member: missing or null gives absent, a value of another
// type fails the whole document.
template <typename T, typename Reader>
bool readStrict(const nlohmann::json& object, const char* key, Reader reader, std::optional<T>& field, QString& reason)
{
    // On a wrong type `field` stays untouched and `reason` names the key. Otherwise the field is
    // overwritten, with absent if the member is missing or null.
    rich_text_json::OptionalRead<T> read = rich_text_json::readOptional<T>(object, key, reader);
    if (read.wrongType) {
        reason = QStringLiteral("The value of \"%1\" has the wrong type.").arg(QLatin1String(key));
        return false;
    }
    field = std::move(read.value);
    return true;
}

// An absent result means failure, with `reason` set. An empty object succeeds and gives a node
// with both fields absent; it still counts as "created" for
// QMRichTextFromDocument::previousAlteration().
std::optional<QMRichTextJSONDocument::MetadataNode::CreatedNode> readCreated(
    const nlohmann::json& json, QString& reason)
{
    if (!json.is_object()) {
        reason = QStringLiteral("The value of \"created\" is not an object.");
        return std::nullopt;
    }
    QMRichTextJSONDocument::MetadataNode::CreatedNode created;
    // Reading stops at the first member that fails, so `reason` describes that one.
    if (!readStrict(json, "platform", rich_text_json::stringValue, created.platform, reason)
        || !readStrict(json, "version", rich_text_json::integerValue, created.version, reason))
        return std::nullopt;
    return created;
}

// As with readCreated(), absent means failure, so the caller must sort out missing or null
// metadata beforehand. An empty object is valid metadata with nothing recorded.
std::optional<QMRichTextJSONDocument::MetadataNode> readMeta(const nlohmann::json& json, QString& reason)
{
    if (!json.is_object()) {
        reason = QStringLiteral("The value of \"meta\" is not an object.");
        return std::nullopt;
    }
    QMRichTextJSONDocument::MetadataNode meta;
    if (!readStrict(json, "version", rich_text_json::integerValue, meta.version, reason)
        || !readStrict(json, "small-lines-removed", rich_text_json::boolValue, meta.smallLinesRemoved, reason))
        return std::nullopt;
    // Null is treated like a missing member; any other value that is not an object fails the
    // document.
    if (const nlohmann::json* created = QMJSONFindMember(json, "created"); created && !created->is_null()) {
        meta.created = readCreated(*created, reason);
        if (!meta.created)
            return std::nullopt;
    }
    return meta;
}

// The encoder's spelling of a forward slash. Outside strings compact JSON
// has no "/", so every one of them belongs to a key or a string value.
std::string escapingForwardSlashes(const std::string& json)
{
    // Turns "x/y" into "x\/y", which JSON readers decode to the same text. Going byte by byte
    // cannot damage UTF-8, since the byte of "/" does not occur inside a multi-byte character.
    std::string escaped;
    escaped.reserve(json.size());
    for (const char character : json) {
        if (character == '/')
            escaped += '\\';
        escaped += character;
    }
    return escaped;
}

// Spaces, line and paragraph separators, tabs and the newline controls.
bool isWhitespaceAndNewlines(const QString& text)
{
    // Empty text passes the loop and counts as white space, which makes endsWithListLineNodeType()
    // skip empty nodes.
    for (const QChar character : text) {
        if (!character.isSpace())
            return false;
    }
    return true;
}

} // namespace

// Also the initial value of `meta`, so each newly constructed document starts with it, including
// the one decode() fills.
QMRichTextJSONDocument::MetadataNode QMRichTextJSONDocument::MetadataNode::current()
{
    MetadataNode meta;
    meta.version = 1;
    meta.smallLinesRemoved = true;
    meta.created = CreatedNode { QMProductBundleIdentifier(), QMProductBuildNumberAsInteger() };
    return meta;
}

// In the initialiser the name in parentheses is the parameter, so the list is moved, not copied;
// `meta` gets its default.
QMRichTextJSONDocument::QMRichTextJSONDocument(QList<EditorTextNode> contents)
    : contents(std::move(contents))
{
}

QMRichTextJSONDocument QMRichTextJSONDocument::document(const QList<EditorTextNode>& nodes)
{
    return QMRichTextJSONDocument(nodes);
}

QMRichTextJSONDocument QMRichTextJSONDocument::emptyDocument()
{
    return QMRichTextJSONDocument();
}

QMResult<QMRichTextJSONDocument> QMRichTextJSONDocument::decode(const QString& json)
{
    if (json.isEmpty())
        return cannotDecode(QStringLiteral("The text is empty."));
    // Kept in a variable because the parser reads through iterators into it.
    const QByteArray utf8 = json.toUtf8();
    // The last argument switches exceptions off: malformed text comes back as a discarded value,
    // tested next.
    const nlohmann::json root = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (root.is_discarded())
        return cannotDecode(QStringLiteral("The text is not valid JSON."));
    if (!root.is_object())
        return cannotDecode(QStringLiteral("The top-level value is not an object."));

    const nlohmann::json* contentsJSON = QMJSONFindMember(root, "contents");
    // "contents" is required, unlike "meta", but may be an empty array.
    if (!contentsJSON || contentsJSON->is_null())
        return cannotDecode(QStringLiteral("No value for the key \"contents\"."));
    if (!contentsJSON->is_array())
        return cannotDecode(QStringLiteral("The value of \"contents\" is not an array."));

    QMRichTextJSONDocument document;
    // Construction filled in the current metadata. Without this reset, a document lacking "meta"
    // would pass as written by this program, and previousAlteration() would report clean-ups its
    // text never had.
    document.meta.reset();
    for (const nlohmann::json& element : *contentsJSON) {
        // One unreadable element fails the whole document; no partial node list is returned.
        std::optional<EditorTextNode> node = EditorTextNode::fromJSON(element);
        if (!node)
            return cannotDecode(QStringLiteral("An element of \"contents\" is not an object."));
        document.contents.append(std::move(*node));
    }
    if (const nlohmann::json* metaJSON = QMJSONFindMember(root, "meta"); metaJSON && !metaJSON->is_null()) {
        QString reason;
        document.meta = readMeta(*metaJSON, reason);
        if (!document.meta)
            return cannotDecode(reason);
    }
    return document;
}

std::optional<QMRichTextJSONDocument> QMRichTextJSONDocument::document(const QString& json)
{
    // Tested here although decode() rejects empty text too, because that failure would be logged.
    if (json.isEmpty())
        return std::nullopt;
    QMResult<QMRichTextJSONDocument> decoded = decode(json);
    if (!decoded) {
        QMLogError("%@", QStringLiteral("Error decoding rich text JSON: ") + decoded.error().description());
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// The ordered JSON type keeps keys as inserted, so the order of these assignments is the order in
// the stored text.
nlohmann::ordered_json QMRichTextJSONDocument::toJSON() const
{
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    for (const EditorTextNode& node : contents)
        nodes.push_back(node.toJSON());
    root["contents"] = std::move(nodes);
    if (meta) {
        nlohmann::ordered_json metaJSON = nlohmann::ordered_json::object();
        if (meta->version)
            metaJSON["version"] = *meta->version;
        if (meta->smallLinesRemoved)
            metaJSON["small-lines-removed"] = *meta->smallLinesRemoved;
        // Written even when both of its fields are absent, as an empty object, so that its
        // presence survives a round trip.
        if (meta->created) {
            nlohmann::ordered_json created = nlohmann::ordered_json::object();
            if (meta->created->platform)
                created["platform"] = meta->created->platform->toStdString();
            if (meta->created->version)
                created["version"] = *meta->created->version;
            metaJSON["created"] = std::move(created);
        }
        root["meta"] = std::move(metaJSON);
    }
    return root;
}

QString QMRichTextJSONDocument::jsonString() const
{
    std::string dumped;
    try {
        // dump() throws if a string is not valid UTF-8. The empty text returned then is one that
        // document() reads as absent.
        dumped = toJSON().dump();
    } catch (const nlohmann::json::exception& exception) {
        const QMError error = cannotEncode(QString::fromUtf8(exception.what()));
        QMLogError("%@", QStringLiteral("Error encoding rich text JSON: ") + error.description());
        return QString();
    }
    return QString::fromStdString(escapingForwardSlashes(dumped));
}

// The emptiness test must come first, as last() needs a non-empty list. White space counts as text
// here: a final node holding one line feed gives true, whereas endsWithListLineNodeType() skips
// it.
bool QMRichTextJSONDocument::endsWithTextContent() const
{
    return !contents.isEmpty() && !contents.last().hasEmbeddedObjects() && !contents.last().text().isEmpty();
}

bool QMRichTextJSONDocument::endsWithListLineNodeType() const
{
    for (auto it = contents.crbegin(); it != contents.crend(); ++it) {
        if (it->hasEmbeddedObjects() || isWhitespaceAndNewlines(it->text()))
            continue;
        const std::optional<EditorTextNode::AttributesNode>& attributes = it->attributes();
        // The first node from the end with real text decides and the search stops there. A list
        // item "Milk" followed by a line feed node and a photo gives true; a plain paragraph after
        // the list gives false, as does a node without line attributes.
        return attributes && attributes->line && attributes->line->type.isList();
    }
    return false;
}
