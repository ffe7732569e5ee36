#pragma once
// A still frame of a video file as an image, the way a player shows it.

#include "platform_av_export.h"
#include "platform/foundation/QMError.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace platform::av {

// The first frame shown at or after `seconds` (the last frame when the time
// lies beyond it) of the first video track of the file at `path`, turned by
// the track's rotation and, when `maxSize` is given, scaled down (aspect
// kept) to fit inside it; never scaled up. AVErrorUnreadable for a file
// that cannot be opened, AVErrorNoVideoTrack without video,
// AVErrorDecodeFailed when no frame decodes.
PLATFORM_AV_EXPORT QMResult<QImage> copyVideoFrame(
    const QString& path, double seconds, std::optional<QSize> maxSize = std::nullopt);

} // namespace platform::av
