#pragma once
// The notifications between the core's video playback code and the kit's
// video views, on the default notification centre. The sender is the
// player manager, the view or the platform::Player named with each.

#include <QString>

inline const QString videoPlayerDidPlay = QStringLiteral("videoPlayerDidPlayNotificationName");
inline const QString videoPlayerDidPause = QStringLiteral("videoPlayerDidPauseNotificationName");
inline const QString videoPlayerShouldPause = QStringLiteral("videoPlayerShouldPauseNotificationName");
inline const QString videoPlayerFinishedPlaying = QStringLiteral("videoPlayerFinishedPlayingNotificationName");
inline const QString videoPlayerTimeChanged = QStringLiteral("videoPlayerTimeChangedNotificationName");
inline const QString videoPlayerDidToggleMute = QStringLiteral("videoPlayerDidToggleMute");
