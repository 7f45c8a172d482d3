// Drawing the show without a window: an OpenGL context of SDL's offscreen driver (Mesa's
// software renderer, no display needed) and a framebuffer object of our own, from which
// each frame's pixels are read. Nothing is presented, so nothing piles up between frames.
// It draws with the desktop renderer (OpenGL 1.x) or, in an OpenGL ES 3.0 context, with the
// shader renderer the browser uses (to compare the two and to time them).
#pragma once

#include "platform/render/IRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace zorvik {

enum class TRendererKind { FixedFunction, Shaders };

class TOffscreenView {
public:
    TOffscreenView(int Width, int Height, TRendererKind Kind = TRendererKind::FixedFunction);
    ~TOffscreenView();
    TOffscreenView(const TOffscreenView&) = delete;
    TOffscreenView& operator=(const TOffscreenView&) = delete;

    bool Ok() const { return FError.empty(); }
    const std::string& Error() const { return FError; }
    // Draws the scene and answers its Width x Height RGBA pixels, the bottom row first.
    const std::vector<std::uint8_t>& Render(const TScene& Scene, const TCamera& Camera, TColor Background);

private:
    int FWidth, FHeight;
    std::string FError;
    SDL_Window* FWindow = nullptr;
    void* FContext = nullptr;
    unsigned FFramebuffer = 0, FColour = 0, FDepth = 0;
    std::unique_ptr<IRenderer> FRenderer;
    std::vector<std::uint8_t> FPixels;
};

} // namespace zorvik
