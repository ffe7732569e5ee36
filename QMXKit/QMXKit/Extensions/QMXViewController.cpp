// The entry-list filter a view controller holds, or finds through its view's window.
#include "QMXKit/Extensions/QMXViewController.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QWidget>

QMXFilter QMXFilterOfWindowController(const platform::WindowController* controller)
{
    // A cross-cast: the two classes are unrelated, so the object's actual class decides. A null
    // controller casts to null.
    const auto* owner = dynamic_cast<const QMXFilterOwner*>(controller);
    return owner ? owner->filter() : nullptr;
}

QMXFilter QMXFilterOfViewController(platform::ViewController* controller)
{
    QWidget* view = controller ? controller->viewIfLoaded() : nullptr;
    QWidget* window = view ? view->window() : nullptr;
    return window ? QMXFilterOfWindowController(platform::WindowController::forWindow(window)) : nullptr;
}

QMXViewController::QMXViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXFilter QMXViewController::filter()
{
    // The window is asked on every call and nothing is cached, so a changed window filter shows at
    // once.
    return m_filter ? m_filter : QMXFilterOfViewController(this);
}

void QMXViewController::setFilter(const QMXFilter& filter)
{
    // A null filter clears this one, so filter() falls back to the window again; the children
    // receive the null as well.
    m_filter = filter;
    for (QObject* child : children()) {
        if (dynamic_cast<platform::ViewController*>(child)) {
            if (auto* receiver = dynamic_cast<QMXFilterReceiver*>(child))
                receiver->setFilter(filter);
        }
    }
}
