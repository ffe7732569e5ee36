// Converting a sound file that FFmpeg reads into AAC in an ".m4a" file, leaving no file on failure.
#include "platform/av/AudioConversion.h"

#include "platform/av/AVHandles.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>

namespace platform::av {

namespace {

struct AudioFifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoFreer>;

// One conversion: the source decoder, the resampler, the sample FIFO and
// the encoder with its output file.
class AACConversion {
public:
    AACConversion(const QString& source, const QString& destination, const AACSettings& settings)
        : m_source(source)
        , m_destination(destination)
        , m_settings(settings)
    {
    }

    // Runs the stages in a fixed order: openOutput configures the resampler from the decoder that
    // openSource made, and transcode needs both. The first failure ends the run and leaves closing
    // and deleting the output to convertAudioToAAC.
    QMStatus run()
    {
        if (QMStatus status = openSource(); !status)
            return status;
        if (QMStatus status = openOutput(); !status)
            return status;
        if (QMStatus status = transcode(); !status)
            return status;
        // The trailer holds the index of the samples, without which an MPEG-4 file cannot be
        // played, so it comes after the last packet.
        if (const int status = av_write_trailer(m_output.get()); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot finish %1").arg(m_destination), status);
        return {};
    }

private:
    QMStatus openSource()
    {
        QMResult<detail::InputFormat> opened = detail::openInput(m_source);
        if (!opened)
            return opened.error();
        m_input = std::move(*opened);
        m_streamIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_streamIndex < 0)
            return makeAVError(AVErrorNoAudioTrack, QStringLiteral("No audio track in %1").arg(m_source));
        QMResult<detail::CodecContext> decoder = detail::openDecoder(*m_input->streams[m_streamIndex]);
        if (!decoder)
            return decoder.error();
        m_decoder = std::move(*decoder);
        return {};
    }

    // Does the set-up that leaves the disk alone first and creates the file near the end, so a
    // missing encoder or a refused setting leaves an existing destination as it was.
    QMStatus openOutput()
    {
        const QByteArray path = QFile::encodeName(m_destination);
        AVFormatContext* raw = nullptr;
        // The muxer of ".m4a" files (brand "M4A ").
        if (const int status = avformat_alloc_output_context2(&raw, nullptr, "ipod", path.constData()); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot make the output"), status);
        m_output.reset(raw);

        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("No AAC encoder"));
        m_encoder.reset(avcodec_alloc_context3(codec));
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = m_settings.sampleRate;
        av_channel_layout_default(&m_encoder->ch_layout, m_settings.channels);
        m_encoder->bit_rate = m_settings.bitRate;
        // One tick is one sample, so timestamps are plain sample counts: at 32000 Hz a pts of
        // 16000 is half a second.
        m_encoder->time_base = AVRational { 1, m_settings.sampleRate };
        // Must be set before avcodec_open2: the encoder then puts its configuration in extradata,
        // which the MPEG-4 header needs, instead of in the stream.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int status = avcodec_open2(m_encoder.get(), codec, nullptr); status < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot open the AAC encoder"), status);

        AVStream* stream = avformat_new_stream(m_output.get(), nullptr);
        if (!stream)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot add the audio track"));
        // Only a request: avformat_write_header may choose another time base, so encode rescales
        // each packet.
        stream->time_base = m_encoder->time_base;
        // Runs after the encoder is opened, since its frame size and extradata exist only then.
        if (const int status = avcodec_parameters_from_context(stream->codecpar, m_encoder.get()); status < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Bad encoder parameters"), status);

        AVChannelLayout sourceLayout {};
        // Some sources state a channel count but no arrangement, which the resampler needs in
        // order to mix; the default layout for the count is assumed, such as stereo for 2.
        if (m_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&sourceLayout, m_decoder->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&sourceLayout, &m_decoder->ch_layout);
        SwrContext* resampler = nullptr;
        const int configured = swr_alloc_set_opts2(&resampler, &m_encoder->ch_layout, m_encoder->sample_fmt,
            m_encoder->sample_rate, &sourceLayout, m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&sourceLayout);
        m_resampler.reset(resampler);
        if (configured < 0 || swr_init(m_resampler.get()) < 0)
            return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot resample the source"), configured);
        // The FIFO bridges the decoder's frame sizes and the encoder's fixed one. It starts with
        // room for one sample and grows on write.
        m_fifo.reset(av_audio_fifo_alloc(m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels, 1));

        if (const int status = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot create %1").arg(m_destination), status);
        // Set as soon as the file exists, so that a failure from the header onwards deletes it.
        m_outputCreated = true;
        if (const int status = avformat_write_header(m_output.get(), nullptr); status < 0)
            return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot write %1").arg(m_destination), status);
        return {};
    }

    // Pulls decoded frames and feeds packets only when the decoder asks for more. Each frame goes
    // through the resampler into the FIFO, and full encoder frames leave at once, so the FIFO
    // stays small however long the source is.
    QMStatus transcode()
    {
        detail::Packet packet(av_packet_alloc());
        detail::Frame decoded(av_frame_alloc());
        bool sourceEnded = false;
        while (true) {
            const int received = avcodec_receive_frame(m_decoder.get(), decoded.get());
            if (received == 0) {
                if (QMStatus status = resample(decoded.get()); !status)
                    return status;
                av_frame_unref(decoded.get());
                if (QMStatus status = encodeFromFifo(false); !status)
                    return status;
                continue;
            }
            // EAGAIN after the end means no more input can help; without this case the loop would
            // never finish.
            if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && sourceEnded))
                break;
            if (received != AVERROR(EAGAIN))
                return makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot decode %1").arg(m_source), received);
            if (av_read_frame(m_input.get(), packet.get()) < 0) {
                sourceEnded = true;
                // A null packet starts draining: the decoder hands out the frames it still holds
                // and then reports AVERROR_EOF.
                avcodec_send_packet(m_decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == m_streamIndex)
                avcodec_send_packet(m_decoder.get(), packet.get());
            // Releases the data of used packets and of other tracks' packets alike, before the
            // next read reuses the packet.
            av_packet_unref(packet.get());
        }
        // What the resampler still holds, then the last (short) frame.
        if (QMStatus status = resample(nullptr); !status)
            return status;
        if (QMStatus status = encodeFromFifo(true); !status)
            return status;
        // The encoder is flushed last of all, because once it has seen the end it accepts no more
        // frames.
        return encode(nullptr);
    }

    // Converts `frame` (null: the resampler's remainder) into the FIFO.
    QMStatus resample(const AVFrame* frame)
    {
        const int inputSamples = frame ? frame->nb_samples : 0;
        // An upper bound that includes samples held back earlier. For 1024 samples from 48000 to
        // 32000 Hz about 683 come out, and the bound may be a little higher.
        const int capacity = swr_get_out_samples(m_resampler.get(), inputSamples);
        if (capacity <= 0)
            return {};
        uint8_t** buffer = nullptr;
        if (av_samples_alloc_array_and_samples(
                &buffer, nullptr, m_encoder->ch_layout.nb_channels, capacity, m_encoder->sample_fmt, 0)
            < 0)
            return makeAVError(AVErrorDecodeFailed, QStringLiteral("Out of memory"));
        const int converted = swr_convert(m_resampler.get(), buffer, capacity,
            frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputSamples);
        QMStatus status;
        if (converted < 0)
            status = makeAVError(AVErrorDecodeFailed, QStringLiteral("Cannot resample"), converted);
        else if (converted > 0
            && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(buffer), converted) < converted)
            status = makeAVError(AVErrorDecodeFailed, QStringLiteral("Out of memory"));
        // The samples of all channels share one block at buffer[0]; the array of pointers is a
        // second allocation and goes last.
        av_freep(&buffer[0]);
        av_freep(&buffer);
        return status;
    }

    // Encodes whole frames from the FIFO; with `finishing`, also the rest.
    QMStatus encodeFromFifo(bool finishing)
    {
        // frame_size is known once the encoder is open; 0 means that it takes any size.
        const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
        // With frames of 1024 and 2500 samples waiting, two frames leave and 452 samples stay for
        // the next call; with finishing those go out as a short third frame.
        while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (finishing && av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int samples = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
            detail::Frame frame(av_frame_alloc());
            frame->nb_samples = samples;
            frame->format = m_encoder->sample_fmt;
            frame->sample_rate = m_encoder->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
            if (av_frame_get_buffer(frame.get(), 0) < 0
                || av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), samples) < samples)
                return makeAVError(AVErrorEncodeFailed, QStringLiteral("Out of memory"));
            frame->pts = m_nextPts;
            // Advances by samples, not frames: pts runs 0, 1024, 2048.
            m_nextPts += samples;
            if (QMStatus status = encode(frame.get()); !status)
                return status;
        }
        return {};
    }

    // Sends `frame` (null: end of stream) and writes every packet it yields.
    QMStatus encode(const AVFrame* frame)
    {
        if (const int status = avcodec_send_frame(m_encoder.get(), frame); status < 0)
            return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot encode"), status);
        detail::Packet packet(av_packet_alloc());
        // One frame may yield no packet or several. EAGAIN means the encoder wants another frame,
        // AVERROR_EOF that the flush is complete; both are normal ends.
        while (true) {
            const int status = avcodec_receive_packet(m_encoder.get(), packet.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return {};
            if (status < 0)
                return makeAVError(AVErrorEncodeFailed, QStringLiteral("Cannot encode"), status);
            packet->stream_index = 0;
            av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_output->streams[0]->time_base);
            // The muxer takes over the packet's data and leaves the packet blank, so it can be
            // reused without an unref.
            if (const int written = av_interleaved_write_frame(m_output.get(), packet.get()); written < 0)
                return makeAVError(AVErrorWriteFailed, QStringLiteral("Cannot write %1").arg(m_destination), written);
        }
    }

public:
    bool outputCreated() const { return m_outputCreated; }
    void closeOutput() { m_output.reset(); }

private:
    QString m_source;
    QString m_destination;
    AACSettings m_settings;
    detail::InputFormat m_input;
    int m_streamIndex = -1;
    detail::CodecContext m_decoder;
    detail::OutputFormat m_output;
    detail::CodecContext m_encoder;
    detail::Resampler m_resampler;
    AudioFifo m_fifo;
    int64_t m_nextPts = 0;
    bool m_outputCreated = false;
};

} // namespace

QMStatus convertAudioToAAC(const QString& source, const QString& destination, const AACSettings& settings)
{
    if (settings.sampleRate <= 0 || settings.channels <= 0)
        return makeAVError(AVErrorEncodeFailed, QStringLiteral("Bad AAC settings"));
    AACConversion conversion(source, destination, settings);
    const QMStatus status = conversion.run();
    // Closes the file before the removal, which fails on an open file on some platforms, and
    // flushes what is still buffered.
    conversion.closeOutput();
    if (!status && conversion.outputCreated())
        QFile::remove(destination);
    return status;
}

} // namespace platform::av
