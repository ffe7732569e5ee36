#pragma once
// Converting any sound file FFmpeg reads into AAC in an MPEG-4 audio
// (".m4a") file.

#include "platform_av_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform::av {

struct AACSettings {
    int sampleRate = 32000;
    int channels = 1;
    int bitRate = 64000;
};

// Decodes the first audio track of `source` and writes it, resampled and
// mixed to `settings`, as AAC to a new MPEG-4 audio file at `destination`
// (replaced when present). A failed conversion removes what it wrote.
// Errors: AVErrorUnreadable, AVErrorNoAudioTrack (the source has no audio
// track), AVErrorDecodeFailed, AVErrorEncodeFailed, AVErrorWriteFailed.
PLATFORM_AV_EXPORT QMStatus convertAudioToAAC(
    const QString& source, const QString& destination, const AACSettings& settings = {});

} // namespace platform::av
