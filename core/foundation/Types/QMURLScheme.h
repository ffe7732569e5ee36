#pragma once
// The application's own link scheme, without "://"; every sender of in-app
// links (widgets, intents, extensions, the helper) builds on it.

#include <QString>

inline const QString quillmarkURLScheme = QStringLiteral("quillmark");
