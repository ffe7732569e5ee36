#pragma once
// The areas of a window that the keyboard moves between, in order (in a
// journal window: sidebar, toolbar, list, entry). Tab and Shift+Tab go to
// the next or previous area, and through the controls of an area that is
// walked inside (a toolbar, the entry with its bars); F6 and Shift+F6 go
// from area to area only.
// Arrows stay the business of the area itself (lists move their rows).
// Both directions wrap around; hidden or empty areas are skipped.
//
// The window calls `focusNext` from its focusNextPrevChild, so a focused
// widget that does not take Tab itself hands it here. Main thread only.

#include "platform_ui_export.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class PLATFORM_UI_EXPORT PaneFocusCycle : public QObject {
    Q_OBJECT
public:
    struct Pane {
        QPointer<QWidget> area;
        // The widget that takes the focus when the area is entered; null: the
        // area's first focusable widget.
        std::function<QWidget*()> entry;
        // Tab walks the area's own focusable widgets, in order, before
        // leaving it (F6 still enters at `entry`).
        bool walkInside = false;
    };

    // F6 and Shift+F6 are window shortcuts of `window`.
    explicit PaneFocusCycle(QWidget* window);

    void setPanes(const QList<Pane>& panes);
    const QList<Pane>& panes() const { return m_panes; }

    // Moves the focus; false when no area could take it.
    bool focusNext(bool forward);
    bool focusNextPane(bool forward);
    // The area holding the focus, or -1.
    int paneOfFocus() const;

private:
    bool focusNextPaneFrom(int current, bool forward, bool byArea);
    bool enter(int pane, bool forward, bool byArea);
    QList<QWidget*> focusableIn(int pane) const;
    bool usable(int pane) const;

    QPointer<QWidget> m_window;
    QList<Pane> m_panes;
};

} // namespace platform
