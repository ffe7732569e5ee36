// The key import window's QR scanner frame, switching between the screen and camera scanners by
// mode.
#include "QMXKit/Account/QRScanningView.h"

#include "QMXKit/Account/QRCameraScanningView.h"
#include "QMXKit/Account/QRScreenScanningView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

// Stacks both scanners inside one frame and lets visibility alone decide which works, as they
// start and stop with being shown and hidden. Mode changes and setVisible both end in
// updateVisibleScanner, and texts from either scanner pass through one forwarder to qrHandler.
// Acceptance only recolours the frame; scanning goes on.
QRScanningView::QRScanningView(QWidget* parent)
    : QWidget(parent)
    , m_screen(new QRScreenScanningView(this))
    , m_camera(new QRCameraScanningView(this))
{
    setObjectName(QStringLiteral("qrScanningView"));
    QPointer<QRScanningView> weak = this;
    // Reads qrHandler when a text arrives, so the owner can set or replace it after construction.
    const auto forward = [weak](const QString& message) {
        if (weak && weak->qrHandler)
            weak->qrHandler(message);
    };
    m_screen->handler = forward;
    m_camera->handler = forward;
    m_screen->lower();
    m_camera->lower();
    const int em = fontMetrics().height();
    setMinimumSize(em * 14, em * 10);
    updateVisibleScanner();
}

void QRScanningView::setScanningMode(ScanningMode mode)
{
    m_mode = mode;
    updateVisibleScanner();
}

void QRScanningView::setScanningAccepted(bool accepted)
{
    m_accepted = accepted;
    update();
}

void QRScanningView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    updateVisibleScanner();
}

void QRScanningView::updateVisibleScanner()
{
    // isHidden looks at this view's own state, not its ancestors', so in a window not yet shown
    // the scanner is already set to show and starts when the window appears.
    const bool shown = !isHidden();
    m_screen->setVisible(shown && m_mode == ScanningMode::screen);
    m_camera->setVisible(shown && m_mode == ScanningMode::camera);
}

void QRScanningView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect inner = rect().adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    m_screen->setGeometry(inner);
    m_camera->setGeometry(inner);
}

void QRScanningView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor(), borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path: with the path 2 inside the edge, the stroke covers 0 to 4,
    // just the band resizeEvent leaves free.
    const qreal half = borderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
}
