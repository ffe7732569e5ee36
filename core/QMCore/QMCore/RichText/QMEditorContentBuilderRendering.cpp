// The content builder's markdown renderer, made on first use: the renderer
// belongs to the rich text above the editor's own model.
#include "QMCore/Editor/QMEditorContentBuilder.h"
#include "QMCore/RichText/QMMarkdownToAttributedStringRenderer.h"

QMMarkdownToAttributedStringRenderer& QMEditorContentBuilder::intoAttributesConverter()
{
    if (!m_intoAttributesConverter)
        m_intoAttributesConverter = std::make_shared<QMMarkdownToAttributedStringRenderer>();
    return *m_intoAttributesConverter;
}

void QMEditorContentBuilder::setIntoAttributesConverter(std::shared_ptr<QMMarkdownToAttributedStringRenderer> converter)
{
    m_intoAttributesConverter = std::move(converter);
}
