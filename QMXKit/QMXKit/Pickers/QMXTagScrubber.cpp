// The tag picker's command strip row: rounded labels in a scrolling row, chosen ones highlighted.
#include "QMXKit/Pickers/QMXTagScrubber.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

// Shows a set of titles as fixed-size pills in a horizontally scrolling row. setItems throws the
// old views away and builds new ones, with the scrubber as event filter on each. A mouse release
// on a view then comes to eventFilter, which turns the view into its position among the row's
// children and calls itemChosen; the highlight changes only through setTagSelected.
QMXTagScrubberItemView::QMXTagScrubberItemView(QWidget* parent)
    : QLabel(parent)
{
    setFixedSize(kWidth, kHeight);
    setAlignment(Qt::AlignCenter);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
}

QMXTagScrubberItemView* QMXTagScrubberItemView::viewWithLabel(const QString& label, QWidget* parent)
{
    auto* view = new QMXTagScrubberItemView(parent);
    view->setText(label);
    return view;
}

void QMXTagScrubberItemView::setTagSelected(bool selected)
{
    m_tagSelected = selected;
    update();
}

QColor QMXTagScrubberItemView::backgroundColor() const
{
    return m_tagSelected ? RGBHex(0x44C0FF) : RGBHex(0x454545);
}

void QMXTagScrubberItemView::paintEvent(QPaintEvent* event)
{
    {
        // Has to end before QLabel paints the text, because only one painter may be active on a
        // widget at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(Qt::black), 1));
        painter.setBrush(backgroundColor());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QLabel::paintEvent(event);
}

QMXTagScrubber::QMXTagScrubber(QWidget* parent)
    : QScrollArea(parent)
    , m_row(new QWidget)
{
    setFixedSize(QMXScaled(300), QMXScaled(60));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    m_row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(m_row);
    // Vertically 15 + 30 + 15 fills the strip's unscaled height of 60. Three items need 4 + 3 * 86
    // + 2 * 6 + 4 = 278 of its unscaled 300 in width; four need 370 and scroll.
    layout->setContentsMargins(4, 15, 4, 15);
    layout->setSpacing(6);
    setWidget(m_row);
    setWidgetResizable(false);
}

void QMXTagScrubber::setItems(const QList<Item>& items)
{
    for (QMXTagScrubberItemView* view : itemViews())
        delete view;
    auto* layout = static_cast<QHBoxLayout*>(m_row->layout());
    for (const Item& item : items) {
        QMXTagScrubberItemView* view = QMXTagScrubberItemView::viewWithLabel(item.title, m_row);
        view->setTagSelected(item.selected);
        view->installEventFilter(this);
        layout->addWidget(view);
    }
    m_row->adjustSize();
}

QList<QMXTagScrubberItemView*> QMXTagScrubber::itemViews() const
{
    // Children come in the order they were made, which is the item order; raising a view would
    // shift the indexes.
    return m_row->findChildren<QMXTagScrubberItemView*>(QString(), Qt::FindDirectChildrenOnly);
}

bool QMXTagScrubber::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The scroll area watches its row widget as well, so a release between items arrives here
        // too and finds -1.
        const int index = int(itemViews().indexOf(static_cast<QMXTagScrubberItemView*>(watched)));
        if (index >= 0 && itemChosen)
            itemChosen(index);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
