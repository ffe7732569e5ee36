// A scroll area that knows whether the user scrolls actively or by momentum, from wheel phases and
// the scroll bar.
#include "Quillmark/Calendar/MomentumAwareScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

MomentumAwareScrollView::MomentumAwareScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Holding the bar is a live scroll from its press to its release.
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_momentumScrolling = true; });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        m_momentumScrolling = false;
        m_activelyScrolling = false;
    });
}

void MomentumAwareScrollView::noteWheelPhase(const QWheelEvent& event)
{
    switch (event.phase()) {
    case Qt::ScrollBegin:
        m_activelyScrolling = true;
        break;
    case Qt::ScrollMomentum:
        // The fingers left; the glide goes on.
        m_activelyScrolling = false;
        m_momentumScrolling = true;
        break;
    case Qt::ScrollEnd:
        m_activelyScrolling = false;
        m_momentumScrolling = false;
        break;
    case Qt::NoScrollPhase:
    case Qt::ScrollUpdate:
        break;
    }
}

void MomentumAwareScrollView::wheelEvent(QWheelEvent* event)
{
    noteWheelPhase(*event);
    QAbstractScrollArea::wheelEvent(event);
}
