#pragma once
// The notification between the sidebar and the journal contents: posted
// when the user chooses All Entries or a journal (no object); the journal
// contents chooses its active pane again.

#include <QString>

inline const QString QMXShouldReselectActiveWorkPaneNotification
    = QStringLiteral("ShouldReselectActiveWorkPaneNotification");
