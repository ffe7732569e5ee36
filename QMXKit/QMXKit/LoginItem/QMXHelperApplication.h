#pragma once
// The menu-bar helper as the other programs reach it: its identifier, the
// program file beside the main program, its login item (an XDG autostart
// entry) and the session-bus name it owns while it runs, with the call
// that asks it to quit.

#include <QString>

inline const QString kHelperApplicationId = QStringLiteral("com.fernwright.quillmark-mac-agent");
inline const QString QMXHelperProgramName = QStringLiteral("QuillmarkAgent");
inline const QString QMXHelperAutostartFileName = QStringLiteral("quillmark-agent.desktop");

// Owned by the running helper on the session bus; one copy runs per session.
inline const QString QMXHelperBusName = QStringLiteral("com.fernwright.QuillmarkAgent");
inline const QString QMXHelperObjectPath = QStringLiteral("/com/fernwright/QuillmarkAgent");
inline const QString QMXHelperInterface = QStringLiteral("com.fernwright.QuillmarkAgent");
// No arguments, no answer: the helper quits the normal way.
inline const QString QMXHelperQuitMethod = QStringLiteral("Quit");
