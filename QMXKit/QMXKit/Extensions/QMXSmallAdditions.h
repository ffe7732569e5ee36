#pragma once
// Small additions the kit, the main application and the extensions share:
// file access tests, trash-or-delete, fonts, key and modifier tests of key
// events, view-order helpers and a menu popped up on its checked item.
//
// The desktop's counterparts of the modifiers: command is Control, option
// is Alt.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"

#include <QFont>
#include <QPointF>
#include <QUrl>

class QKeyEvent;
class QMenu;
class QWidget;

namespace platform {
class Bundle;
}

// Whether the file at the URL may be read / written by this process; false
// when that cannot be found out (no local file, no such item).
QMXKIT_EXPORT bool QMXIsReadable(const QUrl& url);
QMXKIT_EXPORT bool QMXIsWritable(const QUrl& url);

// With `moveToTrash`, moves the item into the user's trash (the desktop's
// trash folder); else deletes it, a folder with its contents. The failure of
// the operation used is returned.
QMXKIT_EXPORT QMStatus QMXRemoveItemAtURL(const QUrl& url, bool moveToTrash);

// The system font of that size and weight in its rounded design; the plain
// system font, as no rounded design is installed on the desktop.
QMXKIT_EXPORT QFont QMXRoundedFont(double pointSize, QFont::Weight weight);
// The regular system font of that size in a serif design when the desktop
// has one, else the plain system font.
QMXKIT_EXPORT QFont QMXNewYorkFont(double pointSize);
QMXKIT_EXPORT QFont QMXSemiBoldSystemFont(double pointSize);

// The kit's own bundle (images, string tables).
QMXKIT_EXPORT platform::Bundle* QMXKitBundle();

// A key press of Return or Enter, whatever modifiers are held.
QMXKIT_EXPORT bool QMXIsEnter(const QKeyEvent& event);
QMXKIT_EXPORT bool QMXHasCommand(const QKeyEvent& event);
QMXKIT_EXPORT bool QMXHasShift(const QKeyEvent& event);
QMXKIT_EXPORT bool QMXHasOption(const QKeyEvent& event);

// The desktop has the command strip in place of the Touch Bar.
QMXKIT_EXPORT bool QMXCanUseTouchBar();

// Where a menu opens over a view so that its first checked item (the second
// item when none is checked) lies on the view: x −16 and, counted upwards,
// index × (menu height ÷ item count). None for a menu without items.
QMXKIT_EXPORT std::optional<QPointF> QMXPopUpOffset(int itemCount, int checkedIndex, double menuHeight);
// Pops the menu up over `view` at that offset; nothing for an empty menu.
QMXKIT_EXPORT void QMXPopUpMenuInView(QMenu* menu, QWidget* view);

// True when the closest common ancestor of the two views is `view` itself.
QMXKIT_EXPORT bool QMXIsAncestor(const QWidget* view, const QWidget* other);
// True when the view's window draws its content under the title bar
// (a frameless window).
QMXKIT_EXPORT bool QMXHasFullSizeContentView(const QWidget* view);
// Drawn last (front) or first (back) among its siblings; nothing without a
// parent.
QMXKIT_EXPORT void QMXMoveToFront(QWidget* view);
QMXKIT_EXPORT void QMXMoveToBack(QWidget* view);
