// Reading a media file's tracks, duration, picture size and rotation, sound format, creation date
// and title from its headers.
#include "platform/av/MediaInfo.h"

#include "platform/av/AVHandles.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace platform::av {

namespace {

std::optional<QString> metadataText(const AVDictionary* metadata, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    if (!entry || !entry->value)
        return std::nullopt;
    // An entry with empty text gives an empty string, not nullopt.
    return QString::fromUtf8(entry->value);
}

// Quarter turns only: players snap other angles the same way.
int normalizedQuarterTurn(double degrees)
{
    // A degenerate display matrix gives NaN, which lround cannot turn into a meaningful number.
    if (!std::isfinite(degrees))
        return 0;
    const long turns = std::lround(degrees / 90.0);
    // The remainder keeps the sign of turns, so 4 is added to bring it into 0 to 3: -90 degrees is
    // -1 turn, then 3, giving 270; 450 is 5 turns, then 1, giving 90.
    return int(((turns % 4) + 4) % 4) * 90;
}

// The display matrix wins; the tag is read only without one and is already clockwise, so its sign
// stays. A tag that is not a number counts as no rotation.
int clockwiseRotationOf(const AVStream& stream)
{
    if (const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))
        // The matrix states a counter-clockwise angle.
        return normalizedQuarterTurn(-av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
    if (const std::optional<QString> tag = metadataText(stream.metadata, "rotate")) {
        bool ok = false;
        const double degrees = tag->toDouble(&ok);
        if (ok)
            return normalizedQuarterTurn(degrees);
    }
    return 0;
}

} // namespace

QMResult<MediaInfo> readMediaInfo(const QString& path)
{
    QMResult<detail::InputFormat> opened = detail::openInput(path);
    if (!opened)
        return opened.error();
    const AVFormatContext& format = **opened;

    MediaInfo info;
    // FFmpeg counts in microseconds here: 2500000 becomes 2.5. An unknown duration leaves the
    // default 0.
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        info.durationSeconds = double(format.duration) / AV_TIME_BASE;
    info.creationTime = metadataText(format.metadata, "creation_time");
    info.title = metadataText(format.metadata, "title");
    info.location = metadataText(format.metadata, "location");
    if (!info.location)
        info.location = metadataText(format.metadata, "com.apple.quicktime.location.ISO6709");

    for (unsigned index = 0; index < format.nb_streams; ++index) {
        const AVStream& stream = *format.streams[index];
        const AVCodecParameters& parameters = *stream.codecpar;
        if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
            ++info.trackCount;
            // Later audio tracks raise the count only; the format stays that of the first.
            if (!info.hasAudio) {
                info.hasAudio = true;
                info.sampleRate = parameters.sample_rate;
                info.channels = parameters.ch_layout.nb_channels;
                info.audioCodecName = QString::fromUtf8(avcodec_get_name(parameters.codec_id));
            }
        } else if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // Cover art is stored as a video stream and was filtered out above, so an MP3 with a
            // cover has trackCount 1 and hasVideo false.
            ++info.trackCount;
            if (!info.hasVideo) {
                info.hasVideo = true;
                info.videoSize = QSize(parameters.width, parameters.height);
                info.rotationDegrees = clockwiseRotationOf(stream);
            }
        }
    }
    return info;
}

} // namespace platform::av
