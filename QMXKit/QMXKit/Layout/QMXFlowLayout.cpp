// The flow layout: lines of items, each as wide as its size hint.
#include "QMXKit/Layout/QMXFlowLayout.h"

#include <QWidget>

#include <algorithm>

QMXFlowLayout::QMXFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

QMXFlowLayout::~QMXFlowLayout()
{
    // The layout owns its items; takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void QMXFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* QMXFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int QMXFlowLayout::heightForWidth(int width) const
{
    // A height of 0 does no harm: arrange never reads the bottom edge.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize QMXFlowLayout::minimumSize() const
{
    // As narrow as the widest item: every line holds at least one.
    QSize size;
    // The size hint counts as well as the minimum, since arrange places items at their hint and
    // never shrinks them.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize QMXFlowLayout::sizeHint() const
{
    // All on one line when there is room.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes between items only: widths 50 and 30 with a spacing of 10 give 50, then 90.
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void QMXFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int QMXFlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide starting at 0, an
        // item at x = 60 fits with width 40 and wraps with 41. The first item of a line never
        // wraps, so one wider than the area does not leave an empty line above it.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_verticalSpacing;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_horizontalSpacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    // y began below the top margin, so the difference already includes it and only the bottom
    // margin is added.
    return y + lineHeight - rect.y() + margins.bottom();
}
