// The window's keyboard areas: Tab through areas and their controls, F6 from area to area, wrapping
// and skipping hidden ones.
#include "platform/ui/PaneFocusCycle.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>

namespace platform {

namespace {

// Counts a widget only if focus set on it stays there. One with a focus proxy would pass the focus
// on, and focusNext could then not find the focused widget in its list.
bool takesTab(const QWidget* widget)
{
    return widget->isVisibleTo(widget->window()) && widget->isEnabled() && widget->isVisible()
        && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

} // namespace

PaneFocusCycle::PaneFocusCycle(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // The window owns the actions and must hold them for their shortcuts to work. The connection
    // ends with this object, so a late trigger never reaches a deleted cycle.
    const auto addKey = [&](const QKeySequence& key, bool forward) {
        auto* action = new QAction(window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { focusNextPane(forward); });
        window->addAction(action);
    };
    addKey(QKeySequence(Qt::Key_F6), true);
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F6), false);
}

// Takes effect at once: the current area is worked out from the focus on each move, so no index is
// kept that a new list could make stale.
void PaneFocusCycle::setPanes(const QList<Pane>& panes)
{
    m_panes = panes;
}

int PaneFocusCycle::paneOfFocus() const
{
    QWidget* focused = QApplication::focusWidget();
    // With nested areas the first one in the list wins. An area already deleted reads as null and
    // is passed over.
    for (int pane = 0; pane < m_panes.size() && focused; ++pane) {
        QWidget* area = m_panes[pane].area;
        if (area && (area == focused || area->isAncestorOf(focused)))
            return pane;
    }
    return -1;
}

bool PaneFocusCycle::usable(int pane) const
{
    QWidget* area = m_panes[pane].area;
    return area && area->isVisible() && area->isEnabled();
}

QList<QWidget*> PaneFocusCycle::focusableIn(int pane) const
{
    QList<QWidget*> widgets;
    QWidget* area = m_panes[pane].area;
    if (!area)
        return widgets;
    if (takesTab(area))
        widgets.append(area);
    // In the window's focus order, which follows the layout's.
    for (QWidget* next = area->nextInFocusChain(); next && next != area; next = next->nextInFocusChain()) {
        if (area->isAncestorOf(next) && takesTab(next) && !widgets.contains(next))
            widgets.append(next);
    }
    return widgets;
}

// Gives the focus to one widget of the area, or returns false so that the caller tries the next
// area.
bool PaneFocusCycle::enter(int pane, bool forward, bool byArea)
{
    const Pane& target = m_panes[pane];
    QWidget* widget = target.entry ? target.entry() : nullptr;
    // Tab walks an area's widgets in order; F6 goes to the area's own place.
    const bool walking = target.walkInside && !byArea;
    if (walking || !widget || !widget->isVisible() || !widget->isEnabled()) {
        const QList<QWidget*> widgets = focusableIn(pane);
        // Shift+Tab enters a walked area at its far end: with three controls it lands on the
        // third, and the next press on the second.
        widget = widgets.isEmpty() ? nullptr : (forward || !target.walkInside ? widgets.first() : widgets.last());
    }
    if (!widget)
        return false;
    widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool PaneFocusCycle::focusNext(bool forward)
{
    const int current = paneOfFocus();
    if (current >= 0 && m_panes[current].walkInside) {
        const QList<QWidget*> widgets = focusableIn(current);
        const int at = int(widgets.indexOf(QApplication::focusWidget()));
        const int next = at + (forward ? 1 : -1);
        // Past either end, or with the focus on a widget that is not in the list (at is -1), Tab
        // leaves the area.
        if (at >= 0 && next >= 0 && next < widgets.size()) {
            widgets[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return focusNextPaneFrom(current, forward, false);
}

bool PaneFocusCycle::focusNextPane(bool forward)
{
    return focusNextPaneFrom(paneOfFocus(), forward, true);
}

bool PaneFocusCycle::focusNextPaneFrom(int current, bool forward, bool byArea)
{
    const int count = int(m_panes.size());
    // With no areas the loop never runs, so there is no division by zero. The last step comes back
    // to the current area, which is skipped.
    for (int step = 1; step <= count; ++step) {
        // With no current area the start lies just outside the list: of 4 areas, forward tries 0
        // first and backward 3.
        const int start = current < 0 ? (forward ? -1 : count) : current;
        // The remainder can be negative, hence the added count: from area 0 of 4 going back, -1 %
        // 4 is -1, plus 4 gives 3.
        const int pane = ((start + (forward ? step : -step)) % count + count) % count;
        if (pane != current && usable(pane) && enter(pane, forward, byArea))
            return true;
    }
    return false;
}

} // namespace platform
