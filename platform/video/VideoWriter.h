// Writes a video file with FFmpeg's libraries: RGBA frames as H.264 (yuv420p) and 16-bit
// stereo sound as AAC (".mp4") or FLAC (".mkv", lossless).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zorvik {

class TVideoWriter {
public:
    // Opens Path for Width x Height frames at Fps and sound at SampleRate with Channels.
    // Ok() tells whether it could; Error() why not.
    TVideoWriter(const std::string& Path, int Width, int Height, int Fps, int SampleRate, int Channels);
    ~TVideoWriter();
    TVideoWriter(const TVideoWriter&) = delete;
    TVideoWriter& operator=(const TVideoWriter&) = delete;

    bool Ok() const;
    const std::string& Error() const;
    // One frame of Width x Height RGBA pixels, the bottom row first (as OpenGL reads them).
    void AddFrame(std::span<const std::uint8_t> Rgba);
    // Interleaved samples, any number of frames at a time.
    void AddSound(std::span<const std::int16_t> Samples);
    // Writes what is still buffered and closes the file; answers whether all went well.
    bool Finish();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

} // namespace zorvik
