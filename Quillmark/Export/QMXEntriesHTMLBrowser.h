#pragma once
// Shows rendered entry pages (several entries, on-this-day) in a text
// browser. Nothing in a page runs: the browser has no script engine. A
// clicked link opens outside only when it is http(s) or mailto; the
// application's own addresses (entry views, tag filters) are handed to
// internalLinkActivated, and every other scheme is ignored. Images load only
// from local files and data: URLs, never from the network.
//
// Task-list boxes of a page show as ☐/☑ links to their task's action URL; a
// click toggles that task (only in an entry the page shows), saves and
// shows the page made again.

#include <QTextBrowser>
#include <QUrl>

#include <QSet>

#include <functional>

namespace platform {
class ManagedObjectContext;
}

class QMXEntriesHTMLBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit QMXEntriesHTMLBrowser(QWidget* parent = nullptr);

    // Shows `html` (a page or a fragment of rendered entries).
    void showPage(const QString& html);
    // Shows the page `render` makes of the entries `displayedEntryUUIDs`;
    // their task boxes toggle, and `render` makes the page again after.
    void showEntriesPage(std::function<QString()> render, QSet<QString> displayedEntryUUIDs);
    // Where task boxes change entries; the shared data model's main context
    // without one.
    void setTaskListContext(platform::ManagedObjectContext* context) { m_taskListContext = context; }

    // The page with each task box (as the sanitiser leaves it) replaced by a
    // ☐ or ☑ link to the box's action URL; other inputs go.
    static QString pageWithTaskBoxLinks(const QString& html);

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
    void toggleTask(const QUrl& url);

    std::function<void(const QUrl&)> m_opener;
    std::function<QString()> m_render;
    QSet<QString> m_displayedEntryUUIDs;
    platform::ManagedObjectContext* m_taskListContext = nullptr;
};
