// Finding the work-pane host that encloses a pane.
#include "Quillmark/WorkPanes/QMXWorkPaneHost.h"

#include "platform/ui/ViewController.h"

#include <QWidget>

QMXWorkPaneHost* QMXWorkPaneHost::enclosing(platform::ViewController* controller)
{
    for (QObject* object = controller; object; object = object->parent()) {
        // The host is not a QObject, so the cast crosses over to it. The controller itself is
        // tried first.
        if (auto* host = dynamic_cast<QMXWorkPaneHost*>(object))
            return host;
    }
    // A view not loaded yet gives null, as does a null controller, and the second walk is skipped.
    QWidget* view = controller ? controller->viewIfLoaded() : nullptr;
    for (QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (auto* host = dynamic_cast<QMXWorkPaneHost*>(platform::ViewController::forView(widget)))
            return host;
    }
    return nullptr;
}
