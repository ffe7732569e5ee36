#pragma once
// The notification between the sidebar and the work-pane hosts of all
// journal windows.

#include <QString>

// Posted by a sidebar when the user chooses All Entries or a journal row (no
// object, no user information); every work-pane host then sends
// workPaneReselected to its shown pane.
inline const QString QMXShouldReselectActiveWorkPaneNotification
    = QStringLiteral("ShouldReselectActiveWorkPaneNotification");
