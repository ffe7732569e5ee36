#pragma once
// Real clicks through the X server (xdotool) that wait until the control
// takes them: a click sent while a window is still unmapped, being placed
// by the window manager or laid out lands somewhere else and is lost.

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace platform::uitest {

// What keeps `widget` from taking a click at `local` (its coordinates) now;
// empty when nothing does: it is shown and enabled, the point is inside it,
// its window is exposed, no modal window
// blocks it (the modal one itself need not be active: the window manager
// hands it the click as it activates it, as for the user's), and the X
// server has the window where Qt draws it.
QString whyNotClickable(QWidget* widget, const QPoint& local);

// Waits until `widget` takes a click at the point `local()` gives (its
// coordinates, read again at each look) and stays at the same spot on the
// screen, under the same widget, over several looks in a row, then moves the pointer there and
// clicks button 1, with `modifier` ("ctrl") held when given. False, with a
// test failure telling what the last look saw, when it never does within
// `timeoutMs` or xdotool fails.
bool clickWhenReady(
    QWidget* widget, const std::function<QPoint()>& local, const QString& modifier = {}, int timeoutMs = 10000);

// The same at the widget's centre.
bool clickCentreWhenReady(QWidget* widget, const QString& modifier = {}, int timeoutMs = 10000);

// The same at a screen point, for whatever widget of this program is there
// once the spot settled (none at first: a window of another program,
// clicked at once).
bool clickAtWhenReady(const QPoint& global, const QString& modifier = {}, int timeoutMs = 10000);

// A press other than one left click: which button (3 opens a menu), how
// many clicks (2 for a double click, 80 ms apart) and a key held meanwhile.
struct Press {
    int button = 1;
    int count = 1;
    QString modifier = {};
};

// `press` at a screen point, once whatever widget of this program is there
// takes it, as clickAtWhenReady.
bool pressAtWhenReady(const QPoint& global, const Press& press, int timeoutMs = 10000);

} // namespace platform::uitest
