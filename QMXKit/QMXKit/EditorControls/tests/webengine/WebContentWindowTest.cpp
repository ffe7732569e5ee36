// Web content inside entries, in a real window with the real browser
// engine: an outside site's player page inline (served from 127.0.0.1, its
// scripts running), a video site's card showing its player, and a rendered
// code block growing to its page's height. No engine runs before the first
// such view. Screenshots in docs/screenshots/media/.

#include "QMXKit/EditorControls/QMXEditorExternalVideoView.h"
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "platform/web/WebView.h"

#include <QColor>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform::uitest;

namespace {

// A player page as outside sites serve them: it draws itself with its own
// script and says so in its title.
const QByteArray playerPageHtml = R"(<html><body style="margin:0;background:#111">
<canvas id="c" width="640" height="360" style="width:100%;height:100%"></canvas>
<script>
const c = document.getElementById('c').getContext('2d');
c.fillStyle = '#1d3557'; c.fillRect(0, 0, 640, 360);
c.fillStyle = '#e63946'; c.beginPath(); c.moveTo(280, 130); c.lineTo(280, 230); c.lineTo(370, 180); c.fill();
c.fillStyle = '#f1faee'; c.font = '28px sans-serif'; c.fillText('Harbour at dawn', 24, 330);
document.title = 'player ready';
</script></body></html>)";

// Whether the view shows the player page's own painting: its canvas's colour
// (give or take the engine's rounding).
bool showsPlayerPage(QWidget* view)
{
    const QImage shown = grabWindowImage(view);
    if (shown.isNull())
        return false;
    const QColor seen = shown.pixelColor(5, 5);
    return std::abs(seen.red() - 0x1d) <= 8 && std::abs(seen.green() - 0x35) <= 8 && std::abs(seen.blue() - 0x57) <= 8;
}

class PlayerPageServer : public QTcpServer {
public:
    PlayerPageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    requests.append(request.left(request.indexOf("\r\n")));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(playerPageHtml.size()) + "\r\n\r\n" + playerPageHtml);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    QList<QByteArray> requests;
};

QVariant evaluateInPage(platform::WebView& view, const QString& script)
{
    QVariant result;
    bool done = false;
    view.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, 30000)) << script.toStdString();
    return result;
}

} // namespace

TEST(WebContentWindow, a_player_page_a_video_card_and_a_code_block_show_inline)
{
    QM_REQUIRE_XVFB();
    // The engine's own sandbox cannot start as root (the test machines run
    // tests as root); the program itself never switches it off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No graphics processor under Xvfb: the engine draws in software.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    PlayerPageServer server;
    ASSERT_TRUE(server.isListening());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Web content in an entry"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto* player = new QMXEditorExternalVideoView;
    player->setFixedWidth(560);
    player->setMinimumHeight(315);
    layout->addWidget(player);
    auto* code = new QMXEditorWebContentView;
    code->setFixedWidth(560);
    layout->addWidget(code);
    window.move(60, 60);
    ASSERT_TRUE(showAndActivate(&window));
    EXPECT_FALSE(platform::WebView::isEngineLoaded()) << "empty views start no engine";

    player->setEmbeddedContent(
        QMTextEmbeddedContent::create({ QMEmbeddedURL::create(QUrl(QStringLiteral("https://videos.example/watch/1")),
            QMEmbeddedURLTypeExternalVideo, std::nullopt, server.url(QStringLiteral("/embed/1"))) }));
    ASSERT_TRUE(platform::WebView::isEngineLoaded()) << platform::WebView::engineLoadFailure().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(*player->webView(), QStringLiteral("document.title")).toString()
                == QLatin1String("player ready");
        },
        60000))
        << "the player's own script ran";
    EXPECT_EQ(server.requests.value(0), QByteArray("GET /embed/1 HTTP/1.1"));

    code->setEmbeddedContent(QMTextEmbeddedContent::create(
        { QMEmbeddedURL::create(QUrl(QStringLiteral("code-block")), QMEmbeddedURLTypeRenderableCodeBlock,
            QStringLiteral(
                "<html><body style='margin:0'><div id='root' style='font:14px monospace;padding:8px;height:84px'>"
                "let tide = high - low<br>print(tide)</div></body></html>")) }));
    ASSERT_TRUE(waitUntil([&] { return code->webViewContentHeight() > 20; }, 60000));
    EXPECT_EQ(code->intrinsicHeight(), 100 + 12);
    code->setFixedHeight(int(code->intrinsicHeight()));
    // The pages paint in the engine's own process, after they loaded: the
    // player its canvas, the code block its text on the page.
    EXPECT_TRUE(waitUntil(
        [&] { return showsPlayerPage(player->webView()) && dominantColourShare(grabWindowImage(code->webView())) < 1; },
        60000));
    const Screenshot shot
        = settledScreenshotOfWindow(&window, QStringLiteral("media"), QStringLiteral("web-video-inline"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A video site's link card plays its page in the card.
    QWidget cardWindow;
    auto* cardLayout = new QVBoxLayout(&cardWindow);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    auto* card = new QMXEditorURLPreviewView;
    card->setPreferredMaxLayoutWidth(560);
    card->setFixedWidth(560);
    cardLayout->addWidget(card);
    card->setEmbeddedContent(QMTextEmbeddedContent::create(
        { QMEmbeddedURL::create(QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")),
            QMEmbeddedURLTypePreview, std::nullopt, server.url(QStringLiteral("/embed/dQw4w9WgXcQ")), std::nullopt,
            QVariantMap { { QStringLiteral("knownSiteName"), QStringLiteral("YouTube") } }) }));
    card->setFixedHeight(card->sizeHint().height());
    cardWindow.move(60, 560);
    ASSERT_TRUE(showAndActivate(&cardWindow));
    ASSERT_TRUE(card->isWebFaceShown());
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(*card->webView(), QStringLiteral("document.title")).toString()
                == QLatin1String("player ready");
        },
        60000));
    EXPECT_TRUE(waitUntil([&] { return showsPlayerPage(card->webView()); }, 60000));
    const Screenshot cardShot
        = settledScreenshotOfWindow(&cardWindow, QStringLiteral("media"), QStringLiteral("video-link-card"));
    EXPECT_TRUE(cardShot.ok()) << cardShot.problem.toStdString();
}
