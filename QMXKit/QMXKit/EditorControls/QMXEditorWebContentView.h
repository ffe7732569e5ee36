#pragma once
// A rendered code block inside an entry's text (embedded content of the
// type "renderable-code-block"): the embedded URL's HTML in a sandboxed web
// view (platform::WebView, no page scripts), in a white box with a light
// grey rounded border, as high as the page's "#root" element measures after
// each completed load (at least 20), plus the inset on both sides. The
// browser engine starts only when the first such view gets content.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

namespace platform {
class WebView;
}

class QMXKIT_TESTING_EXPORT QMXEditorWebContentView : public QMXEmbeddedContentView {
    Q_OBJECT
public:
    explicit QMXEditorWebContentView(const QRect& frame = QRect(0, 0, 200, 200));

    static constexpr double webViewInset = 6;
    static constexpr double minimumContentHeight = 20;

    double webViewContentHeight() const { return m_contentHeight; }
    // No width of its own; the content's height plus the inset twice.
    double intrinsicHeight() const { return m_contentHeight + 2 * webViewInset; }
    QMEmbeddedURLRef embeddedURL() const { return m_embeddedURL; }
    platform::WebView* webView() const { return m_webView; }
    int loadCount() const { return m_loads; }

    void updateStyle() override;

signals:
    // A completed load was measured.
    void contentHeightMeasured(double height);

protected:
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void measure();

    platform::WebView* m_webView = nullptr;
    QMEmbeddedURLRef m_embeddedURL;
    double m_contentHeight = minimumContentHeight;
    int m_loads = 0;
};
