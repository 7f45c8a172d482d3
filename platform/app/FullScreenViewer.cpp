#include "platform/app/FullScreenViewer.h"

#include <SDL.h>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zorvik {
namespace {

// The first display through SDL.
class TSdlDisplay final : public IDisplay {
public:
    TDisplayMode Current() const override
    {
        SDL_DisplayMode m{};
        SDL_GetCurrentDisplayMode(0, &m);
        return From(m);
    }
    std::vector<TDisplayMode> Modes() const override
    {
        std::vector<TDisplayMode> modes;
        for (const SDL_DisplayMode& m : SdlModes())
            modes.push_back(From(m));
        return modes;
    }
    bool Switch(const TDisplayMode& Mode) override
    {
        // SDL switches when the full-screen window with this mode is shown.
        for (const SDL_DisplayMode& m : SdlModes())
            if (From(m) == Mode) {
                FWanted = m;
                return true;
            }
        return false;
    }
    void Restore(const TDisplayMode&) override {} // SDL restores the desktop's mode with the window
    const SDL_DisplayMode& Wanted() const { return FWanted; }

private:
    static std::vector<SDL_DisplayMode> SdlModes()
    {
        std::vector<SDL_DisplayMode> modes;
        for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i)
            if (SDL_DisplayMode m{}; SDL_GetDisplayMode(0, i, &m) == 0)
                modes.push_back(m);
        return modes;
    }
    static TDisplayMode From(const SDL_DisplayMode& m) { return {m.w, m.h, int(SDL_BYTESPERPIXEL(m.format)), m.refresh_rate}; }
    SDL_DisplayMode FWanted{};
};

// A software GL driver allocates and frees a few megabytes for every frame it draws. By
// default the C library hands the freed top of the heap back to the system at once, and
// the next frame takes it again page by page: thousands of page faults a second. Keeping
// up to 64 MiB of freed memory for reuse (and allocating blocks below 32 MiB from the
// heap) removes them; the process keeps at most that much more.
void KeepFreedFrameMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace

TFullScreenViewer::TFullScreenViewer(const std::string& Title, int Width, int Height, bool Windowed)
    : FTitle(Title), FWidth(Width), FHeight(Height), FWindowed(Windowed), FDisplay(std::make_unique<TSdlDisplay>())
{
}

TFullScreenViewer::~TFullScreenViewer()
{
    Deactivate();
}

bool TFullScreenViewer::Activate()
{
    if (FActive)
        return true;
    FFailure.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        FFailure = SDL_GetError();
        return false;
    }
    KeepFreedFrameMemory();
    if (!FWindowed && !FModeSwitch.Enter(*FDisplay, FWidth, FHeight, 4)) {
        FFailure = "no display mode of " + std::to_string(FWidth) + " x " + std::to_string(FHeight) + " with 32 bits a pixel";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    const Uint32 fullscreen = FModeSwitch.Switched() ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    const Uint32 style = FWindowed ? Uint32{SDL_WINDOW_SHOWN} : SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | fullscreen;
    FWindow = SDL_CreateWindow(FTitle.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, FWidth, FHeight,
                               SDL_WINDOW_OPENGL | style);
    if (!FWindow) {
        FFailure = SDL_GetError();
        FModeSwitch.Leave(*FDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (FModeSwitch.Switched()) {
        SDL_DisplayMode mode = static_cast<TSdlDisplay&>(*FDisplay).Wanted();
        SDL_SetWindowDisplayMode(FWindow, &mode);
    }
    FContext = SDL_GL_CreateContext(FWindow);
    if (!FContext) {
        FFailure = SDL_GetError();
        SDL_DestroyWindow(FWindow);
        FWindow = nullptr;
        FModeSwitch.Leave(*FDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetSwapInterval(1); // wait for the vertical retrace where the driver can
    SDL_ShowCursor(SDL_DISABLE);
    FRenderer = std::make_unique<TRenderer>();
    FActive = true;
    return true;
}

void TFullScreenViewer::Deactivate()
{
    if (!FActive)
        return;
    FActive = false;
    FRenderer.reset();
    SDL_GL_DeleteContext(FContext);
    FContext = nullptr;
    SDL_DestroyWindow(FWindow);
    FWindow = nullptr;
    FModeSwitch.Leave(*FDisplay);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TFullScreenViewer::Render(const TScene& Scene, const TCamera& Camera, TColor Background)
{
    if (!FActive)
        return;
    int w = FWidth, h = FHeight;
    SDL_GL_GetDrawableSize(FWindow, &w, &h);
    FRenderer->Render(Scene, Camera, Background, w, h, FWidth, FHeight);
    SDL_GL_SwapWindow(FWindow);
}

} // namespace zorvik
