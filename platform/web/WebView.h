#pragma once
// A web page inside a window, for the few places that show outside web
// content (an outside site's player, a rendered code block). The browser
// engine (QtWebEngine, with its own processes) is a library of its own,
// platform_web_engine, loaded when the first view is made, so a process
// that never shows web content never starts it.
//
// Every page is sandboxed: no access to local files (file: and every other
// scheme than http, https, data and about are refused), no plug-ins, no
// new windows, nothing kept between runs (an off-the-record profile), and
// JavaScript only where the view's settings ask for it. A link followed
// out of the loaded page (a click, a new window, the page navigating
// itself elsewhere) is handed to the external opener, the desktop's
// browser unless a test sets another, and never loaded in the view.
//
// Main thread only.

#include "platform_web_export.h"
#include "platform/foundation/QMError.h"

#include <QMap>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace platform {

struct WebViewSettings {
    // Page scripts may run (an outside player needs them); a view's own
    // scripts (runJavaScript) run either way.
    bool javaScriptEnabled = false;
};

class PLATFORM_WEB_EXPORT WebView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Loads `url` with these extra request headers; a refused scheme loads
    // nothing and reports a failed load.
    virtual void load(const QUrl& url, const QMap<QByteArray, QByteArray>& headers = {}) = 0;
    // Shows `html` with no base address (so it can reach nothing local).
    virtual void setHtml(const QString& html) = 0;
    // Runs `script` in the view's own script world; `done` gets its result
    // (an invalid QVariant on a script error).
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    virtual QUrl url() const = 0;

    // Makes a view: the engine's, or, where the engine cannot be loaded or
    // started (a process of root, whose engine sandbox cannot start), a
    // view that says so and shows nothing else.
    static WebView* make(const WebViewSettings& settings, QWidget* parent = nullptr);
    // The view that says so, whatever its height.
    static WebView* makeUnavailable(QWidget* parent = nullptr);
    // Makes the views instead of the engine (tests); {} puts the engine back.
    using Factory = std::function<WebView*(const WebViewSettings& settings, QWidget* parent)>;
    static void setFactory(Factory factory);
    // Whether the engine's library has been loaded in this process.
    static bool isEngineLoaded();
    // Why the engine could not be loaded; empty while it could.
    static QString engineLoadFailure();

    // Where links out of a page go; the desktop's browser unless set.
    using ExternalOpener = std::function<void(const QUrl& url)>;
    static void setExternalOpener(ExternalOpener opener);
    static void openExternally(const QUrl& url);
    // The schemes a view loads.
    static bool isAllowedScheme(const QUrl& url);

signals:
    void loadFinished(bool ok);
};

} // namespace platform
