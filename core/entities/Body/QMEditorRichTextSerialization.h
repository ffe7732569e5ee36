#pragma once
// The one entry point through which the rest of the system reads and edits
// rich-text JSON as text: conversions between attributed text and JSON,
// text-level edits of a document's node list and of its groups of embedded
// objects, a reduced plain-text reader for hashtag scanning, and comparison
// of two JSON texts by content.
//
// Stateless: every operation decodes into a private document, works on it
// and encodes it again, so any thread may call. Text that does not decode is
// logged once by the document reader ("Error decoding rich text JSON: …")
// and then read as each operation says (the empty document, an empty node
// list, false or none); it is never an error to the caller. An encoding
// failure gives "".

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Body/QMEditorRichTextSerializationError.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/AttributedString.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMRichTextStorage;

class QMCOREENTITIES_EXPORT QMEditorRichTextSerialization {
public:
    QMEditorRichTextSerialization() = delete;

    // Answers the replacement of one group's content; null removes the group.
    using EmbeddedContentMapping
        = std::function<std::shared_ptr<QMTextEmbeddedContent>(const std::shared_ptr<QMTextEmbeddedContent>&)>;
    // Answers the node that takes a node's place; none drops it.
    using TextNodeTransform = std::function<std::optional<EditorTextNode>(const EditorTextNode&)>;

    // ---- Conversions between attributed text and JSON ----

    // The editor text of the document reduced to the product's own
    // attributes, built as QMRichTextFromDocument does (a limit below 1 or
    // none means the whole text). None when `json` does not decode.
    static std::optional<platform::AttributedString> attributedString(
        const QString& json, std::optional<qint64> characterLimit = std::nullopt);
    // The full editor text storage of the document; null when `json` does
    // not decode.
    static std::shared_ptr<QMRichTextStorage> textStorage(const QString& json);
    // The document of `attrString` with the current metadata, encoded.
    static QString JSONString(const platform::AttributedString& attrString);
    // The same without the groups that hold an attachment ("audio", "video",
    // "image", "pdfAttachment").
    static QString JSONStringWithAttachmentsRemoved(const platform::AttributedString& attrString);
    // `document` encoded without the groups that hold an attachment; "" when
    // that fails.
    static QString jsonStringWithAttachmentsRemoved(const QMRichTextJSONDocument& document);

    // ---- Node-list edits and insertions ----

    // `transform` runs on each node in order; the answers that are not none
    // make a new document with the current metadata (the old metadata is not
    // kept). A text that does not decode counts as no nodes.
    static QString modifyTextNodes(const QString& jsonString, const TextNodeTransform& transform);
    // `string` as one text node without attributes, appended (atEnd) or put
    // first; no line break is added. An absent or undecodable JSON counts as
    // the empty document; otherwise the metadata stays as decoded. Never none.
    static std::optional<QString> insertString(
        const QString& string, const std::optional<QString>& jsonString, bool atEnd);
    // One new group holding an attachment link per moment URL (scheme
    // "quillmark-moment", an attachment kind), in order, appended (atEnd) or
    // put first; other URLs are skipped; metadata as decoded. None, and no
    // change, when no URL qualifies.
    static std::optional<QString> insertEmbeddedContentURLs(
        const QList<QUrl>& urls, const std::optional<QString>& jsonString, bool atEnd);

    // ---- Group edits ----
    // Each visits the nodes from last to first. The embedded content of a
    // node is the group of links its objects yield (objects that yield none
    // are left out, repeats kept); a node without one (a text node, or a
    // group none of whose objects yields a link) is never changed. A group
    // that is rebuilt is written from its links, so its objects take the
    // fields the editor writes for those links. A text that does not decode
    // counts as the empty document; otherwise the metadata stays as decoded.

    // Each group's content goes through `callback` (synchronously, last group
    // first); an answer replaces the group by its rebuilt content, null
    // removes the group. Never none.
    static std::optional<QString> mapEmbeddedContentIdentifiers(
        const QString& json, const EmbeddedContentMapping& callback);
    // In each group holding a link with `oldURL`'s identifier (the moment
    // identifier for moments, else the URL text), that link is replaced by
    // `newURL` and the group rebuilt. Groups without it stay exactly as
    // stored. Never none.
    static std::optional<QString> JSONStringByReplacingEmbeddedURL(
        const QString& json, const QMEmbeddedURL& oldURL, const QMEmbeddedURLRef& newURL);
    // In each group holding a link with `oldURL`'s identifier, every such
    // link is removed and the group rebuilt; a group left without link stays
    // as an empty group (it reads as no text). Groups without it stay
    // exactly as stored. Never none.
    static std::optional<QString> JSONStringByRemovingEmbeddedURL(const QString& json, const QMEmbeddedURL& oldURL);
    // Removes every group holding a link of one of `types`; the other groups
    // are rebuilt.
    static QString JSONStringByRemovingGroups(const QSet<QMEmbeddedURLType>& types, const QString& json);
    // Removes every group whose first link is a moment ("moment", "image",
    // "audio", "video", "pdfAttachment"), whatever follows it; the other
    // groups are rebuilt.
    static QString JSONStringByRemovingMoments(const QString& json);
    // Removes the groups JSONStringByRemovingMoments removes and splits every
    // other group into one group per link, in order (an export without
    // media keeps the other objects one by one).
    static std::optional<QString> JSONStringExpandingEmbeddedGroups(const QString& json);
    // Removes every group that has embedded content.
    static QString JSONStringRemovingEmbeddedContent(const QString& json);

    // ---- Questions ----

    // The last node is a text node with at least one character; false when
    // `json` does not decode.
    static bool JSONStringEndsWithTextContent(const QString& json);
    // The last node is a text node whose line has exactly `lineType` (same
    // kind and payloads: list style with its checked state or number, and
    // level); false when `json` does not decode or has no nodes.
    static bool JSONString(const QString& json, const EditorTextNode::LineNodeType& lineType);

    // ---- Names kept for callers written against the object runtime ----
    // Different names for the operations above; each only adapts arguments.
    // An absent JSON counts as "" where a JSON is edited, and gives none
    // where one is read.

    // attributedString() without limit.
    static std::optional<platform::AttributedString> attributedStringFromJsonString(const std::optional<QString>& json);
    // attributedString() with `characterLimit` (below 1: no limit).
    static std::optional<platform::AttributedString> attributedStringFromJsonString(
        const std::optional<QString>& json, qint64 characterLimit);
    // JSONString(attrString).
    static QString jsonStringFromAttributedString(const platform::AttributedString& attrString);
    // The plain text of the document for hashtag scanning, read leniently
    // from "contents" alone: each element adds one "\n" when it has
    // "embeddedObjects" (whatever its text), else its "text" (or nothing).
    // "" for a text that does not read (nothing logged); none for an absent
    // text.
    static std::optional<QString> textContentFromJsonString(const std::optional<QString>& json);
    // insertString() at the start / at the end.
    static std::optional<QString> prependStringWithString(const QString& string, const std::optional<QString>& json);
    static std::optional<QString> appendStringWithString(const QString& string, const std::optional<QString>& json);
    // insertEmbeddedContentURLs() at the start / at the end.
    static std::optional<QString> prependEmbeddedContentURLs(
        const QList<QUrl>& urls, const std::optional<QString>& json);
    static std::optional<QString> appendEmbeddedContentURLs(
        const QList<QUrl>& urls, const std::optional<QString>& json);
    // mapEmbeddedContentIdentifiers().
    static std::optional<QString> mapEmbeddedContentIdentifiersFrom(
        const QString& json, const EmbeddedContentMapping& block);
};

// ---- Comparison of JSON texts by content ----

// Equal when both decode to the same node list (metadata ignored), or when
// neither decodes; not equal when only one decodes.
QMCOREENTITIES_EXPORT bool isEqualToJSONContents(const QString& json, const QString& other);
// The same, false when `other` is absent (object-runtime callers:
// isEqualToJSONContentsFrom).
QMCOREENTITIES_EXPORT bool isEqualToJSONContents(const QString& json, const std::optional<QString>& other);
