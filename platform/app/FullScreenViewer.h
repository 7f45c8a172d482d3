// The full-screen viewer on SDL2: a borderless, top-most, cursorless window covering the
// display at 1024 x 768 with 32 bits a pixel (the display is switched only when it is not
// already in that mode, and restored at the end), an OpenGL context with double buffer,
// depth and stencil, waiting for the vertical retrace where the driver allows.
#pragma once

#include "platform/app/PlatformInterfaces.h"
#include "platform/app/DisplayMode.h"
#include "platform/render/Renderer.h"

#include <memory>

struct SDL_Window;

namespace zorvik {

class TFullScreenViewer final : public IFullScreenViewer {
public:
    // Windowed: an ordinary window of that size instead, the display mode untouched.
    TFullScreenViewer(const std::string& Title, int Width, int Height, bool Windowed = false);
    ~TFullScreenViewer() override;
    TFullScreenViewer(const TFullScreenViewer&) = delete;
    TFullScreenViewer& operator=(const TFullScreenViewer&) = delete;

    bool Activate() override;
    void Deactivate() override;
    bool Active() const override { return FActive; }
    // Why the last Activate failed (SDL's words), or empty.
    const std::string& Failure() const { return FFailure; }

    // Draws the scene from the camera and presents it.
    void Render(const TScene& Scene, const TCamera& Camera, TColor Background);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    std::string FTitle;
    std::string FFailure;
    int FWidth, FHeight;
    bool FWindowed;
    bool FActive = false;
    SDL_Window* FWindow = nullptr;
    void* FContext = nullptr;
    std::unique_ptr<IDisplay> FDisplay;
    TDisplayModeSwitch FModeSwitch;
    std::unique_ptr<TRenderer> FRenderer;
};

} // namespace zorvik
