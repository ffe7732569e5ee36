#pragma once
// Rich-text JSON document to editor text: the inverse of QMEditorTextToNodes.
// Builds a new QMRichTextStorage (styling switched off, so only the editor's
// own attribute keys are set) holding each text node's characters with its
// attributes and each embedded group as the editor's placeholder, followed
// by the plain link texts of its outside-media objects; honours an optional
// character limit; then runs the one-shot rich-text alterer the document's
// metadata asks for.
//
// A moment or link shown once in a document is not shown again (horizontal
// rules excepted). Objects that give no embedded URL drop only themselves.
//
// Runs synchronously on the caller's thread; nothing is cached between calls.

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Body/QMRichTextAlterer.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"

#include "platform/text/AttributedString.h"

#include <memory>
#include <optional>

class QMMarkdownToAttributedStringRenderer;
class QMRichTextStorage;
class QMTextLineStyle;

class QMCOREENTITIES_EXPORT QMRichTextFromDocument {
public:
    // A new storage with the document's text. No limit, or a limit below 1,
    // means the whole text. With a limit L, nodes stop being converted once
    // the text is longer than L UTF-16 units, and a longer text is then cut
    // to at most L units at the start of the grapheme cluster holding unit L,
    // so no surrogate pair or character sequence is split. The storage's
    // stylist keeps skipStyling on. Never fails.
    static std::shared_ptr<QMRichTextStorage> buildTextStorage(
        const QMRichTextJSONDocument& document, std::optional<qint64> characterLimit = std::nullopt);

    // buildTextStorage() without a limit, reduced to the product's own
    // attributes (textWithOnlyQuillmarkAttributes).
    static platform::AttributedString attributedString(const QMRichTextJSONDocument& document);

    // ---- The pieces ----

    // The editor attributes of a text node's attributes: one key per present
    // field (flags as stored, false included); a highlight that is not a
    // hexadecimal number and a link that is not a valid URL set nothing.
    // Empty for absent attributes.
    static platform::TextAttributes editorAttributes(const std::optional<EditorTextNode::AttributesNode>& attributes);

    // A new line style for a line; a line without identifier gets a new one.
    static std::shared_ptr<QMTextLineStyle> lineStyle(const EditorTextNode::LineNode& line);

    // The embedded URL of one object; null when the object lacks the field
    // its type needs or its URL text is not a valid URL. An entry link gives
    // a "quillmark-entry" URL from its entryID. `renderer` renders "markdown"
    // objects; when null a renderer is made for the call.
    static QMEmbeddedURLRef embeddedURL(
        const EditorTextNode::EmbeddedObjectNode& object, QMMarkdownToAttributedStringRenderer* renderer = nullptr);

    // The clean-up already applied by the writer of `meta`: none without
    // metadata; removedBlankLineAboveHeader with "created"; else
    // removedAllSmallLines when small lines were removed, else nothing.
    static QMRichTextPreviousAlteration previousAlteration(
        const std::optional<QMRichTextJSONDocument::MetadataNode>& meta);

    // The largest length <= `limit` at which `text` may be cut without
    // splitting a grapheme cluster; `text`'s length when it is not longer.
    static qsizetype cutLength(const QString& text, qsizetype limit);
};
