// Calling a block whenever a window's content layout rectangle changes, until it closes or is
// released.
#include "QMXKit/KeyCommands/QMXContentLayoutRectObserver.h"

#include "platform/ui/Window.h"

QMXContentLayoutRectObserver::QMXContentLayoutRectObserver(platform::Window* window, Handler handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
    if (!window)
        return;
    // The close ends the observation; the registration itself outlives it.
    connect(window, &platform::Window::windowWillClose, this, [this] {
        QObject::disconnect(m_observer);
        m_observer = {};
    });
    m_observer = connect(window, &platform::Window::contentLayoutRectChanged, this, [this] {
        if (m_handler)
            m_handler();
    });
}

QMXContentLayoutRectObserver::~QMXContentLayoutRectObserver() = default;

platform::Window* QMXContentLayoutRectObserver::window() const
{
    return m_window.data();
}
