// The FFmpeg handles' release and opening a file for reading, with the library's one-time set-up.
#include "platform/av/AVHandles.h"

#include <QFile>

#include <mutex>

namespace platform::av::detail {

void limitFFmpegLogging()
{
    static std::once_flag once;
    // The log level is global to the process, so it is set once; concurrent first callers wait
    // until it is done.
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

QMResult<InputFormat> openInput(const QString& path)
{
    limitFFmpegLogging();
    AVFormatContext* raw = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    if (const int status = avformat_open_input(&raw, encoded.constData(), nullptr, nullptr); status < 0)
        return makeAVError(AVErrorUnreadable, QStringLiteral("Cannot open %1").arg(path), status);
    // A failed open frees the context itself, so the handle takes it over only here; from now on
    // each early return closes the file.
    InputFormat input(raw);
    // Some containers have no full header, so packets are probed to fill in the codec parameters
    // that the callers read.
    if (const int status = avformat_find_stream_info(input.get(), nullptr); status < 0)
        return makeAVError(AVErrorUnreadable, QStringLiteral("Cannot read the streams of %1").arg(path), status);
    return input;
}

QMResult<CodecContext> openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return makeAVError(AVErrorDecodeFailed,
            QStringLiteral("No decoder for %1").arg(QString::fromUtf8(avcodec_get_name(stream.codecpar->codec_id))));
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context)
        return makeAVError(AVErrorDecodeFailed, QStringLiteral("Out of memory"));
    // The parameters must be in the context before avcodec_open2, which sets the decoder up from
    // them.
    if (const int status = avcodec_parameters_to_context(context.get(), stream.codecpar); status < 0)
        return makeAVError(AVErrorDecodeFailed, QStringLiteral("Bad stream parameters"), status);
    // Gives the decoder the unit of the packet timestamps.
    context->pkt_timebase = stream.time_base;
    if (const int status = avcodec_open2(context.get(), codec, nullptr); status < 0)
        return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot open the decoder"), status);
    return context;
}

} // namespace platform::av::detail
