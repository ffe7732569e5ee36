// A quick-entry attachment strip cell: the attachment's preview, or the audio picture on dark grey.
#include "QMXKit/QuickEntry/QMXSharedAttachementCollectionViewItem.h"

#include "QMXKit/Controls/QMXImageViews.h"

#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The cell layers one image view over its own background painting. Audio set-up draws a picture
// with transparent surroundings, hands it to that view and raises a flag that makes paintEvent
// fill the grey behind it. Nothing here lowers the flag, so an audio cell keeps its grey.
QMXSharedAttachementCollectionViewItem::QMXSharedAttachementCollectionViewItem(QWidget* parent)
    : QWidget(parent)
    , m_imageView(new ScaleAspectFillImageView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imageView);
}

QImage QMXSharedAttachementCollectionViewItem::audioImage(int side, qreal devicePixelRatio)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("audio-x-generic-symbolic"));
    // Allocated in device pixels but painted in logical units: side 32 at ratio 2 gives 64 by 64
    // pixels, with coordinates still running to 32.
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(side * 0.25, side * 0.25, side * 0.5, side * 0.5);
    if (!themed.isNull()) {
        QImage glyph = themed.pixmap(box.size().toSize(), devicePixelRatio).toImage();
        // White on the dark grey, whatever colour the theme draws in.
        QPainter tint(&glyph);
        // SourceIn keeps the glyph's alpha and replaces only its colour, so the shape survives the
        // fill.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), Qt::white);
        tint.end();
        painter.drawImage(box, glyph);
        return image;
    }
    // Our own: a sound wave of five bars.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double heights[] = { 0.35, 0.7, 1.0, 0.6, 0.3 };
    // Five bars and four equal gaps make nine parts: a box 18 wide gives bars of 2, starting at 0,
    // 4, 8, 12 and 16.
    const double bar = box.width() / 9;
    for (int i = 0; i < 5; ++i) {
        const double h = box.height() * heights[i];
        painter.drawRoundedRect(QRectF(box.left() + bar * (2 * i), box.center().y() - h / 2, bar, h), bar / 2, bar / 2);
    }
    return image;
}

void QMXSharedAttachementCollectionViewItem::configureCellForAudio()
{
    m_audio = true;
    // Sized once from the shorter edge, at least 16, so a cell without a size yet still gets a
    // picture; later resizing doesn't redraw it.
    m_imageView->setImage(audioImage(std::max(16, std::min(width(), height())), devicePixelRatioF()));
    update();
}

void QMXSharedAttachementCollectionViewItem::paintEvent(QPaintEvent*)
{
    if (!m_audio)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), qmi_darkGrey());
}
