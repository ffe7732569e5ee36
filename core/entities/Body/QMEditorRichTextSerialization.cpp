// Conversions, questions, the plain-text reader and the comparison of
// rich-text JSON; the edits are in QMEditorRichTextSerializationEdits.cpp.

#include "core/entities/Body/QMEditorRichTextSerialization.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <nlohmann/json.hpp>

namespace {

// The reduced reading model of hashtag scanning: a root object whose
// required "contents" array holds objects with an optional string "text"
// and an optional array "embeddedObjects" of any values. Other keys are
// ignored; null reads as absent; anything else of the wrong type fails.
std::optional<QString> plainTextOfReducedDocument(const QString& json)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that the next line turns into none.
    const nlohmann::json root = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    const auto contents = root.find("contents");
    if (contents == root.end() || !contents->is_array())
        return std::nullopt;
    QString text;
    for (const nlohmann::json& element : *contents) {
        // One element of the wrong kind fails the whole reading: the text gathered from earlier
        // elements is given up, not returned in part.
        if (!element.is_object())
            return std::nullopt;
        std::optional<QString> elementText;
        if (const auto found = element.find("text"); found != element.end() && !found->is_null()) {
            // Checked even when the element also has "embeddedObjects", so a number under "text"
            // fails the reading although that text would not have been used.
            if (!found->is_string())
                return std::nullopt;
            elementText = QString::fromStdString(found->get<std::string>());
        }
        bool hasEmbeddedObjects = false;
        if (const auto found = element.find("embeddedObjects"); found != element.end() && !found->is_null()) {
            if (!found->is_array())
                return std::nullopt;
            // Presence of the array decides, not its length: {"text":"a","embeddedObjects":[]}
            // adds a line break and not "a".
            hasEmbeddedObjects = true;
        }
        // The break keeps the words on both sides of a group apart. The elements "#a", a group and
        // "b" read as "#a", a line break and "b"; without the break they would join into the
        // hashtag "#ab".
        if (hasEmbeddedObjects)
            text += QLatin1Char('\n');
        else if (elementText)
            text += *elementText;
    }
    return text;
}

} // namespace

// ---- Conversions ----

std::optional<platform::AttributedString> QMEditorRichTextSerialization::attributedString(
    const QString& json, std::optional<qint64> characterLimit)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document)
        return std::nullopt;
    // The limit is passed on as given, since the builder itself treats values below 1 as no limit.
    // It must return a storage for every decoded document, because the result is dereferenced
    // below.
    const std::shared_ptr<QMRichTextStorage> storage
        = QMRichTextFromDocument::buildTextStorage(*document, characterLimit);
    return platform::AttributedString(textWithOnlyQuillmarkAttributes(*storage));
}

std::shared_ptr<QMRichTextStorage> QMEditorRichTextSerialization::textStorage(const QString& json)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document)
        return nullptr;
    // Unlike attributedString(), this hands out the built storage itself, without the reduction to
    // the product's own attributes and without a limit.
    return QMRichTextFromDocument::buildTextStorage(*document);
}

QString QMEditorRichTextSerialization::JSONString(const platform::AttributedString& attrString)
{
    return QMEditorTextToNodes::document(attrString).jsonString();
}

QString QMEditorRichTextSerialization::JSONStringWithAttachmentsRemoved(const platform::AttributedString& attrString)
{
    // Nodes are made with the attachments still in them; the overload below then takes the groups
    // out of the encoded text.
    return jsonStringWithAttachmentsRemoved(QMEditorTextToNodes::document(attrString));
}

QString QMEditorRichTextSerialization::jsonStringWithAttachmentsRemoved(const QMRichTextJSONDocument& document)
{
    // Works on whole groups: one image among three links removes all three. The document is
    // encoded here and decoded again by the group edit, which also rebuilds the groups that stay
    // from their links.
    return JSONStringByRemovingGroups(QMEditorTextToNodes::attachmentTypes(), document.jsonString());
}

// ---- Questions ----

bool QMEditorRichTextSerialization::JSONStringEndsWithTextContent(const QString& json)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    return document && document->endsWithTextContent();
}

// Shares its name with the conversion from attributed text; the argument types pick this one,
// which only answers a question and produces no JSON.
bool QMEditorRichTextSerialization::JSONString(const QString& json, const EditorTextNode::LineNodeType& lineType)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    // last() needs a non-empty list, so a document without nodes has to leave here.
    if (!document || document->contents.isEmpty())
        return false;
    const EditorTextNode& last = document->contents.last();
    // The order matters: attributes and line are both optional and are tested before they are
    // read. A last text node without a line therefore answers false for whatever line type is
    // asked about.
    return last.kind() == EditorTextNode::Kind::text && last.attributes() && last.attributes()->line
        && last.attributes()->line->type == lineType;
}

// ---- Object-runtime names ----

std::optional<platform::AttributedString> QMEditorRichTextSerialization::attributedStringFromJsonString(
    const std::optional<QString>& json)
{
    if (!json)
        return std::nullopt;
    return attributedString(*json);
}

std::optional<platform::AttributedString> QMEditorRichTextSerialization::attributedStringFromJsonString(
    const std::optional<QString>& json, qint64 characterLimit)
{
    if (!json)
        return std::nullopt;
    // Callers of this overload have no way to pass an absent limit, so small numbers stand for it:
    // 0 and -5 become none, while 1 and 20 pass through.
    return attributedString(*json, characterLimit >= 1 ? std::optional(characterLimit) : std::nullopt);
}

QString QMEditorRichTextSerialization::jsonStringFromAttributedString(const platform::AttributedString& attrString)
{
    return JSONString(attrString);
}

std::optional<QString> QMEditorRichTextSerialization::textContentFromJsonString(const std::optional<QString>& json)
{
    if (!json)
        return std::nullopt;
    // Goes through the reduced reader and not the document reader, so nodes that the full decoding
    // would refuse can still give text here. Failure and an empty document look the same to the
    // caller.
    return plainTextOfReducedDocument(*json).value_or(QString(QLatin1String("")));
}

std::optional<QString> QMEditorRichTextSerialization::prependStringWithString(
    const QString& string, const std::optional<QString>& json)
{
    // An absent JSON is passed on as an empty text, which the edit counts as the empty document,
    // so the result then holds `string` as its one node.
    return insertString(string, json.value_or(QString()), false);
}

std::optional<QString> QMEditorRichTextSerialization::appendStringWithString(
    const QString& string, const std::optional<QString>& json)
{
    return insertString(string, json.value_or(QString()), true);
}

std::optional<QString> QMEditorRichTextSerialization::prependEmbeddedContentURLs(
    const QList<QUrl>& urls, const std::optional<QString>& json)
{
    // None here means that nothing was inserted, not that the document is empty; a caller has to
    // keep its old JSON in that case.
    return insertEmbeddedContentURLs(urls, json.value_or(QString()), false);
}

std::optional<QString> QMEditorRichTextSerialization::appendEmbeddedContentURLs(
    const QList<QUrl>& urls, const std::optional<QString>& json)
{
    return insertEmbeddedContentURLs(urls, json.value_or(QString()), true);
}

std::optional<QString> QMEditorRichTextSerialization::mapEmbeddedContentIdentifiersFrom(
    const QString& json, const EmbeddedContentMapping& block)
{
    // `block` is run and finished with before this returns, so it may capture the caller's locals
    // by reference.
    return mapEmbeddedContentIdentifiers(json, block);
}

// ---- Comparison ----

bool isEqualToJSONContents(const QString& json, const QString& other)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    const std::optional<QMRichTextJSONDocument> otherDocument = QMRichTextJSONDocument::document(other);
    // Comparing decoded nodes makes spacing and key order in the texts irrelevant, while the order
    // of the nodes still counts.
    if (document && otherDocument)
        return document->contents == otherDocument->contents;
    // Reached when at least one text failed to decode. Two different broken texts, such as "x" and
    // "y", are equal, so true does not prove that either can be read.
    return !document && !otherDocument;
}

bool isEqualToJSONContents(const QString& json, const std::optional<QString>& other)
{
    // The dereference selects the overload for two plain texts; passing `other` itself would call
    // this function again without end. An absent text differs even from one that does not decode.
    return other && isEqualToJSONContents(json, *other);
}
