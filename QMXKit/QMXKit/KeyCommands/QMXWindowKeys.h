#pragma once
// Keys of a window that has no menu bar of its own, as a Linux program's
// windows have them: Escape and the desktop's Close keys (Ctrl+W) close it,
// and the Quit keys quit the program from it.
//
// Main thread only.

#include "qmxkit_export.h"

#include <QKeySequence>
#include <QList>

#include <functional>

class QAction;
class QWidget;

// A window-wide action for `keys` that runs `react`; the window owns it.
QMXKIT_EXPORT QAction* QMXAddWindowShortcut(
    QWidget* window, const QList<QKeySequence>& keys, std::function<void()> react);
// Escape and the Close keys run `close`; the Quit keys quit.
QMXKIT_EXPORT void QMXAddClosingAndQuitKeys(QWidget* window, std::function<void()> close);
