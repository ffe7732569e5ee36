#pragma once
// The web pages the Help menu opens, one per command, and the one place
// their addresses live.
//
// Main thread only.

#include <QList>
#include <QString>
#include <QUrl>

namespace QMXWebLinks {

struct Link {
    QString action; // "showHelpURL:"
    QString title; // the menu item's English title
    QString address; // the built-in address
    // Help's "Keyboard Shortcuts" opens the window of the menu bar's own
    // keys; the web page of them stays a command without an item.
    bool inHelpMenu = true;
};

// The fourteen link commands in Help-menu order.
const QList<Link>& all();
// The address of a link command; empty for a command that is not a link.
QUrl urlForAction(const QString& action);

} // namespace QMXWebLinks
