// The rounded base cell built: negative side insets and no clipping to its own frame.
#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

#include <QHBoxLayout>

QMXSideMenuRoundedCellView::QMXSideMenuRoundedCellView(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(sideInset, 0, sideInset, 0);
    m_row->setSpacing(iconColumnWidth - 12);
}
