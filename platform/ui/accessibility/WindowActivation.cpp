// The window activations readers last heard, and the repeats of them that are left untold.
#include "platform/ui/accessibility/WindowActivation.h"

#include <QAccessible>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <utility>

namespace platform::windowactivation {

namespace {

// Per window, whether readers last heard it as active (the pointer tells a
// window gone from another made at its address).
using Heard = QHash<const QObject*, std::pair<QPointer<const QObject>, bool>>;

Heard& lastHeard()
{
    static Heard heard;
    return heard;
}

void forgetWindowsGone(Heard& heard)
{
    for (auto each = heard.begin(); each != heard.end();) {
        if (each->first.isNull())
            each = heard.erase(each);
        else
            ++each;
    }
}

} // namespace

bool isHeardAlready(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::StateChanged)
        return false;
    QAccessible::State activation;
    activation.active = true;
    if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates() != activation)
        return false;
    QAccessibleInterface* window = event->accessibleInterface();
    if (!window || !window->object())
        return false;
    const QObject* object = window->object();
    const bool active = window->state().active;
    Heard& heard = lastHeard();
    const auto found = heard.constFind(object);
    if (found != heard.constEnd() && found->first == object) {
        if (found->second == active)
            return true;
        heard[object].second = active;
        return false;
    }
    // The first a window tells comes as its native window takes or gives
    // up the keyboard, before the window's activation changes (the change
    // itself is told next): readers found the window as it still is.
    forgetWindowsGone(heard);
    heard.insert(object, { QPointer<const QObject>(object), active });
    return true;
}

} // namespace platform::windowactivation
