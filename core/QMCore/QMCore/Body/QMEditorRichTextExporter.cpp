/*
 * Decodes the stored document anew on each export. When decoding fails, the plain text is empty
 * but the pasteboard still carries the raw JSON.
 */
#include "QMCore/Body/QMEditorRichTextExporter.h"

#include "QMCore/Body/QMEditorRichTextSerialization.h"

QMAttributedString QMEditorRichTextExporter::exportText() const
{
    QMAttributedString text =
        QMEditorRichTextSerialization::attributedStringFromJsonString(m_richTextJSON).value_or(QMAttributedString());
    // Replaces a "font" the document itself set; without a base font, a default QFont is stored.
    if (m_styling)
        text.addAttributeToAll(QStringLiteral("font"), QVariant::fromValue(m_stylist.baseFont.value_or(QFont())));
    return text;
}

QVariantMap QMEditorRichTextExporter::exportPasteboardTypes() const
{
    return { { QStringLiteral("public.utf8-plain-text"),
               QMEditorRichTextSerialization::textContentFromJsonString(m_richTextJSON).value_or(QString()) },
             { QStringLiteral("com.fernwright.quillmark.richtextjson"), m_richTextJSON } };
}
