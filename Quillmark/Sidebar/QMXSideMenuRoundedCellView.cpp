// The rounded base cell built: negative side insets, no clipping to its own frame, and the
// column of the journals' swatches that every row's name starts after.
#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include <QHBoxLayout>

QMXSideMenuRoundedCellView::QMXSideMenuRoundedCellView(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(sideInset, 0, sideInset, 0);
    m_row->setSpacing(iconColumnWidth - 12);
}

int QMXSideMenuRoundedCellView::markSide()
{
    return QMXScaled(12);
}

int QMXSideMenuRoundedCellView::iconColumn()
{
    return markSide() + (iconColumnWidth - 12);
}
