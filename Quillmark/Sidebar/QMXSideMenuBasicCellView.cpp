// The fixed rows' cell built: its main text and the trailing detail count, in the colours of the
// row's selection state.
#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>

QMXSideMenuBasicCellView::QMXSideMenuBasicCellView(QWidget* parent)
    : QMXSideMenuRoundedCellView(parent)
    , m_basic(new QLabel(this))
    , m_detail(new QLabel(this))
{
    m_basic->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    contentRow()->addSpacing(iconColumn());
    contentRow()->addWidget(m_basic, 1);
    contentRow()->addWidget(m_detail, 0);
    platform::followPalette(this, [this] { refreshColours(); });
}

void QMXSideMenuBasicCellView::setEmphasized(bool emphasized)
{
    if (emphasized == m_emphasized)
        return;
    m_emphasized = emphasized;
    refreshColours();
}

void QMXSideMenuBasicCellView::refreshColours()
{
    const QPalette& palette = QApplication::palette();
    QColor basic = palette.color(QPalette::Active, QPalette::WindowText);
    // The dimmer count, also on the fill of a selected row whose list lost the focus.
    QColor detail = platform::readableOn(palette.color(QPalette::Active, QPalette::PlaceholderText),
        { palette.color(QPalette::Active, QPalette::Window), palette.color(QPalette::Inactive, QPalette::Midlight) });
    if (m_emphasized)
        basic = detail = palette.color(QPalette::Active, QPalette::HighlightedText);
    // A disabled row keeps the palette's disabled colour.
    for (const auto& [label, colour] : { std::pair { m_basic, basic }, std::pair { m_detail, detail } }) {
        QPalette own = label->palette();
        own.setColor(QPalette::Active, QPalette::WindowText, colour);
        own.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        label->setPalette(own);
    }
}
