#pragma once
// The responder chain of a window: the first responder (the focus widget),
// then its ancestor widgets up to the window, a view controller right after
// its view, then the window's controller, then the application delegate.
// Commands travel along it from wherever they start.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Responder.h"

#include <QList>

class QWidget;

namespace platform::ResponderChain {

// The responder behind an object of the chain: the object itself when it
// derives from Responder; for Qt's own line and text editors, a responder
// for the standard editing commands ("copy:", "cut:", "paste:",
// "selectAll:", "undo:", "redo:", "delete:"); otherwise null (the object
// only passes commands on).
PLATFORM_UI_EXPORT Responder* responderFor(QObject* object);

// The object after `object` in its chain; null at the end.
PLATFORM_UI_EXPORT QObject* nextResponder(QObject* object);
// `start` and everything after it, in order.
PLATFORM_UI_EXPORT QList<QObject*> chainFrom(QObject* start);
// Whether `object` is `start` or comes after it.
PLATFORM_UI_EXPORT bool chainContains(QObject* start, const QObject* object);

// The first object from `start` on whose responder responds to the action,
// enabled or not; null when none does.
PLATFORM_UI_EXPORT QObject* targetForAction(QObject* start, const QString& action);
// Performs the action on that target; false when there is none.
PLATFORM_UI_EXPORT bool tryToPerform(QObject* start, const QString& action, const ActionSender& sender);

// The window's first responder: its focus widget when that lies inside it,
// otherwise the window itself.
PLATFORM_UI_EXPORT QObject* firstResponder(QWidget* window);
// Follows the application's focus (the command router calls it), so that
// while the menu bar has the keyboard the first responder is still the
// widget it took the focus from.
PLATFORM_UI_EXPORT void noteFocusChange(QWidget* old, QWidget* now);

// The object that controls a top-level window (its window controller, the
// popover it shows, ...): the chain goes there after the window.
PLATFORM_UI_EXPORT void setWindowController(QWidget* window, QObject* controller);
PLATFORM_UI_EXPORT QObject* windowController(const QWidget* window);

// The last responder of every chain. Not owned.
PLATFORM_UI_EXPORT void setApplicationDelegate(QObject* delegate);
PLATFORM_UI_EXPORT QObject* applicationDelegate();

} // namespace platform::ResponderChain
