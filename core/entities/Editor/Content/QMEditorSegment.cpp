// Entry content segments holding exactly one of attributed text, markdown or plain text, or
// embedded content.
#include "core/entities/Editor/Content/QMEditorSegment.h"

#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

// Keeps a segment to one kind of value by having each setter store its own member and reset the
// other two. The factories start from an empty segment and go through those setters, while the
// text getters convert between plain and attributed text on request.
QMEditorSegment QMEditorSegment::segmentWithText(const QString& text)
{
    QMEditorSegment segment;
    segment.setText(text);
    return segment;
}

QMEditorSegment QMEditorSegment::segmentWithAttributedText(const platform::AttributedString& attrText)
{
    QMEditorSegment segment;
    segment.setAttrText(attrText);
    return segment;
}

QMEditorSegment QMEditorSegment::segmentWithEmbeddedContent(const std::shared_ptr<const QMTextEmbeddedContent>& content)
{
    QMEditorSegment segment;
    segment.setEmbeddedContent(content);
    return segment;
}

std::optional<platform::AttributedString> QMEditorSegment::attrText() const
{
    if (m_attrText)
        return m_attrText;
    // Made anew on each call and not stored, so reading it does not turn a plain segment into an
    // attributed one.
    if (m_text)
        return platform::AttributedString(*m_text);
    return std::nullopt;
}

void QMEditorSegment::setAttrText(std::optional<platform::AttributedString> attrText)
{
    // The other two values are reset even when nullopt is passed, which leaves the segment empty.
    m_attrText = std::move(attrText);
    m_text.reset();
    m_embeddedContent.reset();
}

std::optional<QString> QMEditorSegment::text() const
{
    if (m_text)
        return m_text;
    if (m_attrText)
        return m_attrText->string();
    return std::nullopt;
}

void QMEditorSegment::setText(std::optional<QString> text)
{
    m_text = std::move(text);
    m_attrText.reset();
    m_embeddedContent.reset();
}

void QMEditorSegment::setEmbeddedContent(const std::shared_ptr<const QMTextEmbeddedContent>& content)
{
    m_embeddedContent = content ? content->typedMutableCopy() : nullptr;
    m_attrText.reset();
    m_text.reset();
}

QString QMEditorSegment::entryTextString() const
{
    // An empty string still counts as text and is returned as it is.
    if (const std::optional<QString> string = text())
        return *string;
    if (m_embeddedContent)
        return m_embeddedContent->embeddableMarkdownText();
    return QString();
}
