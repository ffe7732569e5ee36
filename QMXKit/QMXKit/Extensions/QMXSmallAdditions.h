#pragma once
// Small additions the kit, the main application and the extensions share:
// file access tests, trash-or-delete, fonts, key and modifier tests of key
// events, view-order helpers and a menu popped up on its checked item.
//
// The desktop's counterparts of the modifiers: command is Control, option
// is Alt.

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
bool QMXIsReadable(const QUrl& url);
bool QMXIsWritable(const QUrl& url);

// With `moveToTrash`, moves the item into the user's trash (the desktop's
// trash folder); else deletes it, a folder with its contents. The failure of
// the operation used is returned.
QMStatus QMXRemoveItemAtURL(const QUrl& url, bool moveToTrash);

// The system font of that size and weight in its rounded design; the plain
// system font, as no rounded design is installed on the desktop.
QFont QMXRoundedFont(double pointSize, QFont::Weight weight);
// The regular system font of that size in a serif design when the desktop
// has one, else the plain system font.
QFont QMXNewYorkFont(double pointSize);
QFont QMXSemiBoldSystemFont(double pointSize);

// The kit's own bundle (images, string tables).
platform::Bundle* QMXKitBundle();

// A key press of Return or Enter, whatever modifiers are held.
bool QMXIsEnter(const QKeyEvent& event);
bool QMXHasCommand(const QKeyEvent& event);
bool QMXHasShift(const QKeyEvent& event);
bool QMXHasOption(const QKeyEvent& event);

// The desktop has the command strip in place of the Touch Bar.
bool QMXCanUseTouchBar();

// Where a menu opens over a view so that its first checked item (the second
// item when none is checked) lies on the view: x −16 and, counted upwards,
// index × (menu height ÷ item count). None for a menu without items.
std::optional<QPointF> QMXPopUpOffset(int itemCount, int checkedIndex, double menuHeight);
// Pops the menu up over `view` at that offset; nothing for an empty menu.
void QMXPopUpMenuInView(QMenu* menu, QWidget* view);

// True when the closest common ancestor of the two views is `view` itself.
bool QMXIsAncestor(const QWidget* view, const QWidget* other);
// True when the view's window draws its content under the title bar
// (a frameless window).
bool QMXHasFullSizeContentView(const QWidget* view);
// Drawn last (front) or first (back) among its siblings; nothing without a
// parent.
void QMXMoveToFront(QWidget* view);
void QMXMoveToBack(QWidget* view);
