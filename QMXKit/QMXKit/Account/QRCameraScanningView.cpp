// The camera QR scanner: the default camera shown mirrored, each frame searched, the first code's
// text handed on.
#include "QMXKit/Account/QRCameraScanningView.h"

#include "QMXKit/Account/QRCodeReader.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

QRCameraScanningView::QRCameraScanningView(QWidget* parent)
    : QWidget(parent)
    , m_session(std::make_unique<QMediaCaptureSession>())
{
    setObjectName(QStringLiteral("cameraScanningView"));
    setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Camera scanner"), QStringLiteral("Accessible name of the QR code camera scanner.")));
    // The device is chosen once, here. A camera plugged in later is not picked up by this view,
    // although cameraAvailable(), which asks afresh, may by then return true.
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (!device.isNull()) {
        m_camera = new QCamera(device, this);
        m_sink = new QVideoSink(this);
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QRCameraScanningView::frameArrived);
    }
}

QRCameraScanningView::~QRCameraScanningView()
{
    // Stopped here while the session still exists: the session is a member and is destroyed before
    // the camera, which goes with the widget's children.
    if (m_camera)
        m_camera->stop();
}

bool QRCameraScanningView::cameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool QRCameraScanningView::isRunning() const
{
    return m_camera && m_camera->isActive();
}

void QRCameraScanningView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSessionState();
}

void QRCameraScanningView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSessionState();
}

void QRCameraScanningView::updateSessionState()
{
    if (!m_camera)
        return;
    // Both show and hide events end here, and the camera is touched only when its state differs
    // from the wanted one, so repeated calls do no harm.
    const bool wanted = isVisible() && window() && window()->isVisible();
    if (wanted && !m_camera->isActive())
        m_camera->start();
    else if (!wanted && m_camera->isActive())
        m_camera->stop();
    if (!wanted) {
        // Drops the old picture so that the next showing starts from the plain ground and not from
        // a stale frame.
        m_lastFrame = QImage();
        update();
    }
}

void QRCameraScanningView::frameArrived(const QVideoFrame& frame)
{
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_lastFrame = image;
    update();
    searchFrame(image);
}

void QRCameraScanningView::searchFrame(const QImage& frame)
{
    // One search at a time: frames that arrive meanwhile are painted but not searched, so a slow
    // search cannot build up a backlog.
    if (m_searching)
        return;
    m_searching = true;
    QPointer<QRCameraScanningView> weak = this;
    QRCodeReader::findFirstMessage(frame, [weak](std::optional<QString> message) {
        if (!weak)
            return;
        // Cleared before the handler runs and whether or not a code was found, or searching would
        // end for good. A code that stays in view is therefore reported again, and the handler
        // must bear repeats. A result that arrives after the view was hidden is dropped.
        weak->m_searching = false;
        if (message && weak->isVisible() && weak->handler)
            weak->handler(*message);
    });
}

void QRCameraScanningView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(211, 211, 211));
    if (m_lastFrame.isNull()) {
        if (!m_camera) {
            painter.setPen(QColor(64, 64, 64));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                QMXKitLocalizedString(QStringLiteral("No camera found."),
                    QStringLiteral("Text of the camera scanner without a camera.")));
        }
        return;
    }
    // Filled with the picture's proportions kept, cut at the edges, and
    // mirrored so that the picture moves as the user does.
    const QSize scaled = m_lastFrame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // Centres the enlarged picture, with negative offsets where it overhangs. A 640x480 frame in a
    // 300x300 view becomes 400x300 and is placed at x = (300 - 400) / 2 = -50, y = 0, losing 50
    // pixels on each side.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.save();
    // Together with the scale below, this maps x to width - x. Without the shift, the flipped
    // picture would land left of the view.
    painter.translate(width(), 0);
    painter.scale(-1, 1);
    painter.drawImage(target, m_lastFrame);
    painter.restore();
}
