#pragma once
// Two readings of an entry body in rich-text JSON, until the body document
// itself is available to the core services that need them.
//
// The document is read only as far as these need: a JSON object whose
// optional "contents" array holds nodes, each either a text node (a "text"
// string, optional "attributes" object) or an embedded-content node (an
// "embeddedObjects" array). A text that is not such a document does not
// decode: not JSON, not an object, "contents" not an array, a node of
// neither kind, "attributes" not an object.

// Whether any text node's attributes carry "highlightedColor" (any value);
// nothing when the text does not decode.
#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QString>

#include <optional>

QMCOREENTITIES_EXPORT std::optional<bool> QMRichTextJSONHasHighlight(const QByteArray& richTextJSON);

// The characters of an entry body in rich-text JSON: the texts of its text
// nodes in order, each embedded object standing as one object
// replacement character (U+FFFC) per embedded object. Nothing when the text does not decode (as
// above).
QMCOREENTITIES_EXPORT std::optional<QString> QMRichTextJSONPlainText(const QByteArray& richTextJSON);
