/*
 * Encodes RGBA frames and interleaved 16-bit sound into an MP4 or Matroska file with libavformat,
 * libavcodec and libswscale. The constructor opens both encoders, both streams and the header, and
 * stops at the first failure, which TState::Error keeps. AddFrame and AddSound feed the encoders,
 * and Drain hands each packet they produce to av_interleaved_write_frame. Sound waits in Pending
 * until it fills a whole encoder frame. Finish, called directly or by the destructor, sends what
 * is left, flushes both encoders and writes the trailer; after that, new frames and sound are
 * ignored.
 */
#include "platform/video/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace zorvik {

namespace {

// These let unique_ptr free FFmpeg objects through free functions that take a pointer to the
// pointer.
struct TCodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct TPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TScaleDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The suffix test is case-sensitive, so a path ending in ".MP4" is rejected.
bool EndsWith(const std::string& s, const char* end)
{
    const std::string e(end);
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

} // namespace

struct TVideoWriter::TState {
    std::string Error;
    AVFormatContext* Format = nullptr;
    // Opened turns true once pb is open, so the destructor knows whether avio_closep applies.
    bool Opened = false, Finished = false;
    std::unique_ptr<AVCodecContext, TCodecDeleter> Video, Audio;
    AVStream *VideoStream = nullptr, *AudioStream = nullptr;
    std::unique_ptr<AVFrame, TFrameDeleter> Picture, Sound;
    std::unique_ptr<AVPacket, TPacketDeleter> Packet;
    std::unique_ptr<SwsContext, TScaleDeleter> Scale;
    std::vector<std::int16_t> Pending; // sound not yet a whole encoder frame
    // These are the next pts of each stream, counted in frames (time base 1/Fps) and in samples
    // (1/SampleRate).
    std::int64_t FramesOut = 0, SamplesOut = 0;
    int Width = 0, Height = 0, Channels = 2;

    // Keeps only the first message and always returns false, so a caller can write return
    // Fail(...).
    bool Fail(const std::string& What)
    {
        if (Error.empty())
            Error = What;
        return false;
    }

    // Everything the encoder has ready goes into the file.
    bool Drain(AVCodecContext* Codec, AVStream* Stream)
    {
        for (;;) {
            const int r = avcodec_receive_packet(Codec, Packet.get());
            // EAGAIN means the encoder wants more input, and EOF comes after a flush; both end the
            // drain without error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return Fail("encoding failed");
            // Packet times go from the codec's time base to the stream's, which the muxer may
            // change when it writes the header.
            av_packet_rescale_ts(Packet.get(), Codec->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            if (av_interleaved_write_frame(Format, Packet.get()) < 0)
                return Fail("writing the file failed");
        }
    }
    // A null Frame starts the encoder's flush, and Drain then runs until AVERROR_EOF.
    bool Send(AVCodecContext* Codec, AVStream* Stream, AVFrame* Frame)
    {
        if (avcodec_send_frame(Codec, Frame) < 0)
            return Fail("encoding failed");
        return Drain(Codec, Stream);
    }

    // One encoder frame of sound from the first Samples of Pending (fewer only at the end).
    bool SendSound(int Samples)
    {
        AVFrame* f = Sound.get();
        // Dropping the old buffer and allocating one for exactly Samples samples lets the short
        // last frame get a smaller buffer.
        av_frame_unref(f);
        f->nb_samples = Samples;
        f->format = Audio->sample_fmt;
        f->sample_rate = Audio->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &Audio->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0)
            return Fail("out of memory");
        const std::int16_t* in = Pending.data();
        // Planar float for the AAC case: value c of sample i, at in[i*Channels + c], goes to plane
        // c scaled by 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5. FLAC takes
        // interleaved S16, copied unchanged.
        if (Audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < Channels; ++c) {
                auto* out = reinterpret_cast<float*>(f->data[c]);
                for (int i = 0; i < Samples; ++i)
                    out[i] = static_cast<float>(in[i * Channels + c]) / 32768.0f;
            }
        } else {
            std::copy_n(in, Samples * Channels, reinterpret_cast<std::int16_t*>(f->data[0]));
        }
        // pts counts samples: after two 1024-sample frames the next pts is 2048.
        f->pts = SamplesOut;
        SamplesOut += Samples;
        // Only the samples just sent are removed; the rest waits for the next call.
        Pending.erase(Pending.begin(), Pending.begin() + Samples * Channels);
        return Send(Audio.get(), AudioStream, f);
    }
};

TVideoWriter::TVideoWriter(const std::string& Path, int Width, int Height, int Fps, int SampleRate, int Channels)
    : F(std::make_unique<TState>())
{
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are not for the terminal
    F->Width = Width, F->Height = Height, F->Channels = Channels;
    const bool mkv = EndsWith(Path, ".mkv");
    if (!mkv && !EndsWith(Path, ".mp4")) {
        F->Fail("the file name must end in .mp4 or .mkv");
        return;
    }
    // The container is chosen by name rather than guessed from Path.
    if (avformat_alloc_output_context2(&F->Format, nullptr, mkv ? "matroska" : "mp4", Path.c_str()) < 0) {
        F->Fail("no such container");
        return;
    }
    F->Packet.reset(av_packet_alloc());
    F->Picture.reset(av_frame_alloc());
    F->Sound.reset(av_frame_alloc());
    // A container that wants global headers needs the flag set on each encoder before it opens, so
    // the codec's extradata can go into the header.
    const bool globalHeader = (F->Format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) {
        F->Fail("FFmpeg has no H.264 encoder");
        return;
    }
    F->Video.reset(avcodec_alloc_context3(h264));
    AVCodecContext& v = *F->Video;
    v.width = Width;
    v.height = Height;
    v.time_base = {1, Fps};
    v.framerate = {Fps, 1};
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    // A keyframe every two seconds, for example every 60 frames at 30 fps.
    v.gop_size = Fps * 2;
    if (globalHeader)
        v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These are private encoder options, and their results are not checked.
    av_opt_set(v.priv_data, "preset", "veryfast", 0);
    av_opt_set(v.priv_data, "crf", "20", 0);
    if (avcodec_open2(&v, h264, nullptr) < 0) {
        F->Fail("the H.264 encoder does not open");
        return;
    }

    const AVCodec* sound = avcodec_find_encoder(mkv ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC);
    if (!sound) {
        F->Fail(mkv ? "FFmpeg has no FLAC encoder" : "FFmpeg has no AAC encoder");
        return;
    }
    F->Audio.reset(avcodec_alloc_context3(sound));
    AVCodecContext& a = *F->Audio;
    a.sample_rate = SampleRate;
    av_channel_layout_default(&a.ch_layout, Channels);
    a.sample_fmt = mkv ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    a.time_base = {1, SampleRate};
    // Only the AAC encoder gets a bit rate; FLAC is lossless.
    if (!mkv)
        a.bit_rate = 192000;
    if (globalHeader)
        a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(&a, sound, nullptr) < 0) {
        F->Fail("the sound encoder does not open");
        return;
    }

    F->VideoStream = avformat_new_stream(F->Format, nullptr);
    F->AudioStream = avformat_new_stream(F->Format, nullptr);
    if (!F->VideoStream || !F->AudioStream) {
        F->Fail("out of memory");
        return;
    }
    // Codec parameters are copied only after both encoders are open, so their extradata is already
    // filled in.
    avcodec_parameters_from_context(F->VideoStream->codecpar, &v);
    avcodec_parameters_from_context(F->AudioStream->codecpar, &a);
    F->VideoStream->time_base = v.time_base;
    F->AudioStream->time_base = a.time_base;
    // Opened is set before the header is written, so the destructor still closes pb if
    // avformat_write_header fails.
    if (avio_open(&F->Format->pb, Path.c_str(), AVIO_FLAG_WRITE) < 0) {
        F->Fail("cannot be written");
        return;
    }
    F->Opened = true;
    if (avformat_write_header(F->Format, nullptr) < 0) {
        F->Fail("the file's header cannot be written");
        return;
    }
    // Same size in and out: only the colour conversion and the chroma subsampling take place.
    F->Scale.reset(sws_getContext(Width, Height, AV_PIX_FMT_RGBA, Width, Height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr));
    F->Picture->format = AV_PIX_FMT_YUV420P;
    F->Picture->width = Width;
    F->Picture->height = Height;
    // A failure here leaves Ok() false, so AddFrame and AddSound do nothing and Finish returns
    // false.
    if (!F->Scale || av_frame_get_buffer(F->Picture.get(), 0) < 0)
        F->Fail("out of memory");
}

TVideoWriter::~TVideoWriter()
{
    // Finish runs first so that buffered sound and the encoders' delayed packets reach the file
    // before pb is closed. It does nothing if it has already run.
    Finish();
    if (F->Format) {
        if (F->Opened)
            avio_closep(&F->Format->pb);
        avformat_free_context(F->Format);
    }
}

bool TVideoWriter::Ok() const
{
    return F->Error.empty();
}

const std::string& TVideoWriter::Error() const
{
    return F->Error;
}

void TVideoWriter::AddFrame(std::span<const std::uint8_t> Rgba)
{
    // A buffer that is too short is dropped without an error; a longer one is read only up to
    // Width*Height*4 bytes.
    if (!Ok() || F->Finished || Rgba.size() < static_cast<std::size_t>(F->Width) * F->Height * 4)
        return;
    AVFrame* p = F->Picture.get();
    // The encoder may still hold the last frame's buffer; av_frame_make_writable copies it away if
    // so.
    if (av_frame_make_writable(p) < 0) {
        F->Fail("out of memory");
        return;
    }
    // The last row first: a negative stride turns OpenGL's bottom-up rows the right way.
    const int stride = 4 * F->Width;
    // At 640x480 the stride is 2560 and top = data + 2560*479: the last row in memory, which is
    // the top of the picture.
    const std::uint8_t* top = Rgba.data() + static_cast<std::ptrdiff_t>(stride) * (F->Height - 1);
    const int strides[1] = {-stride};
    sws_scale(F->Scale.get(), &top, strides, 0, F->Height, p->data, p->linesize);
    p->pts = F->FramesOut++;
    // A failure here is recorded in Error, and later calls then return early.
    F->Send(F->Video.get(), F->VideoStream, p);
}

void TVideoWriter::AddSound(std::span<const std::int16_t> Samples)
{
    if (!Ok() || F->Finished)
        return;
    F->Pending.insert(F->Pending.end(), Samples.begin(), Samples.end());
    // An encoder that reports a frame size of 0 gets 4096-sample frames. At AAC's 1024 samples and
    // 2 channels, a frame is sent once 2048 values are waiting.
    const int frame = F->Audio->frame_size > 0 ? F->Audio->frame_size : 4096;
    // Ok() ends the loop after a failed send, because a SendSound that fails before erasing would
    // leave Pending the same size forever.
    while (Ok() && F->Pending.size() >= static_cast<std::size_t>(frame * F->Channels))
        F->SendSound(frame);
}

bool TVideoWriter::Finish()
{
    // A second call reports the earlier outcome and writes nothing more.
    if (F->Finished)
        return Ok();
    F->Finished = true;
    // When setup failed nothing is flushed, but Finished still blocks any later input.
    if (!F->Opened || !F->Video || !F->Audio || !Ok())
        return false;
    // The remainder goes out as one short frame: 700 values with 2 channels become a 350-sample
    // frame.
    if (!F->Pending.empty())
        F->SendSound(static_cast<int>(F->Pending.size()) / F->Channels);
    F->Send(F->Video.get(), F->VideoStream, nullptr); // flush
    F->Send(F->Audio.get(), F->AudioStream, nullptr);
    // The trailer is written even if a flush failed, and Ok() still reports the first error.
    if (av_write_trailer(F->Format) < 0)
        F->Fail("the file's end cannot be written");
    return Ok();
}

} // namespace zorvik
