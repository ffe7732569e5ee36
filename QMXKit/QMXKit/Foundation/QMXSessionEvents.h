#pragma once
// The analytics events that mark the start of a session in each kind of
// desktop process and the creation of an entry on the desktop. Each is sent
// only when the user allows usage metrics (never forced).

#include "qmxkit_export.h"

class QMEntry;

namespace QMXSessionEvents {

inline constexpr const char* appSessionStarted = "mac_session_start";
inline constexpr const char* menuBarSessionStarted = "mac_menubar_session_start";
inline constexpr const char* shareExtensionSessionStarted = "mac_share_extension_session_start";
inline constexpr const char* safariExtensionSessionStarted = "mac_safari_extension_session_start";
inline constexpr const char* macEntryCreated = "mac_entry_created";

QMXKIT_EXPORT void trackAppSessionStarted();
QMXKIT_EXPORT void trackMenuBarSessionStarted();
QMXKIT_EXPORT void trackShareExtensionSessionStarted();
QMXKIT_EXPORT void trackSafariExtensionSessionStarted();
// The arguments are accepted and not sent: the event carries no property.
QMXKIT_EXPORT void trackEntryCreated(QMEntry* entry, const char* deviceInfo, const char* eventOrigin);

} // namespace QMXSessionEvents
