#pragma once
// A read-only text view that shows a short HTML text with its links, in
// the view's own font and colour: links in the link colour, without
// underline, with the pointing-hand cursor.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/textview/TextView.h"

#include <QColor>
#include <QFont>

#include <optional>

class QMXKIT_TESTING_EXPORT QMXLinkTextView : public platform::TextView {
    Q_OBJECT
public:
    explicit QMXLinkTextView(QWidget* parent = nullptr);

    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);
    // The text view's font and colour for the text (none: the palette's).
    QFont textFont() const { return m_textFont; }
    void setTextFontForHTML(const QFont& font) { m_textFont = font; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }

    QString HTML() const { return m_html; }
    // Replaces the text with the HTML's; an empty text when it cannot be read.
    void setHTML(const QString& html);
    // The HTML as text in the view's attributes; none when it cannot be read.
    std::optional<platform::MutableAttributedString> formattedHTML(const QString& html) const;
    // Over the whole string: the view's font and text colour, the paragraph
    // style of the view's own first character (when both have text), and no
    // underline.
    static void copyAttributesFromTextView(const QMXLinkTextView& view, platform::MutableAttributedString& text);

private:
    QColor m_linkColor;
    QFont m_textFont;
    QColor m_textColor;
    QString m_html;
};
