/*
 * Records the show offscreen on a virtual clock, either as a video with its sound or as one still
 * frame. Capture validates the frame rate, opens an offscreen view of the chosen renderer, then
 * branches: a .ppm path goes to Still, anything else to a TVideoWriter. Both paths call RunOnClock
 * first, which prepares the show with the seed, detaches the on-screen viewer and starts a driven
 * soundtrack. It also hooks the clock's sound, timer and progress callbacks to the music engine
 * and the show's handlers. The clock then advances in 0.01 s steps, 100 per second, and only the
 * caller decides when a frame is drawn.
 */
#include "demo/Capture.h"

#include "demo/DataModule1.h"
#include "platform/app/OffscreenView.h"
#include "platform/app/VirtualClock.h"
#include "platform/terminal/RawTerminal.h"
#include "platform/video/VideoWriter.h"
#include "xm/mixer/MivoXM.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <ostream>
#include <vector>

namespace zorvik::demo {
namespace {

// frames done, speed and time left, on one line of the terminal
void ShowProgress(std::ostream& Out, std::int64_t Done, std::int64_t Total, double Elapsed)
{
    // Done and Elapsed give frames per wall-clock second, and the frames left divided by that give
    // seconds left. With 500 of 1500 frames done in 20 s, that is 25 frames/s and 40 s, shown as
    // "0:40". Zero elapsed time gives 0 for both.
    const double speed = Elapsed > 0 ? double(Done) / Elapsed : 0;
    const double left = speed > 0 ? double(Total - Done) / speed : 0;
    // The bar is 30 characters wide, so 500 of 1500 frames draws 10 '#'. Clamping Total to 1
    // avoids dividing by zero.
    const int bar = static_cast<int>(Done * 30 / std::max<std::int64_t>(Total, 1));
    char line[160];
    // The leading carriage return overwrites the same terminal line on each call.
    std::snprintf(line, sizeof line, "\r[%-30s] %lld/%lld frames, %.1f frames/s, %d:%02d left ",
                  std::string(static_cast<std::size_t>(bar), '#').c_str(), static_cast<long long>(Done),
                  static_cast<long long>(Total), speed, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    Out << line << std::flush;
}

bool WritePpm(const std::string& Path, const std::vector<std::uint8_t>& BottomUpRgba, int Width, int Height)
{
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", Width, Height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(Width) * 3);
    // The pixels come bottom-up while PPM rows run top-down, so rows are written from the last to
    // the first.
    for (int y = Height - 1; y >= 0; --y) {
        const std::uint8_t* p = BottomUpRgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) * 4;
        // Only the first three of each pixel's four bytes are kept, dropping alpha.
        for (std::size_t x = 0; x < static_cast<std::size_t>(Width); ++x)
            for (std::size_t k = 0; k < 3; ++k)
                row[x * 3 + k] = p[x * 4 + k];
        std::fwrite(row.data(), 1, row.size(), f);
    }
    // Buffered write errors can surface only when the file is closed, so fclose's result decides
    // success.
    return std::fclose(f) == 0;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The comparison is case-sensitive, so "shot.PPM" is not treated as a still.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

namespace {

// The show on the virtual clock: each step renders its music (handed to Heard, when given),
// fires the message timer when due and runs the frame handler.
void RunOnClock(TDataModule1& Show, std::uint32_t Seed, TVirtualClock& Clock, std::vector<std::int16_t>& Sound,
                std::function<void(std::span<const std::int16_t>)> Heard)
{
    // The same seed builds the same city and random stream, which makes recordings repeatable.
    Show.Prepare(Seed);
    // The virtual clock stands in as the message timer, so the message handler reaches the clock
    // rather than a real timer.
    Show.AsyncTimer1 = &Clock;
    // Offscreen capture has no on-screen viewer for the handlers to reach.
    Show.GLFullScreenViewer1 = nullptr;
    // Driven mode opens no sound device; the music is rendered only when OnSound asks for it.
    Show.StartSoundtrack(true);
    // Room for one step's frames, two samples each. The lambda holds Sound by reference, so the
    // caller's vector must live as long as the clock.
    Sound.assign(static_cast<std::size_t>(Clock.FramesPerStep()) * 2, 0);
    Clock.OnSound = [&Sound, Heard = std::move(Heard)](std::int32_t Frames) {
        // Without a music engine nothing is rendered and Heard is not called.
        if (!MusicEngine)
            return;
        MusicEngine->Render(Sound.data(), Frames);
        if (Heard)
            Heard(std::span(Sound).first(static_cast<std::size_t>(Frames) * 2));
    };
    Clock.OnTimer = [&Show] { Show.AsyncTimer1Timer(); };
    Clock.OnProgress = [&Show](double DeltaTime, double NewTime) { Show.GLCadencer1Progress(DeltaTime, NewTime); };
}

// The clock stepped to the time without drawing, then the one frame.
int Still(TDataModule1& Show, const TCaptureOptions& Options, TOffscreenView& View, std::ostream& Out)
{
    TVirtualClock clock(44100);
    std::vector<std::int16_t> sound;
    RunOnClock(Show, Options.Seed, clock, sound, nullptr);
    // A negative time counts as 0, and the result rounds to the nearest step: 12.345 s gives 1235
    // steps.
    const auto steps = static_cast<std::int64_t>(std::llround(std::max(Options.Seconds, 0.0) * 100));
    // Stepping without drawing still runs the frame handler and timer each step, so the state
    // matches what a recording would draw at that step.
    while (clock.Steps() < steps)
        clock.Step();
    const auto& pixels = View.Render(Show.GLScene1, *Show.GLCamera1, Show.BackgroundColor);
    // The soundtrack stops before the file is written, whether or not the write succeeds.
    Show.StopSoundtrack();
    if (!WritePpm(Options.Path, pixels, Show.ViewerWidth, Show.ViewerHeight)) {
        Out << "zorvik: " << Options.Path << ": cannot be written\n";
        return 1;
    }
    return 0;
}

} // namespace

int Capture(TDataModule1& Show, const TCaptureOptions& Options, std::ostream& Out)
{
    // A bad option answers 2, while failures to draw or write answer 1.
    if (Options.Fps != 25 && Options.Fps != 50 && Options.Fps != 100) {
        Out << "zorvik: --fps must be 25, 50 or 100\n";
        return 2;
    }
    // The view is opened before the .ppm test because both the still and the video draw with it.
    TOffscreenView view(Show.ViewerWidth, Show.ViewerHeight,
                        Options.Shaders ? TRendererKind::Shaders : TRendererKind::FixedFunction);
    if (!view.Ok()) {
        Out << "zorvik: no offscreen drawing: " << view.Error() << "\n";
        return 1;
    }
    constexpr int kRate = 44100;
    if (EndsWith(Options.Path, ".ppm"))
        return Still(Show, Options, view, Out);
    TVideoWriter writer(Options.Path, Show.ViewerWidth, Show.ViewerHeight, Options.Fps, kRate, 2);
    if (!writer.Ok()) {
        Out << "zorvik: " << Options.Path << ": " << writer.Error() << "\n";
        return 1;
    }

    TVirtualClock clock(kRate);
    std::vector<std::int16_t> sound;
    RunOnClock(Show, Options.Seed, clock, sound, [&writer](std::span<const std::int16_t> Heard) { writer.AddSound(Heard); });

    // Steps per video frame: 4 at 25 fps, 2 at 50 and 1 at 100.
    const int every = 100 / Options.Fps;
    // The length is cut to whole frames: 10.03 s at 25 fps gives 1003 steps, then 1000, which is
    // 250 frames.
    const auto steps = static_cast<std::int64_t>(std::llround(std::max(Options.Seconds, 0.0) * 100)) / every * every;
    const std::int64_t frames = steps / every;
    const auto started = std::chrono::steady_clock::now();
    TRawTerminal terminal; // Escape, q or Ctrl-C end the file at the current frame
    std::int64_t done = 0;
    // Writer.Ok() is checked each pass, so a failed write ends the loop and Finish reports the
    // error.
    while (clock.Steps() < steps && writer.Ok()) {
        // A stop request is honoured only on a frame boundary, so the file never holds sound steps
        // past its last drawn frame.
        if (clock.Steps() % every == 0 && terminal.StopRequested())
            break;
        clock.Step();
        // A frame is drawn only after a step that lands on a multiple of every, so at 50 fps the
        // frames come after steps 2, 4, 6 and so on.
        if (clock.Steps() % every != 0)
            continue;
        writer.AddFrame(view.Render(Show.GLScene1, *Show.GLCamera1, Show.BackgroundColor));
        ++done;
        // Progress is printed once per second of video, every Fps frames, and once more on the
        // last frame.
        if (Options.Progress && (done % Options.Fps == 0 || done == frames))
            ShowProgress(Out, done, frames,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    // The music stops before Finish so no rendering runs while the file is closed.
    Show.StopSoundtrack();
    if (Options.Progress)
        Out << "\n";
    if (!writer.Finish()) {
        Out << "zorvik: " << Options.Path << ": " << writer.Error() << "\n";
        return 1;
    }
    // The elapsed time includes Finish, so the speed reported is for the whole file.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    // The video's length is frames divided by fps: 250 frames at 25 fps is 10.00 s.
    std::snprintf(line, sizeof line, "%s: %lld frames (%.2f s at %d fps) in %.1f s, %.1f frames/s\n",
                  Options.Path.c_str(), static_cast<long long>(done), double(done) / Options.Fps, Options.Fps,
                  elapsed, elapsed > 0 ? double(done) / elapsed : 0.0);
    Out << line;
    return 0;
}

} // namespace zorvik::demo
