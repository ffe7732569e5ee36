// The sandboxed web view: its engine library loaded with the first view, its factory, and links
// opened outside.
#include "platform/web/WebView.h"

#include "platform/foundation/Process/SiblingLibrary.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

using MakeView = WebView* (*)(const WebViewSettings* settings, QWidget* parent);

struct Engine {
    MakeView make = nullptr;
    QString failure;
};

Engine& engine()
{
    static Engine loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        const QMResult<void*> handle
            = openSiblingLibrary(reinterpret_cast<const void*>(&engine), QStringLiteral("libplatform_web_engine.so"));
        if (!handle) {
            loaded.failure = handle.error().description();
            return;
        }
        loaded.make = reinterpret_cast<MakeView>(::dlsym(*handle, "qm_platform_web_make_view"));
        if (!loaded.make)
            loaded.failure = QStringLiteral("the web library has no entry point");
    });
    return loaded;
}

bool& engineLoaded()
{
    static bool loaded = false;
    return loaded;
}

WebView::ExternalOpener& externalOpener()
{
    static WebView::ExternalOpener opener;
    return opener;
}

// What a view shows where no engine can be loaded.
class UnavailableWebView final : public WebView {
public:
    explicit UnavailableWebView(QWidget* parent)
        : WebView(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // Where the page would be is often one line high, or less: the
        // words shrink to it (below) rather than hold the view open.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        m_label = new QLabel(tr("Web content cannot be shown."), this);
        m_label->setObjectName(QStringLiteral("qm_webContentUnavailable"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        layout->addWidget(m_label);
        setAccessibleName(m_label->text());
    }
    void load(const QUrl& url, const QMap<QByteArray, QByteArray>&) override
    {
        m_url = url;
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
    }
    void setHtml(const QString&) override
    {
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
    }
    void runJavaScript(const QString&, std::function<void(const QVariant&)> done) override
    {
        if (done)
            QTimer::singleShot(0, this, [done] { done(QVariant()); });
    }
    QUrl url() const override { return m_url; }

protected:
    // The words fit the room: a page's place is often a single short line.
    void resizeEvent(QResizeEvent* event) override
    {
        WebView::resizeEvent(event);
        QFont font = QWidget::font();
        const int room = std::max(1, height());
        for (int size = room; size > 1 && QFontMetrics(font).height() > room; --size)
            font.setPixelSize(size);
        m_label->setFont(font);
    }

private:
    QLabel* m_label = nullptr;
    QUrl m_url;
};

} // namespace

static WebView::Factory& installedWebViewFactory()
{
    static WebView::Factory factory;
    return factory;
}

void WebView::setFactory(Factory factory)
{
    installedWebViewFactory() = std::move(factory);
}

// The engine's sandbox refuses to start for root and the engine then ends
// the process; a root process gets the view that shows nothing instead,
// unless the sandbox was switched off for it (the test machines do).
bool engineCanStart()
{
    return ::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

WebView* WebView::makeUnavailable(QWidget* parent)
{
    return new UnavailableWebView(parent);
}

WebView* WebView::make(const WebViewSettings& settings, QWidget* parent)
{
    if (installedWebViewFactory())
        return installedWebViewFactory()(settings, parent);
    if (!engineCanStart())
        return makeUnavailable(parent);
    const Engine& loaded = engine();
    if (!loaded.make)
        return makeUnavailable(parent);
    engineLoaded() = true;
    return loaded.make(&settings, parent);
}

bool WebView::isEngineLoaded()
{
    return engineLoaded();
}

QString WebView::engineLoadFailure()
{
    return engine().failure;
}

void WebView::setExternalOpener(ExternalOpener opener)
{
    externalOpener() = std::move(opener);
}

void WebView::openExternally(const QUrl& url)
{
    if (!url.isValid() || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))
        return;
    if (externalOpener())
        externalOpener()(url);
    else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
        || url.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

bool WebView::isAllowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("data")
        || scheme == QLatin1String("about");
}

} // namespace platform
