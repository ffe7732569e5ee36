#pragma once
// A window controller that keeps itself alive while its window is open:
// make it with create(), show its window and drop the pointer; it lets go of
// itself when the window is about to close and goes as soon as nobody else
// holds it.

#include "qmxkit_export.h"
#include "platform/ui/WindowController.h"

#include <QMetaObject>

#include <memory>

class QMXKIT_TESTING_EXPORT QMXSelfPreservingWindowController
    : public platform::WindowController,
      public std::enable_shared_from_this<QMXSelfPreservingWindowController> {
    Q_OBJECT
public:
    template <typename Controller, typename... Args> static std::shared_ptr<Controller> create(Args&&... args)
    {
        return std::shared_ptr<Controller>(new Controller(std::forward<Args>(args)...), [](Controller* controller) {
            // Released from inside the window's close: deleted once it returns.
            controller->deleteLater();
        });
    }

    bool isKeepingItselfAlive() const { return m_keepAlive != nullptr; }

protected:
    QMXSelfPreservingWindowController() = default;
    void windowDidLoad() override;

private:
    std::shared_ptr<QMXSelfPreservingWindowController> m_keepAlive;
    QMetaObject::Connection m_observer;
};
