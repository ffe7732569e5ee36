// Painting a QR code picture as large as fits, proportions kept and modules unsmoothed.
#include "QMXKit/Account/QRCodeView.h"

#include <QPainter>

QRCodeView::QRCodeView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCodeView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QRCodeView::setImage(const QImage& image)
{
    m_image = image;
    updateGeometry();
    update();
}

QSize QRCodeView::sizeHint() const
{
    // The picture's pixels as device-independent points.
    return m_image.isNull() ? QSize(200, 200) : m_image.size();
}

QRect QRCodeView::imageRect() const
{
    if (m_image.isNull())
        return {};
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void QRCodeView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(imageRect(), m_image);
}
