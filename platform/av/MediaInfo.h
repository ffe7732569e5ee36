#pragma once
// What a media file holds, read from its container and stream headers:
// the facts the attachment kinds record and test (tracks, duration, picture
// size and rotation, sound format, creation date and title).

#include "platform_av_export.h"
#include "platform/foundation/QMError.h"

#include <QSize>
#include <QString>

#include <optional>

namespace platform::av {

struct MediaInfo {
    // Seconds; 0 when the container states none.
    double durationSeconds = 0;
    // Audio and video tracks (cover pictures and data tracks not counted).
    int trackCount = 0;
    bool hasAudio = false;
    bool hasVideo = false;

    // First video track: coded size and the clockwise rotation (0, 90, 180
    // or 270) the player applies, from its display matrix or "rotate" tag.
    QSize videoSize;
    int rotationDegrees = 0;
    // videoSize with width and height swapped for a quarter turn.
    QSize displaySize() const { return rotationDegrees % 180 == 0 ? videoSize : videoSize.transposed(); }

    // First audio track.
    int sampleRate = 0;
    int channels = 0;
    // FFmpeg's short codec name ("aac", "pcm_s16le", "mp3", …); empty
    // without an audio track.
    QString audioCodecName;

    // Container metadata as written ("creation_time", "title"), when present.
    std::optional<QString> creationTime;
    std::optional<QString> title;
    // Where it was recorded, as the container states it: ISO 6709 text such
    // as "+48.8584+002.2945+035.000/" (the "location" item, or the
    // QuickTime metadata key of the same meaning).
    std::optional<QString> location;
};

// The facts of the file at `path`; AVErrorUnreadable when it is missing or
// not a media file.
PLATFORM_AV_EXPORT QMResult<MediaInfo> readMediaInfo(const QString& path);

} // namespace platform::av
