#pragma once
// Calls a block whenever a window's content layout rectangle (the area
// under its toolbar, platform::Window::contentLayoutRect) changes, until
// the window closes or the observer is released.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {
class Window;
}

class QMXKIT_TESTING_EXPORT QMXContentLayoutRectObserver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    QMXContentLayoutRectObserver(platform::Window* window, Handler handler);
    ~QMXContentLayoutRectObserver() override;

    platform::Window* window() const;
    // Whether changes still reach the handler (the window has not closed).
    bool isObserving() const { return bool(m_observer); }

private:
    QPointer<platform::Window> m_window;
    Handler m_handler;
    QMetaObject::Connection m_observer;
};
