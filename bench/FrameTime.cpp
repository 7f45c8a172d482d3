// frame_time [FRAMES]: the time to step and draw one 1024 x 768 frame of the show (the
// frame handler, the drawing and the presentation), on whatever GL the display offers
// (Mesa's software renderer here). Prints the mean and the slowest tenth.
#include "demo/DataModule1.h"
#include "platform/app/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

const zorvik::TResourceTable& ProgramResources();

int main(int argc, char** argv)
{
    using namespace zorvik;
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 300;
    TApplication application;
    demo::TDataModule1 show(ProgramResources());
    TFullScreenViewer viewer("-=Zorvik=- frame time", show.ViewerWidth, show.ViewerHeight);
    show.Prepare(20071216); // the same city every time
    if (!viewer.Activate()) {
        std::fprintf(stderr, "frame_time: no 1024 x 768 display\n");
        return 1;
    }
    double t = 0;
    for (int i = 0; i < 200; ++i) // the camera closes in on the car first
        show.GLCadencer1Progress(0.01, t += 0.01);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        show.GLCadencer1Progress(0.01, t += 0.01);
        viewer.Render(show.GLScene1, *show.GLCamera1, show.BackgroundColor);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    viewer.Deactivate();
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    std::printf("%d frames of 1024 x 768: %.2f ms a frame on average, 90th percentile %.2f ms, %zu blocks\n", frames,
                sum / frames, ms[ms.size() * 9 / 10], show.Blocks.size());
    return 0;
}
