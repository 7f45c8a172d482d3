// Recording the show to a video file: offscreen, on the virtual clock, the music rendered in
// step with the frames. The same seed gives the same file's frames and sound on every run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zorvik::demo {

class TDataModule1;

struct TCaptureOptions {
    std::string Path;         // .mp4 (H.264 + AAC) or .mkv (H.264 + FLAC)
    double Seconds = 30;
    int Fps = 50;             // 25, 50 or 100: every fourth, second or every 0.01 s step
    std::uint32_t Seed = 1;
    bool Progress = false;    // a progress bar on Out
};

// Answers the process exit status; says what went wrong on Out.
int Capture(TDataModule1& Show, const TCaptureOptions& Options, std::ostream& Out);

} // namespace zorvik::demo
