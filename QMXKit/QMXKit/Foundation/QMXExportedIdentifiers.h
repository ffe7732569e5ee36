#pragma once
// Names the processes of the system share: the identifiers of the main
// application and the menu-bar helper, the helper's name on the session
// bus, and the distributed notification that the main application posts
// after storing a new quick-entry shortcut (no object, no user
// information).

#include <QString>

inline const QString kMainApplicationId = QStringLiteral("com.fernwright.quillmark-mac");
inline const QString kHelperApplicationId = QStringLiteral("com.fernwright.quillmark-mac-agent");

// Held by the running helper: one copy per session. Its object answers
// Toggle() (show or hide the quick entry) on kHelperBusInterface.
inline const QString kHelperBusName = QStringLiteral("com.fernwright.QuillmarkAgent");
inline const QString kHelperBusPath = QStringLiteral("/com/fernwright/QuillmarkAgent");
inline const QString kHelperBusInterface = QStringLiteral("com.fernwright.QuillmarkAgent");

inline const QString QuillmarkMenuBarEntryShortcutDidChangeNotification
    = QStringLiteral("com.quillmarkapp.QuillmarkMenuBarEntryShortcutDidChangeNotification");
