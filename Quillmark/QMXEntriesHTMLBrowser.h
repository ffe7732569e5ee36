#pragma once
// Shows rendered entry pages (several entries, on-this-day) in a text
// browser. Nothing in a page runs: the browser has no script engine. A
// clicked link opens outside only when it is http(s) or mailto; the
// application's own addresses (entry views, tag filters) are handed to
// internalLinkActivated, and every other scheme is ignored. Images load only
// from local files and data: URLs, never from the network.

#include <QTextBrowser>
#include <QUrl>

#include <functional>

class QMXEntriesHTMLBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit QMXEntriesHTMLBrowser(QWidget* parent = nullptr);

    // Shows `html` (a page or a fragment of rendered entries).
    void showPage(const QString& html);

    // Opens outside links; the default opens through the application's URL
    // hook (the desktop's handler without one). Tests put a recorder here.
    void setExternalOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }

    // Which links leave the application.
    static bool isExternalLink(const QUrl& url);
    // quillmark: and quillmark2: addresses.
    static bool isInternalLink(const QUrl& url);
    // The style of the classes the renderers put in their markup.
    static QString pageStyleSheet();

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    void internalLinkActivated(const QUrl& url);

private:
    void followLink(const QUrl& url);

    std::function<void(const QUrl&)> m_opener;
};
