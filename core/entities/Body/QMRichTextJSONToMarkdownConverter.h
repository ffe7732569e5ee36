#pragma once
// The markdown form of an entry body, derived from its rich-text form so the
// two stored forms of a body stay in step. A pipeline of existing pieces:
// decode the document, build its editor text (running the rich-text alterer
// the document's metadata asks for), write the text's segments as markdown,
// then widen the gap between adjacent image / video references.
//
// Because the alterer runs, an old document's markdown reflects the cleaned
// layout and may differ from what an older writer stored for the same JSON.
//
// Stateless; runs on the caller's thread, which must be allowed to touch the
// given text storage.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>

class QMRichTextJSONDocument;

class QMCOREENTITIES_TESTING_EXPORT QMRichTextJSONToMarkdownConverter {
public:
    QMRichTextJSONToMarkdownConverter() = default;

    // Never absent: "" for an empty text, a text that is not a rich-text
    // document (the decoding failure is logged by the document reader) and a
    // document whose text is empty.
    static QString markdownTextFromRichTextJSON(const QString& richTextJSON);
    // The same for a document already decoded.
    static QString markdownTextFromDocument(const QMRichTextJSONDocument& document);
    // The markdown of editor text (a text storage or any attributed text
    // with the editor's attributes); "" when it writes no markdown.
    static QString markdownTextFromTextStorage(const platform::AttributedString& textStorage);
};
