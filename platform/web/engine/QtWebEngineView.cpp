// The browser engine behind platform::WebView: QtWebEngine, in this library
// of its own so that only a process that shows web content loads it.

#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWebEngineHttpRequest>

// Qt's own: the graphics context every window's shares.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The engine draws through a graphics context shared with the windows'. Qt
// makes one at start only when asked before the application object, which
// would load the graphics drivers into every process; it is made here
// instead, before the engine's first use, in the processes that show web
// content.
void ensureSharedGraphicsContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

// Refuses every request of a page to a scheme the views do not load
// (file: above all), whatever asks for it: the page, a frame, a picture.
class SchemeGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!platform::WebView::isAllowedScheme(info.requestUrl()))
            info.block(true);
    }
};

// One profile for every view: off the record, nothing kept on disk.
QWebEngineProfile* sandboxedProfile()
{
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(); // no storage name: off the record
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        made->setUrlRequestInterceptor(new SchemeGuard(made));
        return made;
    }();
    return profile;
}

class SandboxedPage final : public QWebEnginePage {
public:
    SandboxedPage(QObject* parent)
        : QWebEnginePage(sandboxedProfile(), parent)
    {
    }

    // The view's own loads go through; anything the page or the user does
    // to go elsewhere opens in the browser instead.
    bool ownLoad = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!platform::WebView::isAllowedScheme(url))
            return false;
        if (!isMainFrame)
            return true; // a player's own frames
        if (ownLoad) {
            ownLoad = false;
            return true;
        }
        if (type == NavigationTypeReload)
            return true;
        platform::WebView::openExternally(url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        // The new window's first navigation is handed to the browser.
        auto* catcher = new QWebEnginePage(sandboxedProfile(), this);
        connect(catcher, &QWebEnginePage::urlChanged, catcher, [catcher](const QUrl& url) {
            platform::WebView::openExternally(url);
            catcher->deleteLater();
        });
        return catcher;
    }
};

class QtWebEngineWebView final : public platform::WebView {
public:
    QtWebEngineWebView(const platform::WebViewSettings& settings, QWidget* parent)
        : WebView(parent)
        , m_view(new QWebEngineView(this))
        , m_page(new SandboxedPage(m_view))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->setPage(m_page);
        QWebEngineSettings* pageSettings = m_page->settings();
        pageSettings->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.javaScriptEnabled);
        pageSettings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        pageSettings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        pageSettings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        pageSettings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        pageSettings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        pageSettings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        // Camera, microphone, places and notifications are never granted.
        connect(m_page, &QWebEnginePage::featurePermissionRequested, m_page,
            [page = m_page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
        connect(m_page, &QWebEnginePage::loadFinished, this, &WebView::loadFinished);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
    }

    void load(const QUrl& url, const QMap<QByteArray, QByteArray>& headers) override
    {
        if (!isAllowedScheme(url)) {
            emit loadFinished(false);
            return;
        }
        QWebEngineHttpRequest request(url);
        for (auto header = headers.cbegin(); header != headers.cend(); ++header)
            request.setHeader(header.key(), header.value());
        m_page->ownLoad = true;
        m_page->load(request);
    }
    void setHtml(const QString& html) override
    {
        m_page->ownLoad = true;
        m_page->setHtml(html, QUrl(QStringLiteral("about:blank")));
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [done](const QVariant& result) {
            if (done)
                done(result);
        });
    }
    QUrl url() const override { return m_page->url(); }

private:
    QWebEngineView* m_view;
    SandboxedPage* m_page;
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::WebView* qm_platform_web_make_view(
    const platform::WebViewSettings* settings, QWidget* parent)
{
    ensureSharedGraphicsContext();
    return new QtWebEngineWebView(settings ? *settings : platform::WebViewSettings(), parent);
}
