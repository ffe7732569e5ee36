#pragma once
// One segment of entry content: a run of text (rendered attributed text, or
// markdown / plain text) or one embedded object or group. A segment holds
// exactly one of its three values; setting one clears the other two.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <memory>
#include <optional>

class QMTextEmbeddedContent;
class QMMutableTextEmbeddedContent;

class QMCOREENTITIES_EXPORT QMEditorSegment {
public:
    QMEditorSegment() = default;

    static QMEditorSegment segmentWithText(const QString& text);
    static QMEditorSegment segmentWithAttributedText(const platform::AttributedString& attrText);
    // Stores a mutable copy of `content`.
    static QMEditorSegment segmentWithEmbeddedContent(const std::shared_ptr<const QMTextEmbeddedContent>& content);

    // The stored attributed text, else a plain one made from text(), else none.
    std::optional<platform::AttributedString> attrText() const;
    void setAttrText(std::optional<platform::AttributedString> attrText);
    // The stored text, else the plain string of attrText(), else none.
    std::optional<QString> text() const;
    void setText(std::optional<QString> text);
    // Null for a text segment.
    const std::shared_ptr<QMMutableTextEmbeddedContent>& embeddedContent() const { return m_embeddedContent; }
    // Stores a mutable copy (null clears).
    void setEmbeddedContent(const std::shared_ptr<const QMTextEmbeddedContent>& content);

    // text() when there is one, else the content's embeddable markdown,
    // else "".
    QString entryTextString() const;

private:
    std::optional<platform::AttributedString> m_attrText;
    std::optional<QString> m_text;
    std::shared_ptr<QMMutableTextEmbeddedContent> m_embeddedContent;
};
