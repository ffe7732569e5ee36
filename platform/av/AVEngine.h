#pragma once
// The media functions as one table, so that a process loads FFmpeg (and the
// many codec libraries it pulls in) only when it first reads or converts a
// media file: processes that never touch audio or video start without them.

#include "platform_av_export.h"
#include "platform/av/AudioConversion.h"
#include "platform/av/MediaInfo.h"
#include "platform/av/MovieExport.h"
#include "platform/av/VideoFrame.h"

namespace platform::av {

struct PLATFORM_AV_EXPORT Engine {
    QMResult<MediaInfo> (*readMediaInfo)(const QString& path);
    QMResult<QImage> (*copyVideoFrame)(const QString& path, double seconds, std::optional<QSize> maxSize);
    QMStatus (*convertAudioToAAC)(const QString& source, const QString& destination, const AACSettings& settings);
    QMStatus (*exportMovie)(const QString& source, const QString& destination, const MovieExportSettings& settings);
};

// The table of the FFmpeg-backed library (platform_av), loaded from beside
// the library that asks on first use. When it cannot be loaded every
// function fails with AVErrorUnavailable. Thread-safe.
PLATFORM_AV_EXPORT const Engine& engine();

} // namespace platform::av

// The entry point platform_av exports for the loader.
extern "C" const platform::av::Engine* qm_platform_av_engine();
