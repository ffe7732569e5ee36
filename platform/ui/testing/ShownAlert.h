#pragma once
// The alert a window test waits for, found among the shown widgets by its
// object name.

#include <QString>

namespace platform {
class Alert;
}

namespace platform::uitest {

// The visible alert named `objectName`, or null while none is shown.
platform::Alert* shownAlert(const QString& objectName);

} // namespace platform::uitest
