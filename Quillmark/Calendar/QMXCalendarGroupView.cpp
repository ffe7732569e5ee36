// A month's title row in the calendar table: name and year in bold, aligned with its grid.
#include "Quillmark/Calendar/QMXCalendarGroupView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include <QResizeEvent>

#include <algorithm>

QMXCalendarGroupView::QMXCalendarGroupView(qreal matrixWidth, QWidget* parent)
    : QWidget(parent)
    , m_matrixWidth(matrixWidth)
    , m_monthTextField(new QLabel(this))
{
    setObjectName(reuseIdentifier);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_monthTextField->setObjectName(QStringLiteral("monthTextField"));
    QFont font = m_monthTextField->font();
    font.setPixelSize(QMXScaled(17));
    font.setWeight(QFont::Bold);
    m_monthTextField->setFont(font);
    m_monthTextField->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

void QMXCalendarGroupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid sits centred, at most m_matrixWidth wide, 16 points in.
    const qreal gridWidth = std::max<qreal>(0, std::min(m_matrixWidth, qreal(width()) - 32));
    const int left = int((width() - gridWidth) / 2);
    m_monthTextField->setGeometry(left + 2, 0, std::max(0, width() - left - 4), height() - 6);
}
