// The checklist progress badge: its picture, the "completed / total" count, and staying hidden
// until a total above zero.
#include "Quillmark/Timeline/QMXChecklistProgressView.h"

#include "Quillmark/Windows/QMXActionIcons.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

// Builds a white picture and count on a coloured, rounded ground and stays hidden until
// updateCountWithCompleted() has something to show. The count's font is set first because
// drawImage() takes the picture's size from it.
QMXChecklistProgressView::QMXChecklistProgressView(QWidget* parent)
    : PlainColorView(parent)
    , m_imageView(new QLabel(this))
    , m_totalCompleteLabel(new QLabel(this))
{
    setHidden(true);
    setCornerRadius(2);
    setColor(qmi_metal());
    QFont font = QMXScaledSystemFont(9);
    m_totalCompleteLabel->setFont(font);
    QPalette white = m_totalCompleteLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_totalCompleteLabel->setPalette(white);
    // Room for the shortest count is reserved from the start; longer ones such as "12 / 30" widen
    // the label.
    m_totalCompleteLabel->setMinimumWidth(
        m_totalCompleteLabel->fontMetrics().horizontalAdvance(QStringLiteral("0 / 0")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);
    layout->addWidget(m_imageView, 0, Qt::AlignVCenter);
    // The stretch of 1 gives spare width to the count, while the picture keeps its fixed square.
    layout->addWidget(m_totalCompleteLabel, 1, Qt::AlignVCenter);
    m_totalCompleteLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    drawImage();
    setAccessibleName(tr("Checklist Progress"));
}

void QMXChecklistProgressView::drawImage()
{
    // As tall as the count and square.
    const int side = m_totalCompleteLabel->fontMetrics().height();
    m_imageView->setFixedSize(side, side);
    m_imageView->setPixmap(QMXFallbackActionIcon(QStringLiteral("timeline-checklist"), Qt::white).pixmap(side, side));
}

void QMXChecklistProgressView::changeEvent(QEvent* event)
{
    PlainColorView::changeEvent(event);
    // The picture is a fixed pixmap and does not follow a font by itself, so it is drawn again at
    // the size measured now.
    if (event->type() == QEvent::FontChange)
        drawImage();
}

void QMXChecklistProgressView::updateCountWithCompleted(int completed, int total)
{
    if (total == 0)
        return;
    // With 2 and 5 this reads "2 / 5". The text is set before the badge is shown, and the
    // accessible description repeats it.
    m_totalCompleteLabel->setText(QStringLiteral("%1 / %2").arg(completed).arg(total));
    setAccessibleDescription(m_totalCompleteLabel->text());
    setHidden(false);
}
