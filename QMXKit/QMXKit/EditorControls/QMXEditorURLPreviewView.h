#pragma once
// A link preview inside an entry's text: a card with the page's picture,
// its title and description as the preview service described them (the
// core's preview fetcher stores them on the embedded URL), and the link's
// host below. A click on the card opens the link in the desktop's browser;
// the host line opens a menu with Copy, Share and Delete.
//
// While the picture is being fetched a spinner stands in its place; without
// one the text takes the whole card. A preview that holds neither title nor
// description shows only the host line. Links to the known video sites
// (148 high, 16 : 9) and music sites (80 high, the card's width) show their
// player page instead, in a sandboxed web view (platform::WebView) made
// only when such a link is shown.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"

#include <QUrl>

#include <functional>
#include <chrono>
#include <optional>

class QLabel;
namespace platform {
class WebView;
}
class QMenu;
class QProgressBar;
class QToolButton;
class ScaleAspectFillImageView;

class QMXKIT_TESTING_EXPORT QMXEditorURLPreviewView : public QMXEmbeddedContentView {
    Q_OBJECT
public:
    // A new card (what the editor makes for each "url-preview" object).
    static QMXEditorURLPreviewView* instantiate();
    explicit QMXEditorURLPreviewView(QWidget* parent = nullptr);

    // Removes the shown object from the text (the editor's mutator).
    std::function<void(const std::shared_ptr<const QMTextEmbeddedContent>& content)> deletionHandler;
    // Opens a link; the desktop's handler unless set (tests record here).
    std::function<void(const QUrl& url)> linkOpener;

    // The type of the entry's journal; nothing here depends on it.
    qint64 journalType() const { return m_journalType; }
    void setJournalType(qint64 type) { m_journalType = type; }
    double textInset() const { return m_textInset; }
    // A different inset shows the content again.
    void setTextInset(double inset);

    // The link of the shown object; empty without one.
    QUrl url() const;
    // What the card shows now.
    QString siteNameText() const;
    QString descriptionText() const;
    QString hostText() const;
    bool isLinkFaceShown() const;
    bool isImageShown() const;
    bool isSpinnerShown() const;
    bool isWebFaceShown() const;
    // The web face's size; the last page loaded into it.
    QSize webFaceSize() const;
    std::optional<QUrl> previouslyLoadedURL() const { return m_previouslyLoadedURL; }
    platform::WebView* webView() const { return m_webView; }
    // A player page still loading after this long is given up: the web face
    // is emptied, so a site that never answers holds nothing open.
    static constexpr std::chrono::milliseconds defaultPageLoadTimeout { 60000 };
    std::chrono::milliseconds pageLoadTimeout() const { return m_pageLoadTimeout; }
    void setPageLoadTimeout(std::chrono::milliseconds timeout) { m_pageLoadTimeout = timeout; }
    bool isPageLoading() const { return m_pageLoading; }

    // The card's actions.
    void clicked();
    void copyUrl();
    void deleteSelf();
    // The menu of the host line (Copy, Share, a separator, Delete).
    QMenu* makeMenu();
    void presentMenu(QWidget* sender);

    // The card's width is the column's; its height what its face needs.
    void updateStyle() override;
    QSize sizeHint() const override;

protected:
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateContent();
    void recalculateFaces();
    platform::WebView& ensureWebView();
    void elideTexts();
    int cardHeight() const;

    qint64 m_journalType = 0;
    double m_textInset = 25.0;
    bool m_pressed = false;
    QString m_siteName;
    QString m_description;
    QWidget* m_webFace;
    platform::WebView* m_webView = nullptr;
    std::optional<QUrl> m_previouslyLoadedURL;
    std::chrono::milliseconds m_pageLoadTimeout = defaultPageLoadTimeout;
    bool m_pageLoading = false;
    quint64 m_pageLoadSerial = 0;
    QWidget* m_linkFace;
    ScaleAspectFillImageView* m_mainImage;
    QProgressBar* m_progressIndicator;
    QLabel* m_siteNameTF;
    QLabel* m_titleTF;
    QToolButton* m_linkButton;
};
