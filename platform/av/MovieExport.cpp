// Writing a movie anew: streams passed through into a new container, or the first video re-encoded
// to fit a size.
#include "platform/av/MovieExport.h"

#include "platform/av/AVHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <vector>

namespace platform::av {

namespace {

// The video track being re-encoded: decoder, scaler, encoder.
struct ReencodedTrack {
    // Stays -1 in a pass-through export. copyPackets compares each packet's stream index with it,
    // and as no stream has a negative index, nothing is sent to the decoder then.
    int inputIndex = -1;
    detail::CodecContext decoder;
    detail::CodecContext encoder;
    detail::Scaler scaler;
    // One picture reused for every decoded frame; decode() scales into it and hands it to the
    // encoder.
    detail::Frame scaled;
};

// Returns the coded size untouched when both sides already fit, so a small video is never
// enlarged. Otherwise the tighter side decides: 1920x1080 into 500x500 scales to 500x281, and the
// even rounding makes it 500x280.
QSize fittedSize(QSize coded, QSize bound)
{
    if (coded.width() <= bound.width() && coded.height() <= bound.height())
        return coded;
    QSize fitted = coded.scaled(bound, Qt::KeepAspectRatio);
    // Encoders of 4:2:0 pictures want even sides.
    fitted.setWidth(std::max(2, fitted.width() & ~1));
    // Clearing the lowest bit rounds down, so the side does not grow past the bound. The floor of
    // 2 keeps a very flat picture from vanishing: 4000x10 into 100x100 scales to a height of 0,
    // which becomes 2.
    fitted.setHeight(std::max(2, fitted.height() & ~1));
    return fitted;
}

// Tries libx264 by name first, because openReencoding sets options under the names that encoder
// uses. Then any H.264 encoder will do, and last MPEG-4 Visual, so the codec of the result depends
// on the FFmpeg build. Null when the build has none of them.
const AVCodec* h264Encoder()
{
    if (const AVCodec* codec = avcodec_find_encoder_by_name("libx264"))
        return codec;
    if (const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264))
        return codec;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// One object does one export. run() goes through opening, track setup, packets and trailer in that
// order and returns the first failure, leaving a partly written file for exportMovie to remove.
class MovieExport {
public:
    MovieExport(const QString& source, const QString& destination, const MovieExportSettings& settings)
        : m_source(source)
        , m_destination(destination)
        , m_settings(settings)
    {
    }

    QMStatus run()
    {
        QMResult<detail::InputFormat> opened = detail::openInput(m_source);
        if (!opened)
            return opened.error();
        m_input = std::move(*opened);
        if (QMStatus status = openOutput(); !status)
            return status;
        if (QMStatus status = copyPackets(); !status)
            return status;
        // Comes after copyPackets has flushed the encoder, since no packet may follow the trailer.
        // The call also writes out what the muxer still holds for interleaving, and for these
        // containers it completes the index a player needs to find the samples.
        if (const int status = av_write_trailer(m_output.get()); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot finish %1").arg(m_destination), status);
        return {};
    }

private:
    QMStatus openOutput()
    {
        const QByteArray path = QFile::encodeName(m_destination);
        // The muxer is named outright, so the container follows the setting and not the extension
        // of the destination.
        const char* muxer = m_settings.container == MovieContainer::MPEG4 ? "mp4" : "mov";
        AVFormatContext* raw = nullptr;
        if (const int status = avformat_alloc_output_context2(&raw, nullptr, muxer, path.constData()); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot make the output"), status);
        m_output.reset(raw);

        if (m_settings.fitInside) {
            // Found before the loop below, which needs the index to tell the one track to
            // re-encode from those to copy.
            m_track.inputIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (m_track.inputIndex < 0)
                return makeAVError(AVErrorNoVideoTrack, QStringLiteral("No video track in %1").arg(m_source));
        }
        // Dropped streams leave a gap in the input numbering but not in the output's. An input of
        // video, subtitles, audio ends up as { 0, -1, 1 }.
        m_outputIndex.assign(m_input->nb_streams, -1);
        for (unsigned i = 0; i < m_input->nb_streams; ++i) {
            AVStream* in = m_input->streams[i];
            const AVMediaType kind = in->codecpar->codec_type;
            if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO)
                continue;
            // Cover art shows up as a video stream holding a single picture; copied, it would
            // become a video track of its own.
            if (in->disposition & AV_DISPOSITION_ATTACHED_PIC)
                continue;
            AVStream* out = avformat_new_stream(m_output.get(), nullptr);
            if (!out)
                return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot add a track"));
            m_outputIndex[i] = out->index;
            if (int(i) == m_track.inputIndex) {
                if (QMStatus status = openReencoding(*in, *out); !status)
                    return status;
            } else if (QMStatus status = prepareCopy(*in, *out); !status) {
                return status;
            }
            copyDisplayMatrix(*in, *out);
        }
        av_dict_copy(&m_output->metadata, m_input->metadata, 0);
        // The file is created only here, after every track has been set up, so a codec the
        // container cannot hold is refused before anything is on disk.
        if (const int status = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot create %1").arg(m_destination), status);
        // The muxer may replace the time base of any output stream in this call. That is why
        // writeCopied and encode read out->time_base for each packet and do not rely on the value
        // set earlier.
        if (const int status = avformat_write_header(m_output.get(), nullptr); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot write %1").arg(m_destination), status);
        return {};
    }

    QMStatus prepareCopy(const AVStream& in, AVStream& out)
    {
        // The answer is 1 for a codec that can be stored, 0 for one that cannot and negative when
        // the muxer does not know. Testing for 1 refuses the unknown case too.
        if (avformat_query_codec(m_output->oformat, in.codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            return makeAVError(AVErrorEncodeFailed,
                QStringLiteral("The container cannot hold a %1 track")
                    .arg(QString::fromUtf8(avcodec_get_name(in.codecpar->codec_id))));
        if (const int status = avcodec_parameters_copy(out.codecpar, in.codecpar); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Bad track parameters"), status);
        // Let the muxer choose the tag its container uses for the codec.
        out.codecpar->codec_tag = 0;
        // A wish only: the muxer settles the final time base when the header is written.
        out.time_base = in.time_base;
        return {};
    }

    // Carries the rotation over for copied and re-encoded tracks alike. Re-encoded pictures are
    // scaled in their coded orientation and never turned, so without the matrix a portrait
    // recording would play on its side.
    static void copyDisplayMatrix(const AVStream& in, AVStream& out)
    {
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(&in, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (!matrix || size == 0)
            return;
        if (uint8_t* copy = av_stream_new_side_data(&out, AV_PKT_DATA_DISPLAYMATRIX, size))
            memcpy(copy, matrix, size);
    }

    // The steps build on each other: the decoder gives the size to fit, the encoder must be open
    // before its parameters can describe the output track, and the scaler needs the sizes and
    // pixel formats of both.
    QMStatus openReencoding(const AVStream& in, AVStream& out)
    {
        QMResult<detail::CodecContext> decoder = detail::openDecoder(in);
        if (!decoder)
            return decoder.error();
        m_track.decoder = std::move(*decoder);
        const AVCodec* codec = h264Encoder();
        if (!codec)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("No video encoder"));
        const QSize size = fittedSize(QSize(m_track.decoder->width, m_track.decoder->height), *m_settings.fitInside);
        m_track.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext& encoder = *m_track.encoder;
        encoder.width = size.width();
        encoder.height = size.height();
        // Takes the first format the encoder lists, or 4:2:0 when it lists none. The scaler
        // converts to it from whatever the decoder delivers.
        encoder.pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        encoder.sample_aspect_ratio = m_track.decoder->sample_aspect_ratio;
        // A file may state no usable frame rate; 30 per second then stands in, so that the encoder
        // is not opened with a zero or negative rate.
        AVRational rate = av_guess_frame_rate(m_input.get(), const_cast<AVStream*>(&in), nullptr);
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational { 30, 1 };
        encoder.framerate = rate;
        // Keeping the input's time base lets timestamps through without rounding, also at a
        // variable frame rate. Only when it is missing is one unit made to last one frame: a rate
        // of 30/1 gives 1/30.
        encoder.time_base = in.time_base.num > 0 ? in.time_base : av_inv_q(rate);
        // These containers keep the codec's headers once, in the track description. The flag must
        // be set before avcodec_open2, which is when the encoder produces them as extradata.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Private options are read when the encoder opens, so they are set first. The results are
        // ignored on purpose of the fallbacks: an encoder that lacks an option of that name keeps
        // its default.
        if (encoder.priv_data) {
            av_opt_set(encoder.priv_data, "preset", "veryfast", 0);
            av_opt_set(encoder.priv_data, "crf", "23", 0);
        }
        if (const int status = avcodec_open2(&encoder, codec, nullptr); status < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot open the video encoder"), status);
        if (const int status = avcodec_parameters_from_context(out.codecpar, &encoder); status < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Bad encoder parameters"), status);
        out.time_base = encoder.time_base;
        out.avg_frame_rate = rate;

        m_track.scaler.reset(sws_getContext(m_track.decoder->width, m_track.decoder->height, m_track.decoder->pix_fmt,
            encoder.width, encoder.height, encoder.pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_track.scaler)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot scale the video"));
        m_track.scaled.reset(av_frame_alloc());
        m_track.scaled->format = encoder.pix_fmt;
        m_track.scaled->width = encoder.width;
        m_track.scaled->height = encoder.height;
        // Allocates planes for the format and size set just above, so those three fields have to
        // be filled in first; 0 leaves the alignment to FFmpeg.
        if (av_frame_get_buffer(m_track.scaled.get(), 0) < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Out of memory"));
        return {};
    }

    // Handles packets in file order, so copied and re-encoded tracks advance together. Packets of
    // dropped streams match neither branch and are simply released.
    QMStatus copyPackets()
    {
        detail::Packet packet(av_packet_alloc());
        while (av_read_frame(m_input.get(), packet.get()) >= 0) {
            const int in = packet->stream_index;
            QMStatus status;
            if (in == m_track.inputIndex)
                status = decode(packet.get());
            else if (in >= 0 && size_t(in) < m_outputIndex.size() && m_outputIndex[size_t(in)] >= 0)
                status = writeCopied(packet.get());
            // Released before the status is looked at, so the early return needs no cleanup. After
            // a successful copy the muxer has taken the contents and this does nothing.
            av_packet_unref(packet.get());
            if (!status)
                return status;
        }
        // The decoder exists only when re-encoding. It is flushed first, because the frames it
        // still holds go through the encoder; flushing the encoder before that would end its
        // stream and lose the last pictures.
        if (m_track.decoder) {
            if (QMStatus status = decode(nullptr); !status)
                return status;
            return encode(nullptr);
        }
        return {};
    }

    QMStatus writeCopied(AVPacket* packet)
    {
        const AVStream* in = m_input->streams[packet->stream_index];
        AVStream* out = m_output->streams[m_outputIndex[size_t(packet->stream_index)]];
        // Converts pts, dts and duration: a pts of 40 in 1/1000 units becomes 3600 in 1/90000. The
        // input stream is looked up above, before stream_index is overwritten with the output's
        // number.
        av_packet_rescale_ts(packet, in->time_base, out->time_base);
        packet->stream_index = out->index;
        // The byte offset in the source means nothing in the new file; -1 marks it as unknown.
        packet->pos = -1;
        if (const int status = av_interleaved_write_frame(m_output.get(), packet); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot write %1").arg(m_destination), status);
        return {};
    }

    // One packet may yield no frame or several, as decoders hold pictures back to reorder them.
    // Each call therefore receives until the decoder asks for more input, which also leaves it
    // ready to accept the next packet. A null packet starts the flush, and the loop then ends with
    // AVERROR_EOF.
    QMStatus decode(const AVPacket* packet)
    {
        if (const int status = avcodec_send_packet(m_track.decoder.get(), packet); status < 0 && status != AVERROR_EOF)
            return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot decode %1").arg(m_source), status);
        detail::Frame frame(av_frame_alloc());
        while (true) {
            const int received = avcodec_receive_frame(m_track.decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return {};
            if (received < 0)
                return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot decode %1").arg(m_source), received);
            // The encoder may still hold a reference to the previous picture, for instance to look
            // ahead. This gives the frame a fresh buffer in that case; without it, scaling would
            // overwrite a picture waiting to be encoded.
            if (av_frame_make_writable(m_track.scaled.get()) < 0)
                return makeAVError(AVErrorEncodeFailed, QStringLiteral("Out of memory"));
            sws_scale(m_track.scaler.get(), frame->data, frame->linesize, 0, frame->height, m_track.scaled->data,
                m_track.scaled->linesize);
            const AVStream* in = m_input->streams[m_track.inputIndex];
            const int64_t pts = frame->best_effort_timestamp;
            // AV_NOPTS_VALUE is a marker and not a time, so it is passed on as it is; rescaling
            // would turn it into a meaningless number.
            m_track.scaled->pts
                = pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(pts, in->time_base, m_track.encoder->time_base);
            av_frame_unref(frame.get());
            if (QMStatus status = encode(m_track.scaled.get()); !status)
                return status;
        }
    }

    // The counterpart of decode: takes one scaled picture, or null to flush, and writes all
    // packets the encoder has ready, which may be none.
    QMStatus encode(const AVFrame* frame)
    {
        if (const int status = avcodec_send_frame(m_track.encoder.get(), frame); status < 0 && status != AVERROR_EOF)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot encode the video"), status);
        detail::Packet packet(av_packet_alloc());
        AVStream* out = m_output->streams[m_outputIndex[size_t(m_track.inputIndex)]];
        while (true) {
            const int received = avcodec_receive_packet(m_track.encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return {};
            if (received < 0)
                return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot encode the video"), received);
            // Encoder packets are timed in the encoder's time base, which may differ from the one
            // the muxer settled on.
            av_packet_rescale_ts(packet.get(), m_track.encoder->time_base, out->time_base);
            packet->stream_index = out->index;
            // Takes over the packet's contents and leaves it blank, so the same packet can be
            // received into again. It also holds packets back as needed to write the tracks in dts
            // order.
            if (const int status = av_interleaved_write_frame(m_output.get(), packet.get()); status < 0)
                return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot write %1").arg(m_destination), status);
        }
    }

    QString m_source;
    QString m_destination;
    MovieExportSettings m_settings;
    detail::InputFormat m_input;
    detail::OutputFormat m_output;
    // Indexed by input stream: the number of its output stream, or -1 for a stream left out.
    // Filled by openOutput and read for every packet written.
    std::vector<int> m_outputIndex;
    ReencodedTrack m_track;
};

} // namespace

QMStatus exportMovie(const QString& source, const QString& destination, const MovieExportSettings& settings)
{
    QFile::remove(destination);
    // The export object is a temporary, gone at the end of this statement, so its members are
    // already destroyed when a failed file is removed below.
    QMStatus status = MovieExport(source, destination, settings).run();
    if (!status)
        QFile::remove(destination);
    return status;
}

} // namespace platform::av
