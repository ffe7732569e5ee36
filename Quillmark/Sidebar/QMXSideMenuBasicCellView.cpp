// The fixed rows' cell built: its main text and the trailing detail count.
#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"

#include <QHBoxLayout>
#include <QLabel>

QMXSideMenuBasicCellView::QMXSideMenuBasicCellView(QWidget* parent)
    : QMXSideMenuRoundedCellView(parent)
    , m_basic(new QLabel(this))
    , m_detail(new QLabel(this))
{
    m_basic->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    contentRow()->addSpacing(iconColumnWidth);
    contentRow()->addWidget(m_basic, 1);
    contentRow()->addWidget(m_detail, 0);
}
