#pragma once
// How a process outside the main application hands it a user activity to
// continue (a shortcut answered "continue in app"): an in-app link that
// starts the application when it is not running and reaches the running
// copy otherwise.
//
//   quillmark://continue-activity?type=<activity type>&userInfo=<JSON object>
//
// Both items percent-encoded whole; "userInfo" is left out when the
// activity has none. The title does not travel: the receiver knows its
// types.

#include "qmintents_export.h"
#include "core/entities/Entries/Activities/UserActivity.h"

#include <QUrl>

#include <optional>

inline const QString QMContinueActivityHost = QStringLiteral("continue-activity");

QMINTENTS_EXPORT QUrl QMContinueActivityURL(const platform::UserActivity& activity);
// The activity a link carries; none for another link, a missing or empty
// type, or user information that is not a JSON object.
QMINTENTS_EXPORT std::optional<platform::UserActivity> QMUserActivityFromContinueURL(const QUrl& url);
