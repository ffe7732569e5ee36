// Capturing a whole screen for the QR scanner: the X11 root window, else the desktop's screenshot
// portal.
#include "QMXKit/Account/QRScreenCapture.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// Captures one screen picture at a time and hands it to a one-shot completion from the event loop.
// The capture call stores the completion, then either grabs the root window or has askPortal send
// a D-Bus request whose answer comes to portalResponse. Both roads end in finish, which frees the
// object for the next request. Until then m_capturing stays set, and m_requestPath names the
// subscription to drop.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

QRScreenCapture::QRScreenCapture(QObject* parent)
    : QObject(parent)
    , m_method(methodForThisSession())
{
}

QRScreenCapture::Method QRScreenCapture::methodForThisSession()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? Method::x11RootWindow : Method::screenshotPortal;
}

bool QRScreenCapture::capture(QScreen* screen, Completion completion)
{
    // A second call must not replace the completion the first is still waiting for.
    if (m_capturing)
        return false;
    m_capturing = true;
    m_completion = std::move(completion);
    if (m_method == Method::x11RootWindow) {
        // Window 0 is the root window: the whole screen as it shows now.
        const QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        // The completion always comes later, as from the portal.
        QPointer<QRScreenCapture> self = this;
        // A null screen takes this road too and reports a null picture.
        QTimer::singleShot(0, this, [self, image] {
            if (self)
                self->finish(image);
        });
        return true;
    }
    // A portal that cannot be asked is reported through the completion as a null picture, so the
    // caller still gets true.
    if (!askPortal())
        QTimer::singleShot(0, this, [this] { finish({}); });
    return true;
}

bool QRScreenCapture::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The request's object path is known before the call, so its answer
    // cannot arrive before we listen for it.
    const QString token = QStringLiteral("quillmark_qr_%1").arg(QRandomGenerator::system()->generate());
    // Request paths spell the bus name without its colon and with underscores for dots: ":1.42"
    // becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
        SLOT(portalResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << options;
    // Waits up to five seconds, but only for the request's path; the picture comes later with the
    // Response signal.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) {
        QMXLogInfo("The screenshot portal is not available: %@", reply.error().message());
        bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(portalResponse(uint, QVariantMap)));
        return false;
    }
    if (reply.value().path() != m_requestPath) {
        // Older portals choose the path themselves.
        bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(portalResponse(uint, QVariantMap)));
        // portalResponse disconnects by this path, so it has to follow the portal's choice.
        m_requestPath = reply.value().path();
        bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(portalResponse(uint, QVariantMap)));
    }
    return true;
}

void QRScreenCapture::portalResponse(uint response, const QVariantMap& results)
{
    // Each request has its own path, so without this every capture would leave a subscription
    // behind.
    QDBusConnection::sessionBus().disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"),
        this, SLOT(portalResponse(uint, QVariantMap)));
    QImage image;
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // Response 0 means success. A cancelled request or a missing uri leaves the picture null.
    if (response == 0 && uri.isLocalFile()) {
        image.load(uri.toLocalFile());
        // The portal leaves the picture in the user's folders; it was ours only to read.
        QFile::remove(uri.toLocalFile());
    }
    finish(image);
}

void QRScreenCapture::finish(const QImage& image)
{
    // The state is cleared before the completion runs, so the completion may itself start the next
    // capture without being refused or overwritten.
    m_capturing = false;
    Completion completion = std::move(m_completion);
    m_completion = {};
    if (completion)
        completion(image);
}
