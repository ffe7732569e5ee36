// A rendered code block in an entry: its HTML in a script-less web view, sized to the page's
// "#root".
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/web/WebView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Each change of the embedded content stores its URL and loads its HTML into a child web view,
// which is created on first need and reused by later loads. Every finished load leads to
// measure(), which asks the page for its height in two asynchronous steps and stores the result.
// intrinsicHeight() is derived from that stored height, and updateStyle() writes it into the
// content's style as the size. The box behind the page is painted here, with the web view lying
// inside it.
QMXEditorWebContentView::QMXEditorWebContentView(const QRect& frame)
    : QMXEmbeddedContentView(700, true, false)
{
    setObjectName(QStringLiteral("QMXEditorWebContentView"));
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Code block")));
    setGeometry(frame);
    setMaximumHeight(700);
}

void QMXEditorWebContentView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    m_embeddedURL = embeddedContent() ? embeddedContent()->embeddedURL() : nullptr;
    load();
}

void QMXEditorWebContentView::load()
{
    // Leaves before a web view is created, so content without HTML neither creates one nor counts
    // in loadCount().
    if (!m_embeddedURL || !m_embeddedURL->embeddableHtml()) {
        QMLogWarn("%@", QStringLiteral("Unable to load content with no URL"));
        return;
    }
    if (!m_webView) {
        m_webView = platform::WebView::make(platform::WebViewSettings(), this);
        m_webView->setAccessibleName(accessibleName());
        m_webView->setGeometry(
            rect().adjusted(int(webViewInset), int(webViewInset), -int(webViewInset), -int(webViewInset)));
        m_webView->show();
        // Connected once, together with the creation; connecting on each load would measure a
        // reused view several times. The success flag is ignored, so a failed load is measured
        // too.
        connect(m_webView, &platform::WebView::loadFinished, this, [this](bool) { measure(); });
    }
    ++m_loads;
    m_webView->setHtml(*m_embeddedURL->embeddableHtml());
}

void QMXEditorWebContentView::measure()
{
    // The scripts answer later, when this view may already be destroyed, so both callbacks test
    // the guarded pointer before they touch a member.
    QPointer<QMXEditorWebContentView> self(this);
    m_webView->runJavaScript(QStringLiteral("document.readyState"), [self](const QVariant& state) {
        if (!self || state.toString() != QLatin1String("complete"))
            return;
        self->m_webView->runJavaScript(
            QStringLiteral("document.querySelector('#root').clientHeight"), [self](const QVariant& height) {
                if (!self)
                    return;
                bool ok = false;
                const double measured = height.toDouble(&ok);
                // An answer that is no number counts as 0 and ends at the minimum. A page of 150
                // gives an intrinsic height of 162; one of 8 is raised to 20 and gives 32.
                self->m_contentHeight = std::max(minimumContentHeight, ok ? measured : 0.0);
                self->updateGeometry();
                self->updateStyle();
                // Emitted last, so receivers already see the new height and style.
                emit self->contentHeightMeasured(self->m_contentHeight);
            });
    });
}

void QMXEditorWebContentView::updateStyle()
{
    setNeedsUpdateStyle(false);
    const QSizeF size(preferredMaxLayoutWidth(), intrinsicHeight());
    applyStyle([size](QMMutableTextEmbeddedContentStyle& style) { style.setSize(size); });
}

void QMXEditorWebContentView::resizeEvent(QResizeEvent* event)
{
    QMXEmbeddedContentView::resizeEvent(event);
    // A resize can come before the first load, while there is no web view yet.
    if (m_webView)
        m_webView->setGeometry(
            rect().adjusted(int(webViewInset), int(webViewInset), -int(webViewInset), -int(webViewInset)));
}

void QMXEditorWebContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset puts the 1 wide pen on whole pixels: at a width of 200 the path runs
    // from 0.5 to 199.5 and the line stays inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(box, Qt::white);
    painter.setPen(QPen(QColor(0xD4, 0xD4, 0xD4), 1));
    painter.drawPath(box);
}
