// Whether any application window can be seen, recomputed from watched window events and reported on
// change.
#include "QMXKit/Account/QMXApplicationVisibility.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Keeps a stored answer to whether a window can be seen, so that readers need not walk the window
// list. The constructor computes the first value and then filters the events of the whole
// application. A relevant event schedules one deferred update, which recomputes the value and
// calls the handler if it differs.
QMXApplicationVisibility::QMXApplicationVisibility(QObject* parent)
    : QObject(parent)
{
    m_visible = computeAnyWindowVisible();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QMXApplicationVisibility::~QMXApplicationVisibility()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool QMXApplicationVisibility::computeAnyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        // A widget has no window handle until its native window is created, so a null handle
        // counts as not visible.
        const QWindow* native = window->windowHandle();
        if (native && native->isExposed())
            return true;
    }
    return false;
}

bool QMXApplicationVisibility::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // The application-wide filter also receives events of child widgets and plain objects.
        // Only windows pass, and the type test has to come before the cast.
        if (watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
            scheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void QMXApplicationVisibility::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // The window's state is settled only after the event that announced it.
    QTimer::singleShot(0, this, [this] { update(); });
}

void QMXApplicationVisibility::update()
{
    // Lowered before the handler runs, so an event the handler causes can schedule another update.
    m_updateScheduled = false;
    const bool visible = computeAnyWindowVisible();
    // The exchange stores the new value and yields the old one: true to true stays silent, true to
    // false calls the handler, which then already reads false.
    if (m_visible.exchange(visible) != visible && m_changeHandler)
        m_changeHandler();
}
