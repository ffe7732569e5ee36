// A window controller that holds itself alive until its window is about to close.
#include "QMXKit/Extensions/QMXSelfPreservingWindowController.h"

#include "platform/ui/Window.h"

void QMXSelfPreservingWindowController::windowDidLoad()
{
    platform::WindowController::windowDidLoad();
    platform::Window* window = windowIfLoaded();
    if (!window)
        return;
    const std::weak_ptr<QMXSelfPreservingWindowController> weakSelf = weak_from_this();
    m_observer = connect(window, &platform::Window::windowWillClose, this, [weakSelf] {
        if (const std::shared_ptr<QMXSelfPreservingWindowController> self = weakSelf.lock())
            self->m_keepAlive.reset();
    });
    m_keepAlive = weakSelf.lock();
}
