// An outside site's video or audio player in an entry, loaded in a sandboxed web view.
#include "QMXKit/EditorControls/QMXEditorExternalVideoView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/web/WebView.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

// Makes only an empty layout without margins; the web view is added by the first loadContentURL
// that has something to load.
QMXEditorExternalVideoView::QMXEditorExternalVideoView(const QRect& frame)
    : QMXEmbeddedContentView(700, true, false)
{
    setObjectName(QStringLiteral("QMXEditorExternalVideoView"));
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Video from the web")));
    setGeometry(frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Follows the width offered, not the present one: 640 offered gives 640 × 360.
QSizeF QMXEditorExternalVideoView::intrinsicContentSize() const
{
    return QSizeF(preferredMaxLayoutWidth(), m_aspectRatio * preferredMaxLayoutWidth());
}

// Prefers the player page of the first embedded URL and falls back to the first plain link. With
// neither, the empty optional makes loadContentURL blank a page loaded earlier.
void QMXEditorExternalVideoView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    std::optional<QUrl> page;
    if (content) {
        if (const QMEmbeddedURLRef first = content->embeddedURL())
            page = first->contentURL();
        if (!page && !content->urls().isEmpty())
            page = content->urls().first();
    }
    loadContentURL(page);
}

void QMXEditorExternalVideoView::loadContentURL(const std::optional<QUrl>& url)
{
    // The same page is not loaded again, so a content change that keeps the page does not restart
    // a running player.
    if (url && m_contentURL && *url == *m_contentURL)
        return;
    if (!url && !m_contentURL)
        return; // nothing was ever loaded
    const QUrl page = url.value_or(QUrl(QStringLiteral("about:blank")));
    // Records the page asked for, not one that has finished loading. After the content is taken
    // away this holds about:blank and is no longer empty.
    m_contentURL = page;
    if (!m_webView) {
        platform::WebViewSettings settings;
        settings.javaScriptEnabled = true;
        m_webView = platform::WebView::make(settings, this);
        m_webView->setAccessibleName(accessibleName());
        layout()->addWidget(m_webView);
    }
    ++m_loads;
    m_webView->load(page);
}

void QMXEditorExternalVideoView::resizeEvent(QResizeEvent* event)
{
    QMXEmbeddedContentView::resizeEvent(event);
    // Only a new width counts, so the height change that the new maximum itself can cause does not
    // lead back here.
    if (updateConstraintsIfBaseInFrameChanges && event->oldSize().width() != event->size().width())
        updateConstraints();
}

void QMXEditorExternalVideoView::updateConstraints()
{
    // Uses the actual width, unlike the style's size: 333 wide gives 187.3, so a maximum of 187.
    m_aspectRatioHeight = int(std::floor(m_aspectRatio * width()));
    setMaximumHeight(m_aspectRatioHeight);
}

void QMXEditorExternalVideoView::updateStyle()
{
    QMLogDebug("%@", QStringLiteral("updating style"));
    setNeedsUpdateStyle(false);
    const QSizeF size = intrinsicContentSize();
    applyStyle([size](QMMutableTextEmbeddedContentStyle& style) { style.setSize(size); });
}
