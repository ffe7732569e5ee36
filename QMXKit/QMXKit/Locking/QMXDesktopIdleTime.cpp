// IdleTime() of QMXSystemIdleTimer.h. Built outside the unity batches: the
// X11 headers define macros (Bool, None, Status) that other files' names
// would meet.
#include "QMXKit/Locking/QMXSystemIdleTimer.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <mutex>

int64_t IdleTime()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return SessionBusIdleTime(QDBusConnection::sessionBus());
    // One connection of our own for the life of the process: cheap to ask,
    // and independent of the toolkit's.
    static Display* display = nullptr;
    static std::once_flag opened;
    std::call_once(opened, [] { display = XOpenDisplay(nullptr); });
    if (!display)
        return -1;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return -1;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return -1;
    int64_t seconds = -1;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        seconds = static_cast<int64_t>(info->idle / 1000);
    XFree(info);
    return seconds;
}
