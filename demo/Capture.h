// Recording the show to a video file: offscreen, on the virtual clock, the music rendered in
// step with the frames. The same seed gives the same file's frames and sound on every run.
// A still (.ppm) steps the same clock to Seconds without drawing and writes the frame a
// recording draws at that time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zorvik::demo {

class TDataModule1;

struct TCaptureOptions {
    std::string Path;         // .mp4 (H.264 + AAC), .mkv (H.264 + FLAC), or .ppm: the one frame at Seconds
    bool Shaders = false;     // draw with the shader renderer of the browser (OpenGL ES 3.0)
    double Seconds = 30;
    int Fps = 50;             // 25, 50 or 100: every fourth, second or every 0.01 s step
    std::uint32_t Seed = 1;
    bool Progress = false;    // a progress bar on Out
};

// Answers the process exit status; says what went wrong on Out.
int Capture(TDataModule1& Show, const TCaptureOptions& Options, std::ostream& Out);

} // namespace zorvik::demo
