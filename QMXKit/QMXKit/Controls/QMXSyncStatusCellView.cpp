// The sync status row: an icon, hidden when unset, beside a one-line text.
#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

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

void QMXSyncStatusCellView::setIconColumn(int side)
{
    m_iconColumn = std::max(0, side);
    QSizePolicy policy = m_image->sizePolicy();
    policy.setRetainSizeWhenHidden(m_iconColumn > 0);
    m_image->setSizePolicy(policy);
    if (m_iconColumn > 0) {
        m_image->setFixedWidth(m_iconColumn);
    } else {
        m_image->setMinimumWidth(0);
        m_image->setMaximumWidth(QWIDGETSIZE_MAX);
    }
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
    // As tall as the text beside it, or as its column is wide.
    const int side = m_iconColumn > 0 ? m_iconColumn : m_text->fontMetrics().height();
    m_image->setPixmap(m_icon.pixmap(QSize(side, side), devicePixelRatioF()));
}

void QMXSyncStatusCellView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        drawIcon();
}
