#pragma once
// The QtMultimedia back end every program plays and records through: the one
// it is built and tested with (QM_MEDIA_BACKEND in the build, FFmpeg by
// default), not whichever Qt finds first. Qt's GStreamer back end fails or
// behaves otherwise depending on the GStreamer plugins a machine happens to
// have; the FFmpeg one reads the files the system stores with what
// platform/av already needs.

#include "platform_player_export.h"
#include <QByteArray>

namespace platform {

// The back end this build names.
PLATFORM_PLAYER_EXPORT QByteArray builtMediaBackend();

// Sets QT_MEDIA_BACKEND to builtMediaBackend() unless the user set it.
// Called once at a program's start, before any multimedia object exists
// (Qt picks its back end at the first one).
PLATFORM_PLAYER_EXPORT void useBuiltMediaBackend();

} // namespace platform
