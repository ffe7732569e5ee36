#pragma once
// Opens an entry in the main application's single-entry window through the
// link scheme: "quillmark://edit?entryId=…&xValue=…&yValue=…&wValue=…",
// the window placed over the middle of the asking view's window and as
// wide as the view. Any view of any process can ask.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QUrl>

class QMEntry;
class QWidget;

// The link for `entry`, placed from `view` (its frame and its window's;
// zero when it has none). The identifier goes in as a query value, so any
// character of it stays inside that value.
QMXKIT_TESTING_EXPORT QUrl QMXEditEntryLink(QMEntry& entry, const QWidget* view);

// Opens QMXEditEntryLink with the desktop; nothing without an entry.
QMXKIT_TESTING_EXPORT void QMXOpenEntryInNewWindow(QMEntry* entry, const QWidget* view);
