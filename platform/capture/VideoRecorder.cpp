// The video recorder's installed factory, and making a recorder through it.
#include "platform/capture/VideoRecorder.h"

namespace platform {

namespace {

VideoRecorder::Factory& installedVideoRecorderFactory()
{
    static VideoRecorder::Factory factory;
    return factory;
}

} // namespace

void VideoRecorder::setFactory(Factory factory)
{
    installedVideoRecorderFactory() = std::move(factory);
}

QMResult<std::unique_ptr<VideoRecorder>> VideoRecorder::make()
{
    if (!installedVideoRecorderFactory())
        return QMError::withDescription(VideoRecorderErrorDomain, VideoRecorderUnavailableError,
            QStringLiteral("This program cannot record video."));
    return installedVideoRecorderFactory()();
}

} // namespace platform
