#pragma once
// Whether the desktop has a web browser to open an address in: the
// command that $BROWSER names, a handler registered for https links
// (xdg-mime), or one of the usual browser commands. QDesktopServices
// answers true as soon as xdg-open starts, also when xdg-open then finds
// no browser, so a Help item would open nothing without a word.

#include <QString>

#include <functional>

// `askHandler` answers the desktop file registered for https links, or an
// empty string; the default asks xdg-mime (for tests: a fixed answer).
bool QMXWebBrowserAvailable(const std::function<QString()>& askHandler = {});
