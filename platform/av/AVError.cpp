// Making the errors of the audio and video functions.
#include "platform/av/AVError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::av {

QMError makeAVError(AVErrorCode code, const QString& what, int ffmpegCode)
{
    QString description = what;
    if (ffmpegCode < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ffmpegCode, text, sizeof text);
        description += QStringLiteral(": ") + QString::fromUtf8(text);
    }
    return QMError::withDescription(AVErrorDomain, code, description);
}

} // namespace platform::av
