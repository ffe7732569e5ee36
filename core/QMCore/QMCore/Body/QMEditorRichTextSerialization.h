#pragma once
// Reading and rewriting entry body documents (rich-text JSON): a JSON
// object whose "contents" array holds text nodes ({"text", "attributes"})
// and embedded-content nodes ({"embeddedObjects": [{"type", "identifier",
// "url", "entryID", "contents", "attributes"}]}). Other keys are kept.

#include "QMCore/Body/QMAttributedString.h"
#include "QMCore/RichText/QMTextEmbeddedContent.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMEditorRichTextSerialization {
public:
    // The document as attributed text: text runs with their attributes,
    // each embedded object as U+FFFC carrying QMTextAttributes::atomicUnit.
    // None when the text does not decode.
    static std::optional<QMAttributedString> attributedStringFromJsonString(const std::optional<QString>& json);
    // The plain text of the document (embedded content as "\n"); none for a
    // missing text or one that does not decode.
    static std::optional<QString> textContentFromJsonString(const std::optional<QString>& json);
    // The document with `text` at its start ("" is an empty document); none
    // when `json` does not decode.
    static std::optional<QString> prependStringWithString(const QString& text, const QString& json);
    // The document with one embedded-content node holding an object per
    // moment URL at its end or start; none when `json` does not decode or no
    // URL is a moment URL.
    static std::optional<QString> appendEmbeddedContentURLs(const QList<QUrl>& urls, const QString& json);
    static std::optional<QString> prependEmbeddedContentURLs(const QList<QUrl>& urls, const QString& json);
    // Rewrites every embedded-content node through `block`; none when
    // `json` does not decode.
    static std::optional<QString> mapEmbeddedContentIdentifiersFrom(
        const QString& json, const std::function<std::shared_ptr<QMTextEmbeddedContent>(const std::shared_ptr<QMTextEmbeddedContent>&)>& block);
};
