// Editor text to rich-text JSON nodes.

#include "core/entities/Body/QMEditorTextToNodes.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

namespace {

using EmbeddedObjectNode = EditorTextNode::EmbeddedObjectNode;
using EmbeddedObjectType = EditorTextNode::EmbeddedObjectType;

// The link's attributes as JSON. A value that is not JSON (a date, an
// object) drops only itself, so one odd value cannot lose the others.
std::optional<JSONObject> jsonAttributes(const std::optional<QVariantMap>& attributes)
{
    // Absent attributes stay absent, whereas an empty map, or one whose values were all dropped,
    // gives an empty object.
    if (!attributes)
        return std::nullopt;
    JSONValue::Object values;
    for (auto it = attributes->constBegin(); it != attributes->constEnd(); ++it) {
        QMResult<JSONValue> value = JSONValue::fromPlatformValue(it.value());
        if (value)
            values.emplace(it.key(), std::move(*value));
    }
    return JSONObject(std::move(values));
}

std::optional<EmbeddedObjectType> objectTypeForURLType(const QMEmbeddedURLType& type)
{
    // Searched from the top by equality. A link type without a row here cannot be written as a
    // node, so a new type needs one, and a new object type also needs its case in
    // embeddedObjectNode().
    static const QList<std::pair<QMEmbeddedURLType, EmbeddedObjectType>> table = {
        { QMEmbeddedURLTypeImage, EmbeddedObjectType::photo },
        { QMEmbeddedURLTypeAudio, EmbeddedObjectType::audio },
        { QMEmbeddedURLTypeVideo, EmbeddedObjectType::video },
        { QMEmbeddedURLTypePDFAttachment, EmbeddedObjectType::pdfAttachment },
        { QMEmbeddedURLTypeExternalAudio, EmbeddedObjectType::externalAudio },
        { QMEmbeddedURLTypeExternalVideo, EmbeddedObjectType::externalVideo },
        { QMEmbeddedURLTypeRenderableCodeBlock, EmbeddedObjectType::markdown },
        { QMEmbeddedURLTypeQuillmarkEntry, EmbeddedObjectType::entryLink },
        { QMEmbeddedURLTypeHorizontalRuleLine, EmbeddedObjectType::horizontalRuleLine },
        { QMEmbeddedURLTypePreview, EmbeddedObjectType::preview },
    };
    for (const auto& [urlType, objectType] : table) {
        if (urlType == type)
            return objectType;
    }
    return std::nullopt;
}

} // namespace

// Used both when nodes are made without attachments and when groups are removed from finished
// JSON, so the two agree on what an attachment is.
QSet<QMEmbeddedURLType> QMEditorTextToNodes::attachmentTypes()
{
    // Made once: every text turned into nodes asks for it.
    static const QSet<QMEmbeddedURLType> types { QMEmbeddedURLTypeAudio, QMEmbeddedURLTypeVideo, QMEmbeddedURLTypeImage,
        QMEmbeddedURLTypePDFAttachment };
    return types;
}

std::optional<EmbeddedObjectNode> QMEditorTextToNodes::embeddedObjectNode(const QMEmbeddedURL& embeddedURL)
{
    const std::optional<EmbeddedObjectType> type = objectTypeForURLType(embeddedURL.urlType());
    // Only this link is lost: embeddedContentNode() skips the none and keeps the rest of the
    // group.
    if (!type) {
        QMLogWarn("Unknown embedded object type found: %@", embeddedURL.urlType());
        return std::nullopt;
    }
    EmbeddedObjectNode object(*type);
    // The type decides which single field carries the link: identifier, url, contents or entryID.
    // The other fields stay as constructed, and a horizontal rule needs nothing beyond its type.
    switch (*type) {
    case EmbeddedObjectType::photo:
    case EmbeddedObjectType::audio:
    case EmbeddedObjectType::video:
    case EmbeddedObjectType::pdfAttachment:
        object.identifier = momentID(embeddedURL.url());
        break;
    case EmbeddedObjectType::externalAudio:
    case EmbeddedObjectType::externalVideo:
        object.url = embeddedURL.embeddableMarkdownString();
        break;
    case EmbeddedObjectType::markdown:
        object.contents = embeddedURL.embeddableMarkdownString();
        break;
    case EmbeddedObjectType::entryLink:
        object.entryID
            = embeddedURL.urlTypeIsMoment() ? momentID(embeddedURL.url()) : momentURLString(embeddedURL.url());
        break;
    case EmbeddedObjectType::horizontalRuleLine:
        break;
    case EmbeddedObjectType::preview:
        object.url = momentURLString(embeddedURL.url());
        break;
    }
    // Set after the switch so that links of every type keep their attributes, the horizontal rule
    // included.
    object.attributes = jsonAttributes(embeddedURL.attributes());
    return object;
}

EditorTextNode QMEditorTextToNodes::embeddedContentNode(const QMTextEmbeddedContent& embeddedContent)
{
    QList<EmbeddedObjectNode> objects;
    for (const QMEmbeddedURLRef& url : embeddedContent.embeddedURLs()) {
        if (!url)
            continue;
        if (std::optional<EmbeddedObjectNode> object = embeddedObjectNode(*url))
            objects.append(std::move(*object));
    }
    // The objects keep the order of the links. The list may be empty, and the node is still made:
    // removing the last link of a group relies on this to leave an empty group in place.
    return EditorTextNode::embeddedContent(std::move(objects));
}

QList<EditorTextNode> QMEditorTextToNodes::editorTextNodes(
    const platform::AttributedString& text, bool includeAttachments)
{
    QList<EditorTextNode> nodes;
    const QSet<QMEmbeddedURLType> attachments = attachmentTypes();
    // Runs are visited from the start of the text, so the nodes come out in reading order. Each
    // run gives at most one node: "Hi" in bold followed by " you" in plain makes two text nodes.
    text.enumerateAttributes(platform::TextRange(0, text.length()), platform::EnumerationOptions::Forward,
        [&](const platform::TextAttributes& attributes, platform::TextRange range, bool&) {
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(
                attributes.value(QMTextAttributes::embeddedContent()));
            if (content) {
                // A single attachment leaves out the whole group when attachments are not wanted,
                // along with any other links in it.
                if (includeAttachments || !content->types().intersects(attachments))
                    nodes.append(embeddedContentNode(*content));
                // Ends this run only, not the enumeration. It also applies to a group just left
                // out, whose placeholder characters would otherwise be written as a text node.
                return;
            }
            // Tested after the embedded content, so a run that has both is still written as a
            // group; one with only this attribute adds nothing.
            if (attributes.contains(QMTextAttributes::atomicUnit()))
                return;
            nodes.append(EditorTextNode::text(text.string().mid(range.location, range.length), attributes));
        });
    return nodes;
}

QMRichTextJSONDocument QMEditorTextToNodes::document(const platform::AttributedString& text)
{
    // Attachments are kept here; callers that do not want them take the groups out afterwards.
    return QMRichTextJSONDocument(editorTextNodes(text, true));
}
