#pragma once
// Errors of the audio and video functions.

#include "platform_av_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform::av {

enum AVErrorCode : int;
inline const QMErrorDomainOf<AVErrorCode> AVErrorDomain = QStringLiteral("platform.av");

enum AVErrorCode : int {
    AVErrorUnreadable = 1, // the file is missing or no container FFmpeg can read
    AVErrorNoAudioTrack = 2, // no audio stream to convert
    AVErrorNoVideoTrack = 3, // no video stream to take a frame from
    AVErrorDecodeFailed = 4, // a stream could not be decoded
    AVErrorEncodeFailed = 5, // the encoder could not be opened or failed
    AVErrorWriteFailed = 6, // the output file could not be written
    AVErrorUnavailable = 7, // the media library could not be loaded
};

// An AVErrorDomain error; `ffmpegCode` (a negative AVERROR) adds FFmpeg's
// own text to the description.
PLATFORM_AV_EXPORT QMError makeAVError(AVErrorCode code, const QString& what, int ffmpegCode = 0);

} // namespace platform::av
