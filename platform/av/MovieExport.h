#pragma once
// Writing a movie file anew from another: the streams copied as they are
// (pass-through) into a new container, or the first video track re-encoded
// to fit a size, every other audio and video track copied.

#include "platform_av_export.h"
#include "platform/foundation/QMError.h"

#include <QSize>
#include <QString>

#include <optional>

namespace platform::av {

enum class MovieContainer { QuickTime, MPEG4 };

struct MovieExportSettings {
    MovieContainer container = MovieContainer::QuickTime;
    // None: pass-through. Else the first video track is scaled down (aspect
    // kept, never up) to fit inside this size, in its coded orientation,
    // and encoded as H.264; its rotation is kept as it was.
    std::optional<QSize> fitInside;
};

// Writes `destination` (replaced when present) from `source`. A failed
// export removes what it wrote. Errors: AVErrorUnreadable,
// AVErrorNoVideoTrack (re-encoding a file without video),
// AVErrorDecodeFailed, AVErrorEncodeFailed (also a track the container
// cannot hold), AVErrorWriteFailed.
PLATFORM_AV_EXPORT QMStatus exportMovie(
    const QString& source, const QString& destination, const MovieExportSettings& settings);

} // namespace platform::av
