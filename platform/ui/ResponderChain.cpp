// A window's responder chain from the focus widget through views, controllers and the delegate, and
// trying commands along it.
#include "platform/ui/ResponderChain.h"

#include "platform/ui/StandardEditResponder.h"
#include "platform/ui/ViewController.h"

#include <QMenuBar>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform::ResponderChain {

namespace {

const char* const windowControllerProperty = "qm_windowController";
const char* const focusBeforeMenuBarProperty = "qm_focusBeforeMenuBar";
// Far beyond any real widget depth; stops a chain that a program bent into
// a loop.
constexpr int longestChain = 4096;

QPointer<QObject>& applicationDelegateSlot()
{
    static QPointer<QObject> delegate;
    return delegate;
}

QObject* afterWindow(QWidget* window)
{
    if (QObject* controller = windowController(window))
        return controller;
    return applicationDelegate();
}

QObject* afterWidget(QWidget* widget)
{
    if (widget->isWindow())
        return afterWindow(widget);
    return widget->parentWidget();
}

} // namespace

Responder* responderFor(QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* responder = dynamic_cast<Responder*>(object))
        return responder;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return detail::StandardEditResponder::forWidget(widget);
    return nullptr;
}

QObject* nextResponder(QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* controller = qobject_cast<ViewController*>(object)) {
        QWidget* view = controller->viewIfLoaded();
        return view ? afterWidget(view) : nullptr;
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (ViewController* controller = ViewController::forView(widget))
            return controller;
        return afterWidget(widget);
    }
    if (object == applicationDelegate())
        return nullptr;
    // Window controllers and anything else that controls a window.
    return applicationDelegate();
}

QList<QObject*> chainFrom(QObject* start)
{
    QList<QObject*> chain;
    for (QObject* current = start; current && chain.size() < longestChain; current = nextResponder(current))
        chain.append(current);
    return chain;
}

bool chainContains(QObject* start, const QObject* object)
{
    if (!object)
        return false;
    return chainFrom(start).contains(const_cast<QObject*>(object));
}

QObject* targetForAction(QObject* start, const QString& action)
{
    int steps = 0;
    for (QObject* current = start; current && steps < longestChain; current = nextResponder(current), ++steps) {
        if (Responder* responder = responderFor(current); responder && responder->respondsToAction(action))
            return current;
    }
    return nullptr;
}

bool tryToPerform(QObject* start, const QString& action, const ActionSender& sender)
{
    QObject* target = targetForAction(start, action);
    if (!target)
        return false;
    return responderFor(target)->performAction(action, sender);
}

QObject* firstResponder(QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* focus = window->focusWidget();
    // Alt takes the focus into the menu bar while its menus are worked with
    // the keyboard; their commands are for what had it before.
    if (auto* bar = qobject_cast<QMenuBar*>(focus)) {
        const QPointer<QWidget> before = bar->property(focusBeforeMenuBarProperty).value<QPointer<QWidget>>();
        focus = before && before->window() == window ? before.data() : nullptr;
    }
    if (focus && focus->window() == window)
        return focus;
    return window;
}

void noteFocusChange(QWidget* old, QWidget* now)
{
    if (qobject_cast<QMenuBar*>(now) && old && old->window() == now->window() && !qobject_cast<QMenuBar*>(old))
        now->setProperty(focusBeforeMenuBarProperty, QVariant::fromValue(QPointer<QWidget>(old)));
}

void setWindowController(QWidget* window, QObject* controller)
{
    window->setProperty(windowControllerProperty, QVariant::fromValue(QPointer<QObject>(controller)));
}

QObject* windowController(const QWidget* window)
{
    if (!window)
        return nullptr;
    return window->property(windowControllerProperty).value<QPointer<QObject>>().data();
}

void setApplicationDelegate(QObject* delegate)
{
    applicationDelegateSlot() = delegate;
}

QObject* applicationDelegate()
{
    return applicationDelegateSlot().data();
}

} // namespace platform::ResponderChain
