// The rounded text field: its radius-4 rectangle, and the light grey stroke when it has a frame.
#include "Quillmark/Timeline/RowDrawing/QMXRoundedTextFieldCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

QPainterPath roundedShape(const QRect& bounds)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(bounds), 4, 4);
    return rounded;
}

} // namespace

void QMXRoundedTextFieldCell::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A mask clips every drawing of the field, its own and the style's; a
    // line edit paints with a painter of its own that no clip set here reaches.
    setMask(QRegion(roundedShape(rect()).toFillPolygon().toPolygon()));
}

void QMXRoundedTextFieldCell::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!hasFrame())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(roundedShape(rect()), QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f), 2));
}
