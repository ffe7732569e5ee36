/*
 * Reads and rewrites body documents by parsing the text, working on the tree and, for the
 * rewriting methods, dumping the whole tree again, so keys unknown here survive although their
 * order may change. A node without "text" but with an "embeddedObjects" array is embedded content;
 * any other node is read as text. A failed parse comes back as no value, and the caller's text is
 * not altered.
 */
#include "QMCore/Body/QMEditorRichTextSerialization.h"

#include "QMCore/Body/QMBodyDocument.h"
#include "QMCore/Body/QMMomentURL.h"
#include "QMCore/Editor/QMTextAttributes.h"

#include <QJsonDocument>
#include <QJsonObject>

using nlohmann::json;

namespace {

// "text" wins when a node has both keys. The contains() test must precede the index, because
// indexing a const object with a missing key is undefined.
bool isEmbeddedNode(const json& node)
{
    return !node.contains("text") && node.contains("embeddedObjects") && node["embeddedObjects"].is_array();
}

std::optional<QString> insertEmbeddedContent(const QList<QUrl>& urls, const QString& text, bool atEnd)
{
    std::optional<json> document = qm_body::parseDocument(text);
    if (!document)
        return std::nullopt;
    json objects = json::array();
    // URLs that convert to no object are skipped: two moment URLs and one web link give one node
    // with two objects. If none is left, the caller gets no value rather than an unchanged
    // document.
    for (const QUrl& url : urls) {
        if (std::optional<json> object = qm_body::objectForMomentURL(url))
            objects.push_back(*object);
    }
    if (objects.empty())
        return std::nullopt;
    json node{ { "embeddedObjects", objects } };
    json& contents = (*document)["contents"];
    if (atEnd)
        contents.push_back(node);
    else
        contents.insert(contents.begin(), node);
    return qm_body::writeDocument(*document);
}

} // namespace

std::optional<QMAttributedString> QMEditorRichTextSerialization::attributedStringFromJsonString(
    const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<json> document = qm_body::parseDocument(*text);
    if (!document)
        return std::nullopt;
    QMAttributedString result;
    for (const json& node : (*document)["contents"]) {
        if (isEmbeddedNode(node)) {
            for (const json& object : node["embeddedObjects"]) {
                // Each object takes exactly one UTF-16 unit, attachment or not, but only
                // attachments get "momentURL". Neighbours with equal attributes merge, so two
                // non-attachment objects in a row form one run of length 2.
                QVariantMap attributes{ { QMTextAttributes::atomicUnit(), true } };
                if (std::optional<QUrl> url = qm_body::momentURLOfObject(object))
                    attributes.insert(QStringLiteral("momentURL"), *url);
                result.append(QString(QChar(0xFFFC)), attributes);
            }
            continue;
        }
        QVariantMap attributes;
        const auto nodeAttributes = node.find("attributes");
        // Goes through JSON bytes to turn the nlohmann value into Qt variants; "attributes" that
        // is not an object is ignored.
        if (nodeAttributes != node.end() && nodeAttributes->is_object())
            attributes = QJsonDocument::fromJson(QByteArray::fromStdString(nodeAttributes->dump())).object().toVariantMap();
        result.append(qm_body::toQString(node.value("text", json())), attributes);
    }
    return result;
}

std::optional<QString> QMEditorRichTextSerialization::textContentFromJsonString(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<json> document = qm_body::parseDocument(*text);
    if (!document)
        return std::nullopt;
    QString content;
    // A whole embedded node gives one line break, however many objects it holds. A node with three
    // objects is three characters in the attributed text but one here, so offsets do not carry
    // over between the two.
    for (const json& node : (*document)["contents"])
        content += isEmbeddedNode(node) ? QStringLiteral("\n") : qm_body::toQString(node.value("text", json()));
    return content;
}

std::optional<QString> QMEditorRichTextSerialization::prependStringWithString(const QString& string, const QString& text)
{
    std::optional<json> document = qm_body::parseDocument(text);
    if (!document)
        return std::nullopt;
    json& contents = (*document)["contents"];
    // The text becomes a node of its own without attributes, even when the first node is text too.
    contents.insert(contents.begin(), json{ { "text", string.toStdString() } });
    return qm_body::writeDocument(*document);
}

std::optional<QString> QMEditorRichTextSerialization::appendEmbeddedContentURLs(const QList<QUrl>& urls,
                                                                               const QString& text)
{
    return insertEmbeddedContent(urls, text, true);
}

std::optional<QString> QMEditorRichTextSerialization::prependEmbeddedContentURLs(const QList<QUrl>& urls,
                                                                                const QString& text)
{
    return insertEmbeddedContent(urls, text, false);
}

std::optional<QString> QMEditorRichTextSerialization::mapEmbeddedContentIdentifiersFrom(
    const QString& text, const std::function<std::shared_ptr<QMTextEmbeddedContent>(const std::shared_ptr<QMTextEmbeddedContent>&)>& block)
{
    std::optional<json> document = qm_body::parseDocument(text);
    if (!document)
        return std::nullopt;
    for (json& node : (*document)["contents"]) {
        if (!isEmbeddedNode(node))
            continue;
        // Only attachment objects take part; the others keep their place.
        QList<QMEmbeddedURLRef> urls;
        // Runs parallel to `urls`. The pointers stay valid because no object is added to or
        // removed from the array while they are in use.
        QList<json*> targets;
        for (json& object : node["embeddedObjects"]) {
            if (std::optional<QUrl> url = qm_body::momentURLOfObject(object)) {
                urls.append(QMEmbeddedURL::create(*url, momentType(*url)));
                targets.append(&object);
            }
        }
        // Called for each embedded node, even one without attachments, which passes an empty list.
        // A null result leaves the node as it was.
        const std::shared_ptr<QMTextEmbeddedContent> content = block(QMTextEmbeddedContent::create(urls));
        const QList<QMEmbeddedURLRef> mapped = content ? content->embeddedURLs() : QList<QMEmbeddedURLRef>{};
        // Results are matched to objects by position. If the block returns two URLs for three
        // attachments, the third keeps its identifier, and surplus results are dropped. Only
        // "type" and "identifier" are overwritten; other keys of the object stay.
        for (qsizetype i = 0; i < targets.size() && i < mapped.size(); ++i) {
            if (std::optional<json> object = qm_body::objectForMomentURL(mapped.at(i)->url())) {
                (*targets.at(i))["type"] = (*object)["type"];
                (*targets.at(i))["identifier"] = (*object)["identifier"];
            }
        }
    }
    return qm_body::writeDocument(*document);
}
