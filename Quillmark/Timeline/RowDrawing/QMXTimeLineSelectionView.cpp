// The rounded row background: its selection, hover, drag, menu and emphasis states, default colours
// and bottom hairline.
#include "Quillmark/Timeline/RowDrawing/QMXTimeLineSelectionView.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "core/foundation/Appearance/QMColor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

QMXTimeLineSelectionView::QMXTimeLineSelectionView(QWidget* parent)
    : QWidget(parent)
{
    resize(80, 30);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { appActiveStateChanged(); });
}

QColor QMXTimeLineSelectionView::defaultSelectionColor()
{
    return RGBHex(0x44C0FF);
}

QColor QMXTimeLineSelectionView::defaultBorderColor()
{
    return RGBHex(0x44C0FF);
}

void QMXTimeLineSelectionView::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void QMXTimeLineSelectionView::setDragging(bool dragging)
{
    if (dragging != m_dragging) {
        m_dragging = dragging;
        update();
    }
}

void QMXTimeLineSelectionView::setIsHovered(bool hovered)
{
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void QMXTimeLineSelectionView::setContextMenuOpen(bool open)
{
    m_contextMenuOpen = open;
    update();
}

void QMXTimeLineSelectionView::setEmphasized(bool emphasized)
{
    if (emphasized != m_emphasized) {
        m_emphasized = emphasized;
        update();
    }
}

void QMXTimeLineSelectionView::setSelectionColor(const QColor& color)
{
    if (color == m_selectionColor)
        return;
    update();
    m_selectionColor = color;
    if (!color.isValid()) {
        m_borderColor = QColor();
        return;
    }
    const qreal f = 0.1;
    m_borderColor = QColor::fromRgbF(
        float(color.redF() * (1 - f)), float(color.greenF() * (1 - f)), float(color.blueF() * (1 - f)), color.alphaF());
}

void QMXTimeLineSelectionView::appActiveStateChanged()
{
    update();
}

QMXTimeLineSelectionView::Drawing QMXTimeLineSelectionView::drawing() const
{
    Drawing result;
    result.hasShape = m_selected || m_dragging || m_contextMenuOpen || m_hovered;
    if (m_selected || m_dragging)
        result.fill = m_selectionColor.isValid() ? m_selectionColor : defaultSelectionColor();
    const bool appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (result.hasShape && m_selected && !m_dragging && !appActive)
        result.fill = QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor"));
    if (m_hovered && !result.fill)
        result.fill = QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor"));
    if (result.hasShape) {
        if (m_emphasized)
            result.strokeWidth = 1;
        if (m_contextMenuOpen)
            result.strokeWidth = 2;
    }
    result.hairline = !m_dragging;
    return result;
}

void QMXTimeLineSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Drawing what = drawing();
    // Half-pixel lines on a 1x screen; the shape leaves the two bottom
    // points to the hairline under it.
    const qreal inset = devicePixelRatioF() > 1 ? 0 : 0.5;
    const QRectF shape(inset + 1, 1 - inset, width() - 2, height() - 3);
    QPainterPath path;
    if (what.hasShape)
        path.addRoundedRect(shape, 5, 5);
    if (what.hasShape && what.fill)
        painter.fillPath(path, *what.fill);
    if (what.hasShape && what.strokeWidth > 0) {
        const QColor border = m_borderColor.isValid() ? m_borderColor : defaultBorderColor();
        if (m_emphasized)
            painter.strokePath(path, QPen(border, 1));
        if (m_contextMenuOpen)
            painter.strokePath(path, QPen(border, 2));
    }
    if (what.hairline)
        painter.fillRect(
            QRectF(0, height() - 1, width(), 1), QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor")));
}
