#pragma once
// The links a widget's views carry: the whole widget has one (its widget
// link), and parts of it may carry their own (a photo, a day, a prompt).
// A click opens the link of the innermost linked part under the pointer,
// else the widget link; a widget without any opens the application with no
// link. Linked parts take the keyboard focus, so Tab reaches every link.
//
// Main thread only.

#include "qmwidgets_export.h"
#include <QString>

#include <optional>

class QPoint;
class QWidget;

// Marks `widget` as carrying `link` (a quillmark link as text), named
// `accessibleName` for screen readers when given.
QMWIDGETS_EXPORT void QMSetWidgetLink(QWidget* widget, const QString& link, const QString& accessibleName = {});
QMWIDGETS_EXPORT std::optional<QString> QMWidgetLinkOf(const QWidget* widget);

// The link of the innermost linked widget at `position` (in `root`'s
// coordinates) inside `root`, `root`'s own included; none when nothing
// there carries one.
QMWIDGETS_EXPORT std::optional<QString> QMWidgetLinkAt(QWidget* root, const QPoint& position);
// The link of `widget` or of its nearest linked ancestor up to `root`.
QMWIDGETS_EXPORT std::optional<QString> QMWidgetLinkFrom(QWidget* widget, QWidget* root);
