#pragma once
// The context menu of a photo or video inside an entry's text: when and
// where it was taken (information lines, disabled), then Cut and Copy (when
// its file is here), Favorite or Unfavorite, Insert Text Below, Rotate Left
// (photos), taking its place and date for the entry (when it has either),
// and Delete in red after two separators. The actions are the edit
// controller's. Built anew for every right click; none for other kinds of
// embedded content or an attachment the entry's context does not hold.
// After any of its commands the editor's text has the keys.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

class QMenu;
class QWidget;
class QMXEntryEditViewController;

// The menu for `url`, a child of `parent`; null when no menu applies.
QMXKIT_TESTING_EXPORT QMenu* QMXMakeMediaContextMenu(
    QMXEntryEditViewController& controller, const QMEmbeddedURL& url, QWidget* parent = nullptr);
