// A gallery category row: the name over a sideways strip of cards that passes mainly vertical
// gestures on to the list.
#include "Quillmark/Templates/QMXTemplateGalleryCellView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

EventPassingHorizontalScrollView::EventPassingHorizontalScrollView(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip's content keeps its own width rather than being fitted to the viewport; without
    // this it could not be wider than the view and scroll.
    setWidgetResizable(false);
}

void EventPassingHorizontalScrollView::wheelEvent(QWheelEvent* event)
{
    // The decision is taken when a gesture begins (or for every notch of a
    // plain wheel) and kept for its updates, end and momentum.
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin || phase == Qt::NoScrollPhase) {
        // Pixel deltas are preferred where the device supplies them. Either unit will do here,
        // because only the two axes are compared.
        const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
        // Strictly greater, so a delta of (30, 30) goes to the list and (31, 30) to the strip.
        m_currentScrollMatches = std::abs(delta.x()) > std::abs(delta.y());
    }
    if (!m_currentScrollMatches) {
        // Up to the list of categories.
        event->ignore();
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    // Angle deltas come in eighths of a degree: a usual notch of 120 is 15 degrees and moves the
    // strip by 30 pixels.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 8 * 2 : event->pixelDelta();
    // A positive delta moves back towards the first card: from 100, a delta of 30 gives 70. The
    // scroll bar limits the value to its own range.
    bar->setValue(bar->value() - delta.x());
    event->accept();
}

QMXTemplateGalleryCellView::QMXTemplateGalleryCellView(QWidget* parent)
    : QWidget(parent)
    , m_galleryLabel(new QLabel(this))
    , m_scrollView(new EventPassingHorizontalScrollView(this))
    , m_stackView(new QWidget)
    , m_stackLayout(new QHBoxLayout(m_stackView))
{
    setObjectName(identifier);
    QFont font = m_galleryLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    m_galleryLabel->setFont(font);
    m_stackLayout->setContentsMargins(0, 0, 0, 0);
    m_stackLayout->setSpacing(12);
    // Makes the stack follow its layout's size hint as cards come and go, whatever the size of the
    // scroll view.
    m_stackLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_scrollView->setWidget(m_stackView);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_stackView->setAutoFillBackground(false);
    // Lets eventFilter see the stack change size, so the strip's height is worked out again
    // without the cards having to report anything.
    m_stackView->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    layout->addWidget(m_galleryLabel);
    layout->addWidget(m_scrollView);
    // Taken once, as the row's design height.
    m_baseHeightConstraint = stripHeight();
    m_scrollView->setFixedHeight(stripHeight());
}

int QMXTemplateGalleryCellView::stripHeight()
{
    return QMXScaled(baseStripHeight);
}

int QMXTemplateGalleryCellView::scrollViewHeight() const
{
    return m_scrollView->height();
}

// Gives the card the strip's height and adds it at the right-hand end. The layout makes it a child
// of the stack, which then owns it.
void QMXTemplateGalleryCellView::addArrangedSubview(QWidget* card)
{
    card->setFixedHeight(stripHeight());
    m_stackLayout->addWidget(card);
    m_stackView->adjustSize();
    updateScrollViewHeight();
}

void QMXTemplateGalleryCellView::prepareForReuse()
{
    m_galleryLabel->setText(QString());
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The card is hidden at once because it stays a child of the stack until deleteLater takes
    // effect, and deletion is deferred in case the card is still handling an event.
    while (QLayoutItem* item = m_stackLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_stackView->adjustSize();
    updateScrollViewHeight();
}

void QMXTemplateGalleryCellView::updateScrollViewHeight()
{
    QScrollBar* bar = m_scrollView->horizontalScrollBar();
    // Overlay scroll bars float over the content and take no room.
    const bool overlay = m_scrollView->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0;
    const bool overflows = m_stackView->sizeHint().width() > m_scrollView->width();
    int height = int(m_baseHeightConstraint);
    // With a base of 112 and a bar 14 high, the strip becomes 126 while the cards overflow and
    // returns to 112 once they fit.
    if (!overlay && overflows)
        height += bar->sizeHint().height();
    // Setting the height can resize the row and lead back here through resizeEvent; skipping an
    // unchanged height ends that loop.
    if (m_scrollView->height() != height)
        m_scrollView->setFixedHeight(height);
}

bool QMXTemplateGalleryCellView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stackView && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateScrollViewHeight();
    // The event is only observed; the stack still receives it.
    return QWidget::eventFilter(watched, event);
}

void QMXTemplateGalleryCellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new row width can change whether the cards fit, even though the cards themselves are the
    // same.
    updateScrollViewHeight();
}
