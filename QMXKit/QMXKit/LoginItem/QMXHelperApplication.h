#pragma once
// The panel helper as the main program starts and stops it: the program
// file beside the main program, its login item (an XDG autostart entry)
// and the call that asks it to quit over the session bus (its name and
// identifiers are the exported ones).

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include <QString>

inline const QString QMXHelperProgramName = QStringLiteral("QuillmarkAgent");
inline const QString QMXHelperAutostartFileName = QStringLiteral("quillmark-agent.desktop");

// Asked of kHelperBusName's object on kHelperBusInterface; no arguments,
// no answer: the helper quits the normal way.
inline const QString QMXHelperQuitMethod = QStringLiteral("Quit");
