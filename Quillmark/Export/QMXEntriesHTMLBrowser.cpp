/*
 * Shows rendered entry pages, turns their task inputs into clickable links and decides where each
 * clicked link goes. HTML passes through pageWithTaskBoxLinks on its way into the document, and
 * clicks come back through followLink. A task click changes the entry through the task-list pipe
 * and then calls the stored render function again, so the new state comes from the entries and not
 * from editing the shown page. The set of displayed entry UUIDs is kept beside that function and
 * limits which entries a click may change.
 */
#include "Quillmark/Export/QMXEntriesHTMLBrowser.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Export/QMTextRenderPipeTaskList.h"
#include "QMCore/Model/QMAppPlatform.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// Undoes the HTML escaping of an attribute value. The ampersand comes last: "&amp;lt;" must become
// the text "&lt;", and decoding "&amp;" first would turn it into "<".
QString decodedAttribute(QString value)
{
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

} // namespace

QMXEntriesHTMLBrowser::QMXEntriesHTMLBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("QMXEntriesHTMLBrowser"));
    // The browser must not navigate by itself, which would replace the page; anchorClicked is
    // still emitted and followLink decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(24);
    // A default style sheet affects only HTML set after it, so it has to be in place before the
    // first showPage.
    document()->setDefaultStyleSheet(pageStyleSheet());
    connect(this, &QTextBrowser::anchorClicked, this, &QMXEntriesHTMLBrowser::followLink);
}

void QMXEntriesHTMLBrowser::showPage(const QString& html)
{
    setHtml(pageWithTaskBoxLinks(html));
}

// Keeps the render function as well as calling it, since toggleTask needs it to make the page
// again. An empty function shows an empty page.
void QMXEntriesHTMLBrowser::showEntriesPage(std::function<QString()> render, QSet<QString> displayedEntryUUIDs)
{
    m_render = std::move(render);
    m_displayedEntryUUIDs = std::move(displayedEntryUUIDs);
    showPage(m_render ? m_render() : QString());
}

// Copies the page piece by piece: the text before each input, then a link or nothing in its place,
// and at the end the text after the last one. `done` marks how much of `html` has been dealt with.
QString QMXEntriesHTMLBrowser::pageWithTaskBoxLinks(const QString& html)
{
    // The tag ends at the first ">", so a ">" inside an attribute value has to be escaped. Text
    // such as "&lt;input&gt;" has no real "<" and is left alone.
    static const QRegularExpression input(QStringLiteral("<input\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Only double-quoted values are read. A bare name such as "checked" matches with an empty
    // value.
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z][\\w:-]*)(?:=\"([^\"]*)\")?"));
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = input.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(html).mid(done, match.capturedStart() - done);
        // Moved on before the checks below, so an input that fails them is dropped from the output
        // and not copied with the next piece.
        done = match.capturedEnd();
        QHash<QString, QString> values;
        // Cuts off "<input" (6 characters) and the final ">". For "<input checked>", 15 characters
        // long, this takes 8 from position 6: " checked".
        const QString tag = match.captured().mid(6, match.capturedLength() - 7);
        for (QRegularExpressionMatchIterator a = attribute.globalMatch(tag); a.hasNext();) {
            const QRegularExpressionMatch pair = a.next();
            // Names are stored in lower case, which is why the lookups below ask for "taskindex"
            // where the markup says "taskIndex".
            values.insert(pair.captured(1).toLower(), decodedAttribute(pair.captured(2)));
        }
        bool indexOK = false;
        bool countOK = false;
        const qsizetype index = values.value(QStringLiteral("taskindex")).toLongLong(&indexOK);
        const qsizetype count = values.value(QStringLiteral("taskcount")).toLongLong(&countOK);
        const QString entryUUID = values.value(QStringLiteral("entryuuid"));
        if (values.value(QStringLiteral("class")) != u"task-list-item" || !indexOK || !countOK || entryUUID.isEmpty())
            continue;
        // Encoded twice for two readers: percent-encoding for the URL, then HTML escaping so that
        // an "&" between query items is valid inside the attribute.
        const QString href = QMTextRenderPipeTaskList::actionURL(index, count, entryUUID).toString(QUrl::FullyEncoded);
        out += QStringLiteral("<a class=\"taskbox\" href=\"") + href.toHtmlEscaped() + QStringLiteral("\">")
            + (values.contains(QStringLiteral("checked")) ? QStringLiteral("\u2611") : QStringLiteral("\u2610"))
            + QStringLiteral("</a>&nbsp;");
    }
    // With no input in the page `done` is still 0, and the whole text is copied unchanged.
    out += QStringView(html).mid(done);
    return out;
}

// Hands the action to the pipe along with the displayed UUIDs, then makes the page again whatever
// came of it. A page shown only through showPage has no render function and stays as it is.
void QMXEntriesHTMLBrowser::toggleTask(const QUrl& url)
{
    platform::ManagedObjectContext* context = m_taskListContext;
    if (!context) {
        const auto model = QMDataModel::sharedDataModel();
        context = model ? &model->mainContext() : nullptr;
    }
    QMTextRenderPipeTaskList pipe;
    pipe.handleActionURLIfPossible(url, context, m_displayedEntryUUIDs);
    if (!m_render)
        return;
    // Keep the reader where they were.
    const int scrolled = verticalScrollBar()->value();
    // Setting new HTML puts the view back at the top, so the position is read before and restored
    // after. The scroll bar limits it to its range if the new page is shorter.
    showPage(m_render());
    verticalScrollBar()->setValue(scrolled);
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

// Sorts a click by scheme: task actions, then the application's own addresses, then outside links.
// A relative link such as "#top" has no scheme, matches none of them and does nothing.
void QMXEntriesHTMLBrowser::followLink(const QUrl& url)
{
    if (url.scheme() == QMTextRenderPipeTaskList::actionURLScheme) {
        toggleTask(url);
        return;
    }
    if (isInternalLink(url)) {
        emit internalLinkActivated(url);
        return;
    }
    if (!isExternalLink(url))
        return;
    // An opener set by the caller comes before both the platform hook and the desktop.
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
    // An invalid QVariant means no data. An image with a relative address ends here too, since its
    // scheme is empty.
    return {};
}

// The selectors must match the class names in the markup: "taskbox" is written by
// pageWithTaskBoxLinks, and "ul.checkboxes" drops the list marker so that the box stands in its
// place.
QString QMXEntriesHTMLBrowser::pageStyleSheet()
{
    return QStringLiteral(
        "body { font-size: 14px; }"
        "ul.checkboxes { list-style-type: none; margin-left: 0; }"
        "a.taskbox { color: palette(text); text-decoration: none; font-size: 16px; }"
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
