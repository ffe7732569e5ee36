/*
 * Shows embedded content as link or code text in a framed box and writes the height that text
 * needs into the content's style. A content change marks the style as stale and refills the text
 * view. updateStyle later measures whatever text is in place then, so the text has to be filled
 * before the height can fit it.
 */
#include "QMXKit/EditorControls/QMXEditorEmbeddedTextView.h"

#include "QMXKit/EditorControls/QMXLinkTextView.h"

#include "QMCore/Editor/QMEmbeddedURL.h"
#include "QMCore/Editor/QMTextEmbeddedContent.h"
#include "QMCore/Editor/QMTextEmbeddedContentStyle.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QFontDatabase>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int embeddedTextPadding = 10;
constexpr double embeddedTextMaxHeight = 700;

} // namespace

QMXEditorEmbeddedTextView::QMXEditorEmbeddedTextView(const QRect& frame)
    : QMXEmbeddedContentView(700, false, true)
    , m_text(new QMXLinkTextView(this))
{
    setGeometry(frame);
    setMaximumHeight(int(embeddedTextMaxHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(embeddedTextPadding, embeddedTextPadding, embeddedTextPadding, embeddedTextPadding);
    layout->addWidget(m_text);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void QMXEditorEmbeddedTextView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    setNeedsUpdateStyle(true);
    showContent();
}

QString QMXEditorEmbeddedTextView::shownText() const { return m_text->textStorage()->string(); }

void QMXEditorEmbeddedTextView::showContent()
{
    QStringList parts;
    bool code = false;
    if (embeddedContent()) {
        for (const QMEmbeddedURLRef& url : embeddedContent()->embeddedURLs()) {
            if (url->urlType() == QMEmbeddedURLTypeRenderableCodeBlock) {
                code = true;
                parts << url->embeddableMarkdownString().toHtmlEscaped();
            } else {
                // Both values go in with one arg call, so a percent sequence inside a link, such
                // as %20, is not taken for a place marker.
                const QString link = url->url().toString();
                parts << QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), link.toHtmlEscaped());
            }
        }
    }
    // One code block is enough to put the whole box in the fixed-width font and inside the pre
    // element, links included.
    QFont font = code ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : this->font();
    m_text->setTextFontForHTML(font);
    m_text->setHTML(code ? QStringLiteral("<pre>%1</pre>").arg(parts.join(QStringLiteral("\n")))
                         : parts.join(QStringLiteral("<br>")));
}

void QMXEditorEmbeddedTextView::updateStyle()
{
    setNeedsUpdateStyle(false);
    if (!updateStyleHandler())
        return;
    // The text's height at the column's width, within the padding.
    m_text->setFixedWidth(std::max(40, int(preferredMaxLayoutWidth()) - 2 * embeddedTextPadding));
    // The layout has to be done at the width fixed above before the height is read, otherwise the
    // height belongs to another line wrapping.
    m_text->ensureLayout();
    const double textHeight = m_text->documentSize().height();
    // A text 33.2 high gives 34 + 20 = 54; one of 690 would give 710 and is held at 700.
    const double height = std::min(embeddedTextMaxHeight, std::ceil(textHeight) + 2 * embeddedTextPadding);
    // Undoes the fixed width used for measuring, so the box layout can stretch the text again.
    m_text->setMinimumWidth(0);
    m_text->setMaximumWidth(QWIDGETSIZE_MAX);
    applyStyle([height](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(-1, height)); });
}

void QMXEditorEmbeddedTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::AlternateBase));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
