/*
 * Shows rendered entry markup in a QTextBrowser and takes charge of the two ways a page can reach
 * beyond itself: clicked links and resource loads. The constructor turns off the browser's own
 * navigation, so a click arrives at followLink, which sorts it by scheme. Requests for images and
 * style sheets pass through loadResource, which answers by type and scheme.
 */
#include "Quillmark/QMXEntriesHTMLBrowser.h"

#include "QMCore/Model/QMAppPlatform.h"

#include <QDesktopServices>
#include <QTextDocument>

QMXEntriesHTMLBrowser::QMXEntriesHTMLBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("QMXEntriesHTMLBrowser"));
    // With this off the browser does not navigate on a click but still emits anchorClicked, which
    // leaves the decision to followLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(24);
    // A default style sheet affects only HTML set after it, so it must be in place before
    // showPage.
    document()->setDefaultStyleSheet(pageStyleSheet());
    connect(this, &QTextBrowser::anchorClicked, this, &QMXEntriesHTMLBrowser::followLink);
}

void QMXEntriesHTMLBrowser::showPage(const QString& html)
{
    setHtml(html);
}

bool QMXEntriesHTMLBrowser::isExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

bool QMXEntriesHTMLBrowser::isInternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"quillmark" || scheme == u"quillmark2");
}

void QMXEntriesHTMLBrowser::followLink(const QUrl& url)
{
    if (isInternalLink(url)) {
        emit internalLinkActivated(url);
        return;
    }
    // Relative links, which have no scheme, end here too.
    if (!isExternalLink(url))
        return;
    // An opener that was set wins over the platform hook; the desktop is asked only when there is
    // neither.
    if (m_opener) {
        m_opener(url);
    } else if (const auto platform = QMAppPlatform::shared()) {
        platform->openURL(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

QVariant QMXEntriesHTMLBrowser::loadResource(int type, const QUrl& name)
{
    const QString scheme = name.scheme().toLower();
    // Only what is on this machine: a page must not reach the network.
    if (type == QTextDocument::ImageResource && (scheme == u"file" || scheme == u"data"))
        return QTextBrowser::loadResource(type, name);
    if (type == QTextDocument::StyleSheetResource && scheme == u"qrc")
        return QTextBrowser::loadResource(type, name);
    // An invalid variant means no data: an image at an https address stays unloaded while the text
    // around it still shows.
    return {};
}

QString QMXEntriesHTMLBrowser::pageStyleSheet()
{
    return QStringLiteral(
        "body { font-size: 14px; }"
        ".date { font-size: 18px; font-weight: bold; margin: 0; }"
        ".header a { color: palette(text); text-decoration: none; }"
        ".location { color: #6b6b6b; font-size: 12px; }"
        ".tags { margin-top: 8px; }"
        ".tag { color: #4a4a4a; background-color: #eeeeee; font-size: 12px; }"
        ".item { margin-bottom: 24px; }"
        ".entry { margin-bottom: 24px; }"
        ".yearsago { color: #ffffff; background-color: #4a90c2; font-size: 12px; font-weight: bold; }"
        // The last block of an item carries the gap to the next, so a
        // years-ago label sits with the entry it heads.
        ".metadata { color: #6b6b6b; font-size: 12px; margin-top: 6px; margin-bottom: 30px; }"
        "h1 { font-size: 20px; margin-top: 4px; margin-bottom: 6px; }"
        ".journal { color: #4a90c2; font-weight: bold; }"
        "figcaption { color: #6b6b6b; font-size: 12px; }"
        "blockquote { color: #555555; margin-left: 12px; }");
}
