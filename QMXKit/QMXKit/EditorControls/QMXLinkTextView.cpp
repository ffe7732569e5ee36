// A read-only view of short HTML text in its own font, links coloured and not underlined.
#include "QMXKit/EditorControls/QMXLinkTextView.h"

#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

// Reads HTML through a temporary QTextDocument and puts the result into the text view's storage as
// an attributed string. Only the text and the link targets are taken over, so fonts, colours and
// sizes set in the HTML are dropped. The view's own attributes are then laid over the whole
// string, and the link attributes follow last. The source stays in m_html so that setLinkColor()
// can format it again; the setters for font and text colour only store their value, which the next
// setHTML() applies.
QMXLinkTextView::QMXLinkTextView(QWidget* parent)
    : platform::TextView(parent)
    , m_linkColor(0x06, 0x66, 0x85)
    , m_textFont(font())
{
    setEditable(false);
    setFrameShape(QFrame::NoFrame);
    setDrawsBackground(false);
}

void QMXLinkTextView::setLinkColor(const QColor& color)
{
    m_linkColor = color;
    if (!m_html.isEmpty())
        setHTML(m_html);
}

void QMXLinkTextView::setHTML(const QString& html)
{
    m_html = html;
    // Formatting comes before the replacement because it reads the paragraph style from the text
    // still in the storage.
    const std::optional<platform::MutableAttributedString> text = formattedHTML(html);
    textStorage()->setAttributedString(text ? platform::AttributedString(*text) : platform::AttributedString());
}

std::optional<platform::MutableAttributedString> QMXLinkTextView::formattedHTML(const QString& html) const
{
    if (html.trimmed().isEmpty())
        return std::nullopt;
    QTextDocument document;
    document.setHtml(html);
    platform::MutableAttributedString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first, so two paragraphs "a" and "b" give
        // "a\nb" with no break at the end.
        if (block != document.begin())
            text.append(QStringLiteral("\n"));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Taken before the append, so it marks where the fragment begins: after "See ", a link
            // "here" gets start 4 and length 4.
            const qsizetype start = text.length();
            text.append(fragment.text());
            const QTextCharFormat format = fragment.charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                const platform::TextRange range(start, fragment.text().size());
                text.addAttribute(platform::AttributeName::link, QUrl(format.anchorHref()), range);
            }
        }
    }
    // Markup without any text, such as an empty paragraph, passes the check at the top and is
    // caught here.
    if (text.length() == 0)
        return std::nullopt;
    // Must come before the link colour, since it sets the text colour over the whole string and
    // would paint over the links.
    copyAttributesFromTextView(*this, text);
    // Links in the link colour, with the hand.
    std::vector<platform::TextRange> links;
    text.enumerateAttribute(platform::AttributeName::link, platform::TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange range, bool&) {
            if (value.isValid())
                links.push_back(range);
        });
    for (const platform::TextRange& range : links) {
        text.addAttribute(platform::AttributeName::foregroundColor, m_linkColor, range);
        text.addAttribute(platform::AttributeName::cursor, int(Qt::PointingHandCursor), range);
    }
    return text;
}

void QMXLinkTextView::copyAttributesFromTextView(const QMXLinkTextView& view, platform::MutableAttributedString& text)
{
    const platform::TextRange all(0, text.length());
    text.beginEditing();
    text.addAttribute(platform::AttributeName::font, view.textFont(), all);
    if (view.textColor().isValid())
        text.addAttribute(platform::AttributeName::foregroundColor, view.textColor(), all);
    const platform::TextStorage* own = view.textStorage();
    // Reading the attribute at index 0 needs a first character, hence the check that the view's
    // storage has text.
    if (text.length() > 0 && own && own->length() > 0) {
        const QVariant style = own->attribute(platform::AttributeName::paragraphStyle, 0);
        if (style.isValid())
            text.addAttribute(platform::AttributeName::paragraphStyle, style, all);
    }
    text.addAttribute(platform::AttributeName::underlineStyle, 0, all);
    text.endEditing();
}
