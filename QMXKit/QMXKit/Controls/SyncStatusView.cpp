// The glanceable sync status: a red dot when the user must act, then the short status word.
#include "QMXKit/Controls/SyncStatusView.h"

#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

SyncStatusView::SyncStatusView(const QMNetServicesStatusValue& status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_redDot(new QLabel(this))
    , m_word(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignVCenter);
    m_redDot->setPixmap(QPixmap::fromImage(QMSyncStatusRedDotImage()));
    m_redDot->setFixedSize(m_redDot->pixmap().deviceIndependentSize().toSize());
    row->addWidget(m_redDot, 0, Qt::AlignVCenter);
    // The word is already localised; it is shown as given.
    m_word->setTextFormat(Qt::PlainText);
    row->addWidget(m_word, 1, Qt::AlignVCenter);
    refresh();
}

void SyncStatusView::setStatus(const QMNetServicesStatusValue& status)
{
    m_status = status;
    refresh();
}

void SyncStatusView::refresh()
{
    m_redDot->setVisible(m_status.showRedDot());
    m_word->setText(m_status.simpleDescription());
    // Secondary text of the desktop's palette, light or dark.
    m_word->setForegroundRole(QPalette::PlaceholderText);
}
