#pragma once
// Small sound and movie files made with FFmpeg's own encoders, for tests
// of the audio and video code: a sine tone as WAV or AAC, a short MPEG-4
// video with an optional rotation. Nothing of this is committed as a file.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
}

#include <QFile>
#include <QString>

#include <cmath>
#include <map>
#include <string>

namespace avfixtures {

struct SoundRecipe {
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 2;
    // "wav" (16-bit PCM), "flac" (16-bit FLAC) or "ipod" (AAC in an .m4a
    // file).
    std::string container = "wav";
    std::map<std::string, std::string> metadata;
};

// A tone of `seconds` in the given format.
inline SoundRecipe tone(double seconds, int sampleRate = 44100, int channels = 2, std::string container = "wav")
{
    SoundRecipe recipe;
    recipe.seconds = seconds;
    recipe.sampleRate = sampleRate;
    recipe.channels = channels;
    recipe.container = std::move(container);
    return recipe;
}

struct MovieRecipe {
    int width = 64;
    int height = 32;
    int frames = 10;
    int framesPerSecond = 10;
    // Clockwise quarter turns a player applies (0, 90, 180, 270).
    int rotationDegrees = 0;
    // "mp4" states the rotation in the track's display matrix; "matroska"
    // as the older "rotate" tag of the track.
    std::string container = "mp4";
    // Container items ("location", "creation_time", ...).
    std::map<std::string, std::string> metadata;
};

// A movie of `frames` frames at 10 per second.
inline MovieRecipe movie(int width, int height, int frames, int rotationDegrees = 0, std::string container = "mp4")
{
    MovieRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.frames = frames;
    recipe.rotationDegrees = rotationDegrees;
    recipe.container = std::move(container);
    return recipe;
}

namespace detail {

// Encodes `frame` (null: flush) and writes its packets; false on failure.
inline bool encodeAndWrite(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(encoder, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (true) {
        const int status = avcodec_receive_packet(encoder, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            break;
        if (status < 0) {
            ok = false;
            break;
        }
        packet->stream_index = stream->index;
        // Video packets carry no duration of their own: one frame each,
        // so the file lasts frames / framesPerSecond.
        if (packet->duration == 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        if (av_interleaved_write_frame(output, packet) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

// Output, encoder and stream of one fixture file; `fill` fills the frame
// of each index. False when anything fails.
template <typename Configure, typename Fill>
bool writeFile(const QString& path, const char* container, AVCodecID codecId, int frameCount, Configure configure,
    Fill fill, const std::map<std::string, std::string>& metadata = {})
{
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, container, file.constData()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(codecId);
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = encoder != nullptr;
    AVStream* stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
    ok = ok && stream;
    if (ok) {
        configure(*encoder, *stream);
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0
            && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    for (const auto& [key, value] : metadata)
        av_dict_set(&output->metadata, key.c_str(), value.c_str(), 0);
    ok = ok && avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(output, nullptr) >= 0;
    for (int index = 0; ok && index < frameCount; ++index) {
        AVFrame* frame = av_frame_alloc();
        ok = fill(*encoder, *frame, index) && encodeAndWrite(encoder, output, stream, frame);
        av_frame_free(&frame);
    }
    ok = ok && encodeAndWrite(encoder, output, stream, nullptr);
    ok = ok && av_write_trailer(output) >= 0;
    if (output->pb)
        avio_closep(&output->pb);
    avcodec_free_context(&encoder);
    avformat_free_context(output);
    return ok;
}

} // namespace detail

// A 440 Hz sine tone.
inline bool writeSound(const QString& path, const SoundRecipe& recipe)
{
    const bool aac = recipe.container == "ipod";
    const bool flac = recipe.container == "flac";
    const int frameSamples = 1024;
    const int totalSamples = int(std::lround(recipe.seconds * recipe.sampleRate));
    const int frameCount = (totalSamples + frameSamples - 1) / frameSamples;
    auto configure = [&](AVCodecContext& encoder, AVStream&) {
        encoder.sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        encoder.sample_rate = recipe.sampleRate;
        av_channel_layout_default(&encoder.ch_layout, recipe.channels);
        encoder.time_base = AVRational { 1, recipe.sampleRate };
        encoder.bit_rate = 96000;
        // FLAC picks its own block size otherwise; every frame but the last
        // must have the encoder's size.
        if (flac)
            encoder.frame_size = frameSamples;
    };
    auto fill = [&](AVCodecContext& encoder, AVFrame& frame, int index) {
        const int first = index * frameSamples;
        frame.nb_samples = std::min(frameSamples, totalSamples - first);
        frame.format = encoder.sample_fmt;
        frame.sample_rate = encoder.sample_rate;
        av_channel_layout_copy(&frame.ch_layout, &encoder.ch_layout);
        frame.pts = first;
        if (av_frame_get_buffer(&frame, 0) < 0)
            return false;
        for (int sample = 0; sample < frame.nb_samples; ++sample) {
            const double value = 0.5 * std::sin(2 * M_PI * 440.0 * (first + sample) / recipe.sampleRate);
            for (int channel = 0; channel < recipe.channels; ++channel) {
                if (aac)
                    reinterpret_cast<float*>(frame.data[channel])[sample] = float(value);
                else
                    reinterpret_cast<int16_t*>(frame.data[0])[sample * recipe.channels + channel]
                        = int16_t(value * 32767);
            }
        }
        return true;
    };
    const AVCodecID codec = aac ? AV_CODEC_ID_AAC : flac ? AV_CODEC_ID_FLAC : AV_CODEC_ID_PCM_S16LE;
    return detail::writeFile(path, recipe.container.c_str(), codec, frameCount, configure, fill, recipe.metadata);
}

// The luma of frame `index` in the lower half of the picture; the upper
// half is always white, so a turned picture shows where its top went.
inline int movieFrameLuma(int index)
{
    return 40 + (index * 37) % 150;
}

// The grey level that luma shows as in an RGB image (video luma spans
// 16 to 235).
inline int movieFrameGray(int index)
{
    return (movieFrameLuma(index) - 16) * 255 / 219;
}

// An MPEG-4 Visual video in an .mp4 file, lasting frames / framesPerSecond.
inline bool writeMovie(const QString& path, const MovieRecipe& recipe)
{
    auto configure = [&](AVCodecContext& encoder, AVStream& stream) {
        encoder.width = recipe.width;
        encoder.height = recipe.height;
        encoder.pix_fmt = AV_PIX_FMT_YUV420P;
        encoder.time_base = AVRational { 1, recipe.framesPerSecond };
        encoder.framerate = AVRational { recipe.framesPerSecond, 1 };
        encoder.gop_size = 5;
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = FF_QP2LAMBDA * 2;
        if (recipe.rotationDegrees != 0 && recipe.container != "mp4") {
            av_dict_set(&stream.metadata, "rotate", std::to_string(recipe.rotationDegrees).c_str(), 0);
        } else if (recipe.rotationDegrees != 0) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
            // Set with the clockwise angle (reading it back gives the
            // counter-clockwise one).
            if (matrix)
                av_display_rotation_set(matrix, recipe.rotationDegrees);
        }
    };
    auto fill = [&](AVCodecContext& encoder, AVFrame& frame, int index) {
        frame.format = encoder.pix_fmt;
        frame.width = encoder.width;
        frame.height = encoder.height;
        frame.pts = index;
        frame.quality = encoder.global_quality;
        if (av_frame_get_buffer(&frame, 0) < 0)
            return false;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                frame.data[0][y * frame.linesize[0] + x] = uint8_t(y < frame.height / 2 ? 235 : movieFrameLuma(index));
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < frame.height / 2; ++y)
                for (int x = 0; x < frame.width / 2; ++x)
                    frame.data[plane][y * frame.linesize[plane] + x] = 128;
        return true;
    };
    return detail::writeFile(
        path, recipe.container.c_str(), AV_CODEC_ID_MPEG4, recipe.frames, configure, fill, recipe.metadata);
}

} // namespace avfixtures
