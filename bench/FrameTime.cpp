// frame_time [FRAMES]: the time to step and draw one 1024 x 768 frame of the show (the
// frame handler, the drawing and the presentation), on whatever GL the display offers
// (Mesa's software renderer here). Prints the mean, the slowest tenth and the slowest
// frame, and the processor time all the process's threads (the renderer's own among them)
// spent on a frame. The same city and camera path on every run; bench/frame_instructions
// counts the instructions of the measured frames under callgrind.
#include "demo/DataModule1.h"
#include "platform/app/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

const zorvik::TResourceTable& ProgramResources();

namespace {

using namespace zorvik;

struct TRun {
    demo::TDataModule1& Show;
    TFullScreenViewer& Viewer;
    double Time = 0;
    std::vector<double> Milliseconds;

    void Frame()
    {
        const auto start = std::chrono::steady_clock::now();
        Show.GLCadencer1Progress(0.01, Time += 0.01);
        Viewer.Render(Show.GLScene1, *Show.GLCamera1, Show.BackgroundColor);
        Milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
};

double ProcessorMilliseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The frames measured; kept apart so that callgrind can count only them.
__attribute__((noinline)) void MeasuredFrames(TRun& Run, int Frames)
{
    for (int i = 0; i < Frames; ++i)
        Run.Frame();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 300;
    TApplication application;
    demo::TDataModule1 show(ProgramResources());
    TFullScreenViewer viewer("-=Zorvik=- frame time", show.ViewerWidth, show.ViewerHeight);
    show.Prepare(20071216); // the same city every time
    if (!viewer.Activate()) {
        std::fprintf(stderr, "frame_time: no 1024 x 768 display\n");
        return 1;
    }
    TRun run{show, viewer, 0, {}};
    for (int i = 0; i < 200; ++i) // the camera closes in on the car first
        show.GLCadencer1Progress(0.01, run.Time += 0.01);
    for (int i = 0; i < 20; ++i) // the driver builds its shaders on the first frames
        run.Frame();
    run.Milliseconds.clear();
    const double processorStart = ProcessorMilliseconds();
    MeasuredFrames(run, frames);
    const double processor = (ProcessorMilliseconds() - processorStart) / frames;
    viewer.Deactivate();
    std::vector<double>& ms = run.Milliseconds;
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    std::printf("%d frames of 1024 x 768: %.2f ms a frame on average, 90th percentile %.2f ms, slowest %.2f ms; "
                "processor time %.2f ms a frame; %zu blocks\n",
                frames, sum / frames, ms[ms.size() * 9 / 10], ms.back(), processor, show.Blocks.size());
    return 0;
}
