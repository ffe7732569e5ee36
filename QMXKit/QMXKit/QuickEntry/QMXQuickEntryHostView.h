#pragma once
// The view the extensions host the quick entry in: a bar with a close
// button on the leading side and a button that opens the entry in the
// application on the trailing side (flat, the desktop's icons, accessible
// names), over an empty content area that takes the quick entry's view.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QString>

class QPushButton;
class QWidget;

struct QMXQuickEntryHostView {
    QWidget* root = nullptr;
    QWidget* toolbar = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* popoutButton = nullptr;
    // Lays its child out edge to edge.
    QWidget* contentView = nullptr;
};

// A new view, named `objectName`, owned by the caller.
QMXKIT_EXPORT QMXQuickEntryHostView QMXMakeQuickEntryHostView(const QString& objectName);
