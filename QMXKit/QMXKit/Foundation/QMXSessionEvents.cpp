// The session-start events of each desktop process and the desktop entry creation event, sent only
// with usage metrics allowed.
#include "QMXKit/Foundation/QMXSessionEvents.h"

#include "core/services/Analytics/QMEventTrackingManager.h"

namespace {

void track(const char* name)
{
    // No property map at all: the events carry none.
    QMEventTrackingManager::trackEvent(QMPathlogEvent { QString::fromLatin1(name), std::nullopt }, false);
}

} // namespace

namespace QMXSessionEvents {

void trackAppSessionStarted()
{
    track(appSessionStarted);
}
void trackMenuBarSessionStarted()
{
    track(menuBarSessionStarted);
}
void trackShareExtensionSessionStarted()
{
    track(shareExtensionSessionStarted);
}
void trackSafariExtensionSessionStarted()
{
    track(safariExtensionSessionStarted);
}

void trackEntryCreated(QMEntry*, const char*, const char*)
{
    track(macEntryCreated);
}

} // namespace QMXSessionEvents
