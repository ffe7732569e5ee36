#pragma once
// One placed widget on the desktop: a small frameless window of the
// widget's size, kept below other windows where the window manager allows
// it, drawing its runner's current entry with rounded corners. A click
// follows the link of the part under the pointer (else the widget's own;
// a widget without any opens the application); dragging moves the window;
// its menu (right click, the Menu key) edits, removes or adds widgets.
// Tab moves between the linked parts and Return or Space opens the focused
// one, once per press (a held key repeats nothing). The view is made again
// when the entry changes and when the appearance switches between light
// and dark. A store that cannot be opened is said over the view, so an
// empty journal is never all it shows.
//
// Main thread only.

#include "widgets-extension/QMPlacedWidgets.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QMWidgetTimelineRunner;
class QMenu;

class QMDesktopWidgetWindow : public QWidget {
    Q_OBJECT
public:
    QMDesktopWidgetWindow(QMPlacedWidget placement, QMWidgetTimelineRunner* runner, const QString& displayName,
        QWidget* parent = nullptr);

    const QMPlacedWidget& placement() const { return m_placement; }
    QMWidgetTimelineRunner* runner() const { return m_runner; }
    // The current entry's view; null before the runner has one.
    QWidget* view() const { return m_view; }
    // What a click at `position` (window coordinates) opens; none: the
    // application without a link.
    std::optional<QString> linkAt(const QPoint& position) const;
    // Opens what a click at `position` would.
    void activate(const QPoint& position);
    // Makes the view again from the runner's current entry.
    void rebuildView();
    // What is wrong with the store, said over the view (empty: nothing).
    void setStoreProblem(const QString& problem);
    QString storeProblem() const;

    // The window's menu, made anew.
    QMenu* makeMenu();

signals:
    void linkActivated(const QString& link);
    void applicationRequested();
    void editRequested();
    void removeRequested();
    void addRequested();
    // The user left the window at another place.
    void placeChanged(const QPoint& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open(const std::optional<QString>& link);

    QMPlacedWidget m_placement;
    QMWidgetTimelineRunner* m_runner;
    QPointer<QWidget> m_view;
    QLabel* m_storeProblem = nullptr;
    std::optional<QPoint> m_pressAt;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QTimer m_placeSettled;
    struct KeyRelease {
        int key;
        quint64 at; // the event's timestamp
    };
    std::optional<KeyRelease> m_lastRelease;
};
