// renderer_time [FRAMES]: the desktop renderer (OpenGL 1.x) against the browser's shader
// renderer (OpenGL ES 3.0) on Mesa's software renderer, offscreen at 1024 x 768: the same
// city and camera path (seed 3, the frame handler stepped 0.01 s before each frame), each
// frame drawn and read back (which waits for it). Two rounds, the renderers taking turns;
// prints each run's mean and slowest tenth.
#include "demo/DataModule1.h"
#include "platform/app/OffscreenView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

const zorvik::TResourceTable& ProgramResources();

namespace {

using namespace zorvik;

void Run(TRendererKind Kind, int Frames)
{
    demo::TDataModule1 show(ProgramResources());
    show.Prepare(3);
    TOffscreenView view(show.ViewerWidth, show.ViewerHeight, Kind);
    if (!view.Ok()) {
        std::fprintf(stderr, "renderer_time: %s\n", view.Error().c_str());
        std::exit(1);
    }
    std::vector<double> ms;
    double t = 0;
    for (int i = 0; i < Frames + 20; ++i) {
        show.GLCadencer1Progress(0.01, t += 0.01);
        const auto start = std::chrono::steady_clock::now();
        view.Render(show.GLScene1, *show.GLCamera1, show.BackgroundColor);
        if (i >= 20) // the first frames build the meshes
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0, slow = 0;
    for (double v : ms)
        sum += v;
    const std::size_t tenth = std::max<std::size_t>(ms.size() / 10, 1);
    for (std::size_t i = ms.size() - tenth; i < ms.size(); ++i)
        slow += ms[i];
    std::printf("%-26s mean %6.2f ms, slowest tenth %6.2f ms (%d frames)\n",
                Kind == TRendererKind::Shaders ? "shaders (OpenGL ES 3.0):" : "fixed function (GL 1.x):",
                sum / double(ms.size()), slow / double(tenth), Frames);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 300;
    for (int round = 0; round < 2; ++round) {
        Run(TRendererKind::FixedFunction, frames);
        Run(TRendererKind::Shaders, frames);
    }
    return 0;
}
