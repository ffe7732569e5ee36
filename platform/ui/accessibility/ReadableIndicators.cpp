// A proxy style that draws a check box's edge where a dark palette leaves it at the box's own colour.
#include "platform/ui/accessibility/ReadableIndicators.h"

#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace platform {

ReadableIndicatorStyle::ReadableIndicatorStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QColor ReadableIndicatorStyle::edgeColour(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor box = palette.color(QPalette::Base);
    if (window.lightnessF() >= palette.color(QPalette::WindowText).lightnessF())
        return {};
    // A grey a little lighter than the window, moved until it reads.
    return readableOn(window.lighter(150), { window, box }, 3.0);
}

void ReadableIndicatorStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox || !option || !painter)
        return;
    const QColor edge = edgeColour(option->palette);
    if (!edge.isValid())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(edge, 1));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void installReadableIndicators()
{
    QApplication::setStyle(new ReadableIndicatorStyle());
}

} // namespace platform
