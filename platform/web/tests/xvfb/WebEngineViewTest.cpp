// The browser engine in a real window: pages shown, measured by the view's
// own scripts, page scripts only where allowed, no local file reached, and
// links out handed to the browser instead of loaded.

#include "platform/web/WebView.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class WebEngineViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's own sandbox cannot start as root (the test machines
        // run tests as root); the program itself never switches it off.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // No graphics processor under Xvfb: the engine draws in software.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    std::unique_ptr<platform::WebView> view(bool javaScript = false)
    {
        platform::WebViewSettings settings;
        settings.javaScriptEnabled = javaScript;
        std::unique_ptr<platform::WebView> made(platform::WebView::make(settings));
        made->resize(480, 320);
        made->show();
        return made;
    }
    static bool loadHtml(platform::WebView& view, const QString& html)
    {
        QSignalSpy finished(&view, &platform::WebView::loadFinished);
        view.setHtml(html);
        return finished.wait(30000) && finished.first().first().toBool();
    }
    static QVariant evaluate(platform::WebView& view, const QString& script)
    {
        QVariant result;
        bool done = false;
        view.runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000)) << script.toStdString();
        return result;
    }
};

} // namespace

TEST_F(WebEngineViewTest, a_page_is_measured_and_page_scripts_run_only_where_allowed)
{
    QM_REQUIRE_XVFB();
    const QString page
        = QStringLiteral("<html><body style='margin:0'><div id='root' style='height:300px;background:#cde'>code</div>"
                         "<script>document.title = 'ran';</script></body></html>");
    for (const bool javaScript : { false, true }) {
        std::unique_ptr<platform::WebView> shown = view(javaScript);
        ASSERT_TRUE(platform::WebView::isEngineLoaded()) << platform::WebView::engineLoadFailure().toStdString();
        ASSERT_TRUE(loadHtml(*shown, page));
        EXPECT_EQ(evaluate(*shown, QStringLiteral("document.readyState")).toString(), QStringLiteral("complete"));
        EXPECT_EQ(evaluate(*shown, QStringLiteral("document.querySelector('#root').clientHeight")).toInt(), 300);
        EXPECT_EQ(evaluate(*shown, QStringLiteral("document.title")).toString() == QStringLiteral("ran"), javaScript)
            << javaScript;
        if (!javaScript) {
            // The page paints after it loaded: its block's colour shows at the right.
            QImage painted;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    painted = shown->grab().toImage();
                    return !painted.isNull() && painted.pixelColor(painted.width() - 5, 5) == QColor(0xcc, 0xdd, 0xee);
                },
                30000));
            platform::uitest::saveScreenshot(painted, QStringLiteral("media"), QStringLiteral("web-view-page"));
        }
    }
}

TEST_F(WebEngineViewTest, no_local_file_is_reached_and_links_out_open_in_the_browser)
{
    QM_REQUIRE_XVFB();
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("web-engine"));
    const QString picture = QDir(folder).filePath(QStringLiteral("secret.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    QList<QUrl> opened;
    platform::WebView::setExternalOpener([&](const QUrl& url) { opened.append(url); });

    std::unique_ptr<platform::WebView> shown = view();
    ASSERT_TRUE(loadHtml(*shown,
        QStringLiteral(
            "<html><body><img id='p' src='%1'><a id='out' href='https://example.org/elsewhere'>out</a></body></html>")
            .arg(QUrl::fromLocalFile(picture).toString())));
    // The picture is done, loaded or refused; a wrongly allowed read would have loaded it by then.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(*shown, QStringLiteral("document.getElementById('p').complete")).toBool(); }, 30000));
    EXPECT_EQ(evaluate(*shown, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 0)
        << "the file is never read";

    evaluate(*shown, QStringLiteral("document.getElementById('out').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 30000));
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.org/elsewhere")));
    EXPECT_EQ(shown->url(), QUrl(QStringLiteral("about:blank"))) << "the view stays on its page";

    QSignalSpy finished(shown.get(), &platform::WebView::loadFinished);
    shown->load(QUrl::fromLocalFile(picture));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.first().first().toBool());
    platform::WebView::setExternalOpener({});
}
