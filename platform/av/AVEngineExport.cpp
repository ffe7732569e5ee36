// The table the loader takes from this library.

#include "platform/av/AVEngine.h"

namespace {

// Forwards all three arguments unchanged.
QMStatus convertWithSettings(
    const QString& source, const QString& destination, const platform::av::AACSettings& settings)
{
    return platform::av::convertAudioToAAC(source, destination, settings);
}

QMResult<QImage> frameAt(const QString& path, double seconds, std::optional<QSize> maxSize)
{
    return platform::av::copyVideoFrame(path, seconds, maxSize);
}

// Positional initialisers, so the order must match the fields of Engine. The table has static
// storage, so the pointer handed out stays valid while this library stays loaded.
const platform::av::Engine exportedEngine = {
    &platform::av::readMediaInfo,
    &frameAt,
    &convertWithSettings,
    &platform::av::exportMovie,
};

} // namespace

// C linkage keeps the name unmangled for lookup by symbol.
extern "C" __attribute__((visibility("default"))) const platform::av::Engine* qm_platform_av_engine()
{
    return &exportedEngine;
}
