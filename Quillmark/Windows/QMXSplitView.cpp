// The split view: its divider colour, the stored first divider position applied once on screen and
// saved, and the animated position.
#include "Quillmark/Windows/QMXSplitView.h"

#include "Quillmark/Windows/QMXHorizontalDragView.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSplitterHandle>

#include <cmath>

namespace {

// Paints the divider in its split view's colour; dragging stays QSplitter's.
class DividerHandle : public QSplitterHandle {
public:
    DividerHandle(Qt::Orientation orientation, QMXSplitView* parent)
        : QSplitterHandle(orientation, parent)
        , m_split(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_split->dividerColor());
    }

private:
    // The same object as the handle's parent widget, kept in its own type so that paintEvent() can
    // ask for dividerColor().
    QMXSplitView* m_split;
};

} // namespace

QMXSplitView::QMXSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

QColor QMXSplitView::dividerColor() const
{
    // Resolved at each call, so with no valid colour set the next paint picks up a changed
    // palette.
    return m_dividerColor.isValid() ? m_dividerColor : palette().color(QPalette::Mid);
}

void QMXSplitView::setDividerColor(const QColor& colour)
{
    m_dividerColor = colour;
    // QSplitter keeps one handle per pane, the hidden one at index 0 included, so count() covers
    // them all.
    for (int index = 0; index < count(); ++index)
        handle(index)->update();
}

// Always a whole number of pixels, because it is read from the pane's laid-out geometry.
// applyDefaultPosition() relies on this when it compares positions.
double QMXSplitView::splitPosition() const
{
    if (count() == 0)
        return 0;
    const QWidget* first = widget(0);
    const QList<int> lengths = sizes();
    if (!first || first->isHidden() || lengths.value(0) == 0)
        return 0;
    const QRect frame = first->geometry();
    // For a first pane at x 0 with width 240 this gives 240, whereas QRect::right() would give
    // 239.
    return orientation() == Qt::Horizontal ? frame.x() + frame.width() : frame.y() + frame.height();
}

void QMXSplitView::setSplitPosition(double position)
{
    if (count() < 2)
        return;
    // Handle 1 lies between the first and second panes, which is why two are needed. The fraction
    // is dropped: 240.9 moves to 240.
    moveSplitter(int(position), 1);
}

void QMXSplitView::animateSplitPosition(double position, int milliseconds)
{
    // Two running animations would both write splitPosition. Stopping the old one also lets the
    // new one start from where the divider has got to.
    if (m_animation)
        m_animation->stop();
    auto* animation = new QPropertyAnimation(this, "splitPosition", this);
    animation->setDuration(milliseconds);
    animation->setStartValue(splitPosition());
    animation->setEndValue(position);
    m_animation = animation;
    // The animation deletes itself when it ends or is stopped, and the QPointer in m_animation
    // then becomes null by itself.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A visible view can still have no length along the split, and a position applied then would have
// no room to take effect.
bool QMXSplitView::isOnScreen() const
{
    return isVisible() && (orientation() == Qt::Horizontal ? width() : height()) > 0;
}

void QMXSplitView::applyDefaultPosition()
{
    if (!isOnScreen()) {
        // event() sees this flag and calls back here on a later Show or Resize.
        m_restoreWhenShown = true;
        return;
    }
    m_restoreWhenShown = false;
    if (m_prefSelector.isEmpty()) {
        restoreNonSavedDefaultPositions();
        return;
    }
    const QVariant stored = QMXPrefs::sharedPrefs().objectForPropertySelector(m_prefSelector);
    bool number = false;
    const double value = stored.toDouble(&number);
    if (!stored.isValid() || !number) {
        restoreNonSavedDefaultPositions();
        return;
    }
    // A stored 240.7 becomes 240, the same whole pixel setSplitPosition() would use, so a divider
    // already there is not moved again.
    const double whole = std::trunc(value);
    if (splitPosition() != whole)
        setSplitPosition(whole);
}

void QMXSplitView::saveAsDefaultPosition()
{
    if (m_prefSelector.isEmpty())
        return;
    QMXPrefs::sharedPrefs().setObjectForPropertySelector(splitPosition(), m_prefSelector);
}

bool QMXSplitView::event(QEvent* event)
{
    // QSplitter handles the event first, so that a resize has laid out the panes before the stored
    // position is applied over it.
    const bool handled = QSplitter::event(event);
    // Applied once the panes have their first sizes on screen.
    if (m_restoreWhenShown && (event->type() == QEvent::Show || event->type() == QEvent::Resize) && isOnScreen())
        applyDefaultPosition();
    return handled;
}

// QSplitter calls this when it needs a handle for a pane, and the orientation at that moment
// decides the handle's class.
QSplitterHandle* QMXSplitView::createHandle()
{
    if (orientation() == Qt::Horizontal)
        return new QMXHorizontalDragView(this);
    return new DividerHandle(orientation(), this);
}

QMXRootWindowSplitView::QMXRootWindowSplitView(QWidget* parent)
    : QMXSplitView(Qt::Horizontal, parent)
{
    setPrefSelectorForDefaults(QStringLiteral("rootWindowSplitViewPosition"));
    setDividerThickness(1);
}
