#pragma once
// Editor text to rich-text JSON nodes: the one way attributed editor text
// (QMTextAttributes keys) becomes the node list of a QMRichTextJSONDocument.
// Text is cut only where attributes change; every embedded placeholder
// ("\n", U+FFFC, "\n" under one atomic unit) becomes one embedded-content
// node and its characters are not written.
//
// Stateless; runs on the caller's thread and only reads its input, which
// must not change meanwhile.

#include "qmcoreentities_export.h"
#include "core/entities/Body/EditorTextNode.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"

#include "platform/text/AttributedString.h"

#include <QList>
#include <QSet>

#include <optional>

class QMTextEmbeddedContent;

class QMCOREENTITIES_TESTING_EXPORT QMEditorTextToNodes {
public:
    // The node list of `text`, in text order, one node per attribute run:
    //  - a run carrying a QMTextEmbeddedContent under embeddedContent gives
    //    embeddedContentNode() of it; with `includeAttachments` false a
    //    content holding any attachment type is left out instead;
    //  - else a run carrying atomicUnit gives nothing;
    //  - else a text node with exactly the run's characters and
    //    AttributesNode::fromEditorAttributes() of its attributes.
    // Nodes are never merged and nothing is added at the end.
    static QList<EditorTextNode> editorTextNodes(const platform::AttributedString& text, bool includeAttachments);

    // The embedded-content node of a group: embeddedObjectNode() of each of
    // its URLs, in order, without the absent ones (possibly none).
    static EditorTextNode embeddedContentNode(const QMTextEmbeddedContent& embeddedContent);

    // The embedded object of one embedded URL, by its type; absent (with the
    // warning "Unknown embedded object type found: <type>") for a type that
    // has no object. The object's attributes are the URL's attribute values
    // that are JSON values: a value that is not drops only itself.
    static std::optional<EditorTextNode::EmbeddedObjectNode> embeddedObjectNode(const QMEmbeddedURL& embeddedURL);

    // A document whose contents are editorTextNodes(text, true), with the
    // current metadata.
    static QMRichTextJSONDocument document(const platform::AttributedString& text);

    // The embedded-URL types backed by an attachment: "audio", "video",
    // "image", "pdfAttachment".
    static QSet<QMEmbeddedURLType> attachmentTypes();
};
