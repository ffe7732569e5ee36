#pragma once
// The application's own link scheme, without "://"; every sender of in-app
// links builds on it.

#include <QString>

inline const QString quillmarkURLScheme = QStringLiteral("quillmark");
