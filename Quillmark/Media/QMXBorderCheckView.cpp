// The mark over a picker photo already in the journal: a dark frame with a checked corner.
#include "Quillmark/Media/QMXBorderCheckView.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QMXBorderCheckView::QMXBorderCheckView(QWidget* parent)
    : QWidget(parent)
    , m_imageView(new QLabel(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage check = checkImage();
    if (!check.isNull()) {
        QPixmap pixmap
            = QPixmap::fromImage(check.scaled(16 * 2, 12 * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(2);
        m_imageView->setPixmap(pixmap);
    }
    m_imageView->setGeometry(12, 12, 16, 12);
}

QImage QMXBorderCheckView::checkImage()
{
    static const QImage image = [] {
        const QString path
            = QMCoreBundle::bundle().pathForResource(QStringLiteral("mediapicker-check"), QStringLiteral("png"));
        return path.isEmpty() ? QImage() : QImage(path);
    }();
    return image;
}

void QMXBorderCheckView::setShouldDrawBorder(bool draw)
{
    m_shouldDrawBorder = draw;
    update();
}

void QMXBorderCheckView::resizeEvent(QResizeEvent*)
{
    m_imageView->setGeometry(12, 12, 16, 12);
}

void QMXBorderCheckView::paintEvent(QPaintEvent*)
{
    if (!m_shouldDrawBorder)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = qmi_darkGrey();
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.5);
    triangle.lineTo(0.5, 51.5);
    triangle.lineTo(52.5, 0.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, grey);
    QPainterPath frame;
    frame.addRect(QRectF(rect()).adjusted(4, 4, -4, -4));
    frame.addPath(triangle);
    painter.setPen(QPen(grey, 8));
    painter.drawPath(frame);
}
