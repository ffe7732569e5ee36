// The sync status row: an icon, hidden when unset, beside a one-line text.
#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

QMXSyncStatusCellView::QMXSyncStatusCellView(QWidget* parent)
    : QWidget(parent)
    , m_image(new QLabel(this))
    , m_text(new QLabel(this))
{
    m_image->hide();
    // The window's text colour: a dimmer grey read as a disabled control.
    m_text->setForegroundRole(QPalette::WindowText);
    m_text->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_image);
    row->addWidget(m_text, 1);
}

void QMXSyncStatusCellView::setIcon(const QIcon& icon)
{
    m_icon = icon;
    drawIcon();
}

void QMXSyncStatusCellView::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

void QMXSyncStatusCellView::drawIcon()
{
    m_image->setVisible(!m_icon.isNull());
    if (m_icon.isNull())
        return;
    // As tall as the text beside it.
    const int side = m_text->fontMetrics().height();
    m_image->setPixmap(m_icon.pixmap(QSize(side, side), devicePixelRatioF()));
}

void QMXSyncStatusCellView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        drawIcon();
}
