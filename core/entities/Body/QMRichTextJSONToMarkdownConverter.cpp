// The markdown form of a body from its rich-text JSON: decode, build editor text, alter it and
// write its segments.
#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"

#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

namespace {

// Callers store the result as a present value: an empty result is "" and
// never a null string.
QString emptyMarkdown()
{
    return QString(QLatin1String(""));
}

} // namespace

QString QMRichTextJSONToMarkdownConverter::markdownTextFromRichTextJSON(const QString& richTextJSON)
{
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    if (!document)
        return emptyMarkdown();
    return markdownTextFromDocument(*document);
}

QString QMRichTextJSONToMarkdownConverter::markdownTextFromDocument(const QMRichTextJSONDocument& document)
{
    const std::shared_ptr<QMRichTextStorage> storage = QMRichTextFromDocument::buildTextStorage(document);
    if (!storage)
        return emptyMarkdown();
    return markdownTextFromTextStorage(*storage);
}

QString QMRichTextJSONToMarkdownConverter::markdownTextFromTextStorage(const platform::AttributedString& textStorage)
{
    QMEditorContentBuilder builder;
    const QString markdown = builder.markdownTextStringFromAttributedString(textStorage);
    if (markdown.isEmpty())
        return emptyMarkdown();
    return QMEditorContentBuilder::addExtraLineSeparatorsBetweenAdjacentImages(markdown);
}
