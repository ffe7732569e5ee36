// Text-level edits of rich-text JSON: node-list edits, insertions and the
// edits of groups of embedded objects.

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/foundation/Types/QMUUID.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QUuid>

namespace {

using EmbeddedContentRef = std::shared_ptr<QMTextEmbeddedContent>;

// The decoded document, or the empty document (current metadata) for an
// absent, empty or undecodable text.
QMRichTextJSONDocument documentOrEmpty(const std::optional<QString>& json)
{
    if (json) {
        if (std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(*json))
            return std::move(*document);
    }
    return QMRichTextJSONDocument::emptyDocument();
}

// Reads the links of a document's groups; the markdown renderer is made for
// the first code-block object and shared by the rest of the document.
class GroupReader {
public:
    // The links the node's objects yield, in order, repeats kept, as a
    // content without style and with a new identifier; null for a text node
    // and for a group none of whose objects yields a link.
    EmbeddedContentRef embeddedContent(const EditorTextNode& node)
    {
        if (node.kind() != EditorTextNode::Kind::embeddedContent)
            return nullptr;
        QList<QMEmbeddedURLRef> links;
        for (const EditorTextNode::EmbeddedObjectNode& object : node.embeddedObjects()) {
            if (object.type == EditorTextNode::EmbeddedObjectType::markdown && !m_renderer)
                m_renderer = std::make_unique<QMMarkdownToAttributedStringRenderer>();
            if (QMEmbeddedURLRef link = QMRichTextFromDocument::embeddedURL(object, m_renderer.get()))
                links.append(std::move(link));
        }
        if (links.isEmpty())
            return nullptr;
        return QMTextEmbeddedContent::create(links, QMHyphenatedUUIDString());
    }

private:
    std::unique_ptr<QMMarkdownToAttributedStringRenderer> m_renderer;
};

// What a group edit does with one group.
struct GroupChange {
    enum class Kind { keepAsStored, remove, rebuild, expand };
    Kind kind;
    EmbeddedContentRef content; // for rebuild
};
using GroupRule = std::function<GroupChange(const EmbeddedContentRef&)>;

GroupChange keepAsStored()
{
    return { GroupChange::Kind::keepAsStored, nullptr };
}
GroupChange removeGroup()
{
    return { GroupChange::Kind::remove, nullptr };
}
GroupChange rebuild(EmbeddedContentRef content)
{
    return { GroupChange::Kind::rebuild, std::move(content) };
}
// One group per link of `content`, in its order.
GroupChange expand(EmbeddedContentRef content)
{
    return { GroupChange::Kind::expand, std::move(content) };
}

// Visits the groups last to first so removing one never disturbs the visit;
// nodes without embedded content are never offered to `rule`.
QString editGroups(const QString& json, const GroupRule& rule)
{
    QMRichTextJSONDocument document = documentOrEmpty(json);
    GroupReader reader;
    for (qsizetype index = document.contents.size() - 1; index >= 0; --index) {
        const EmbeddedContentRef content = reader.embeddedContent(document.contents.at(index));
        if (!content)
            continue;
        const GroupChange change = rule(content);
        switch (change.kind) {
        case GroupChange::Kind::keepAsStored:
            break;
        case GroupChange::Kind::remove:
            document.contents.removeAt(index);
            break;
        case GroupChange::Kind::rebuild:
            document.contents[index] = QMEditorTextToNodes::embeddedContentNode(*change.content);
            break;
        case GroupChange::Kind::expand: {
            QList<EditorTextNode> single;
            for (const QMEmbeddedURLRef& link : change.content->embeddedURLs()) {
                const EmbeddedContentRef one = QMTextEmbeddedContent::create({ link }, QMHyphenatedUUIDString());
                single.append(QMEditorTextToNodes::embeddedContentNode(*one));
            }
            document.contents.removeAt(index);
            for (qsizetype offset = 0; offset < single.size(); ++offset)
                document.contents.insert(index + offset, single.at(offset));
            break;
        }
        }
    }
    return document.jsonString();
}

std::optional<QString> insertNode(EditorTextNode node, const std::optional<QString>& json, bool atEnd)
{
    QMRichTextJSONDocument document = documentOrEmpty(json);
    if (atEnd)
        document.contents.append(std::move(node));
    else
        document.contents.prepend(std::move(node));
    return document.jsonString();
}

} // namespace

// ---- Node-list edits and insertions ----

QString QMEditorRichTextSerialization::modifyTextNodes(const QString& jsonString, const TextNodeTransform& transform)
{
    QList<EditorTextNode> nodes;
    if (const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(jsonString)) {
        for (const EditorTextNode& node : document->contents) {
            if (std::optional<EditorTextNode> changed = transform(node))
                nodes.append(std::move(*changed));
        }
    }
    return QMRichTextJSONDocument::document(nodes).jsonString();
}

std::optional<QString> QMEditorRichTextSerialization::insertString(
    const QString& string, const std::optional<QString>& jsonString, bool atEnd)
{
    return insertNode(EditorTextNode::text(string), jsonString, atEnd);
}

std::optional<QString> QMEditorRichTextSerialization::insertEmbeddedContentURLs(
    const QList<QUrl>& urls, const std::optional<QString>& jsonString, bool atEnd)
{
    // The kind of a moment URL is read without looking at the scheme, so a
    // web address with a host would pass as a photo named after that host.
    QList<QMEmbeddedURLRef> links;
    for (const QUrl& url : urls) {
        if (url.scheme() != QMMomentURLScheme)
            continue;
        if (QMEmbeddedURLRef link = QMEmbeddedURL::createWithMomentURL(url))
            links.append(std::move(link));
    }
    if (links.isEmpty())
        return std::nullopt;
    const EmbeddedContentRef content = QMTextEmbeddedContent::create(links, QMHyphenatedUUIDString());
    return insertNode(QMEditorTextToNodes::embeddedContentNode(*content), jsonString, atEnd);
}

// ---- Group edits ----

std::optional<QString> QMEditorRichTextSerialization::mapEmbeddedContentIdentifiers(
    const QString& json, const EmbeddedContentMapping& callback)
{
    return editGroups(json, [&](const EmbeddedContentRef& content) {
        EmbeddedContentRef mapped = callback(content);
        return mapped ? rebuild(std::move(mapped)) : removeGroup();
    });
}

// Only the groups that hold the old link are rewritten: rebuilding the others
// would turn their objects into what the editor writes for their links and
// could lose objects that yield none.
std::optional<QString> QMEditorRichTextSerialization::JSONStringByReplacingEmbeddedURL(
    const QString& json, const QMEmbeddedURL& oldURL, const QMEmbeddedURLRef& newURL)
{
    const QString identifier = oldURL.identifier();
    return editGroups(json, [&](const EmbeddedContentRef& content) {
        if (!content->indexOfEmbeddedURL(identifier))
            return keepAsStored();
        const auto changed = content->typedMutableCopy();
        changed->replace(oldURL, newURL);
        return rebuild(changed);
    });
}

std::optional<QString> QMEditorRichTextSerialization::JSONStringByRemovingEmbeddedURL(
    const QString& json, const QMEmbeddedURL& oldURL)
{
    const QString identifier = oldURL.identifier();
    const QMEmbeddedURLRef old = QMEmbeddedURL::create(oldURL.url(), oldURL.urlType());
    return editGroups(json, [&](const EmbeddedContentRef& content) {
        if (!content->indexOfEmbeddedURL(identifier))
            return keepAsStored();
        const auto changed = content->typedMutableCopy();
        changed->removeEmbeddedURLs({ old });
        return rebuild(changed);
    });
}

QString QMEditorRichTextSerialization::JSONStringByRemovingGroups(
    const QSet<QMEmbeddedURLType>& types, const QString& json)
{
    return editGroups(json, [&](const EmbeddedContentRef& content) {
        return content->types().intersects(types) ? removeGroup() : rebuild(content);
    });
}

QString QMEditorRichTextSerialization::JSONStringByRemovingMoments(const QString& json)
{
    return editGroups(json, [](const EmbeddedContentRef& content) {
        return QMEmbeddedURLTypeIsMoment(content->embeddedURL()->urlType()) ? removeGroup() : rebuild(content);
    });
}

std::optional<QString> QMEditorRichTextSerialization::JSONStringExpandingEmbeddedGroups(const QString& json)
{
    return editGroups(json, [](const EmbeddedContentRef& content) {
        return QMEmbeddedURLTypeIsMoment(content->embeddedURL()->urlType()) ? removeGroup() : expand(content);
    });
}

QString QMEditorRichTextSerialization::JSONStringRemovingEmbeddedContent(const QString& json)
{
    return editGroups(json, [](const EmbeddedContentRef&) { return removeGroup(); });
}
