#pragma once
// The player page of an outside site's video or audio inside an entry's
// text (embedded content of the types "external-video" and
// "external-audio"): a sandboxed web view (platform::WebView, page scripts
// on, as the players need them) that loads the embedded URL's player page,
// else the link itself, at 16 : 9 of the width it is given. The browser
// engine starts only when the first such view gets content.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"

#include <QUrl>

#include <optional>

namespace platform {
class WebView;
}

class QMXKIT_TESTING_EXPORT QMXEditorExternalVideoView : public QMXEmbeddedContentView {
    Q_OBJECT
public:
    // 80 × 45 until the layout places it.
    explicit QMXEditorExternalVideoView(const QRect& frame = QRect(0, 0, 80, 45));

    // The page loaded now; none before a content came.
    std::optional<QUrl> contentURL() const { return m_contentURL; }
    // Loads `url` (about:blank for none) unless it is the page loaded now.
    void loadContentURL(const std::optional<QUrl>& url);
    double aspectRatio() const { return m_aspectRatio; }
    // Width offered × aspect ratio.
    QSizeF intrinsicContentSize() const;
    // The height the view may take at its width (the fraction dropped).
    int aspectRatioMaximumHeight() const { return m_aspectRatioHeight; }
    // Whether a width change renews that height (default true).
    bool updateConstraintsIfBaseInFrameChanges = true;
    platform::WebView* webView() const { return m_webView; }
    int loadCount() const { return m_loads; }

    void updateStyle() override;

protected:
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void preferredMaxLayoutWidthDidChange() override { }
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateConstraints();

    platform::WebView* m_webView = nullptr;
    std::optional<QUrl> m_contentURL;
    double m_aspectRatio = 0.5625;
    int m_aspectRatioHeight = QWIDGETSIZE_MAX;
    int m_loads = 0;
};
