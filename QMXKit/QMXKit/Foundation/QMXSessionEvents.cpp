#include "QMXKit/Foundation/QMXSessionEvents.h"

#include "QMCore/Analytics/QMEventTrackingManager.h"

namespace {

void track(const char* name)
{
    QMEventTrackingManager::trackEvent(QString::fromLatin1(name), {}, false);
}

} // namespace

namespace QMXSessionEvents {

void trackAppSessionStarted() { track(appSessionStarted); }
void trackMenuBarSessionStarted() { track(menuBarSessionStarted); }
void trackShareExtensionSessionStarted() { track(shareExtensionSessionStarted); }
void trackSafariExtensionSessionStarted() { track(safariExtensionSessionStarted); }

void trackEntryCreated(QMEntry*, const char*, const char*)
{
    track(macEntryCreated);
}

} // namespace QMXSessionEvents
