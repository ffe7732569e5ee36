// Taking a still frame of a video at a given time, turned and scaled as a player shows it.
#include "platform/av/VideoFrame.h"

#include "platform/av/AVHandles.h"
#include "platform/av/MediaInfo.h"

#include <QTransform>

namespace platform::av {

namespace {

// Converts the pixel format only, at unchanged size. Fitting to a size is left to copyVideoFrame,
// which has to turn the picture first.
QMResult<QImage> imageFromFrame(const AVFrame& frame)
{
    detail::Scaler scaler(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
        frame.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot convert the frame's pixel format"));
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull())
        return makeAVError(AVErrorDecodeFailed, QStringLiteral("Frame too large"));
    // The scaler writes straight into the image's own memory. RGB32 is packed, so one plane is
    // enough, and the stride comes from the image because its rows may be padded.
    uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return image;
}

// Decodes from the current position until the first frame at or after
// `target` (in stream time); the last decoded frame when none is.
QMResult<detail::Frame> decodeFrameAt(AVFormatContext& format, AVCodecContext& decoder, int streamIndex, int64_t target)
{
    detail::Packet packet(av_packet_alloc());
    detail::Frame frame(av_frame_alloc());
    detail::Frame last;
    bool draining = false;
    while (true) {
        // Asks for a frame before feeding a packet, since one packet can produce several frames;
        // more input is read only on EAGAIN.
        int status = avcodec_receive_frame(&decoder, frame.get());
        if (status == 0) {
            const int64_t time = frame->best_effort_timestamp;
            // A frame without a timestamp cannot be compared with the target, so it is accepted at
            // once.
            if (time == AV_NOPTS_VALUE || time >= target)
                return frame;
            // Kept in case the target lies past the end: with frames at 0, 1 and 2 and a target of
            // 5, frame 2 is returned. The move empties `frame`, hence the new allocation.
            last = std::move(frame);
            frame.reset(av_frame_alloc());
            continue;
        }
        if (status == AVERROR_EOF)
            break;
        if (status != AVERROR(EAGAIN))
            return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot decode a frame"), status);
        if (draining)
            break;
        status = av_read_frame(&format, packet.get());
        if (status < 0) {
            // The null packet makes the decoder give up the frames it held back for reordering;
            // the loop goes on collecting them until AVERROR_EOF.
            draining = true;
            avcodec_send_packet(&decoder, nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex)
            avcodec_send_packet(&decoder, packet.get());
        av_packet_unref(packet.get());
    }
    if (last)
        return last;
    return makeAVError(AVErrorDecodeFailed, QStringLiteral("No frame decoded"));
}

} // namespace

QMResult<QImage> copyVideoFrame(const QString& path, double seconds, std::optional<QSize> maxSize)
{
    // Needed for the rotation alone, which is applied at the end.
    const QMResult<MediaInfo> info = readMediaInfo(path);
    if (!info)
        return info.error();
    QMResult<detail::InputFormat> opened = detail::openInput(path);
    if (!opened)
        return opened.error();
    AVFormatContext& format = **opened;
    const int streamIndex = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0)
        return makeAVError(AVErrorNoVideoTrack, QStringLiteral("No video track in %1").arg(path));
    const AVStream& stream = *format.streams[streamIndex];
    QMResult<detail::CodecContext> decoder = detail::openDecoder(stream);
    if (!decoder)
        return decoder.error();

    // A stream's clock need not start at zero, so the time is counted from its start. With a
    // 1/90000 time base, a start of 1800 and 0.5 seconds, the target is 1800 + 45000 = 46800. Zero
    // or negative seconds mean the start, without a seek.
    int64_t target = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    if (seconds > 0) {
        target += av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream.time_base);
        // From the key frame before the time; a failed seek decodes from the start.
        av_seek_frame(&format, streamIndex, target, AVSEEK_FLAG_BACKWARD);
    }
    QMResult<detail::Frame> frame = decodeFrameAt(format, **decoder, streamIndex, target);
    if (!frame)
        return frame.error();
    QMResult<QImage> image = imageFromFrame(**frame);
    if (!image)
        return image;

    // Turned before it is fitted, so maxSize bounds the picture as shown: 1920x1080 turned by 90
    // degrees is 1080x1920, and fits 640x640 as 360x640. An empty maxSize counts as no limit.
    QImage shown = *image;
    if (info->rotationDegrees != 0)
        shown = shown.transformed(QTransform().rotate(info->rotationDegrees));
    if (maxSize && !maxSize->isEmpty() && (shown.width() > maxSize->width() || shown.height() > maxSize->height()))
        shown = shown.scaled(*maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return shown;
}

} // namespace platform::av
