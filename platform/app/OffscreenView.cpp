/*
 * Renders scenes without a visible window and reads the pixels back. The constructor uses SDL's
 * offscreen video driver to make a hidden window and GL context, then builds a framebuffer with
 * RGBA8 colour and depth-stencil renderbuffers of the given size, then picks the renderer. The
 * first failure records FError and ends construction early, leaving later members unset. Render
 * draws into that framebuffer and copies the image into one buffer that is reused on each call.
 */
#include "platform/app/OffscreenView.h"

#include "platform/render/GlesRenderer.h"
#include "platform/render/Renderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

namespace zorvik {

TOffscreenView::TOffscreenView(int Width, int Height, TRendererKind Kind) : FWidth(Width), FHeight(Height)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        FError = SDL_GetError();
        return;
    }
    // Clears attributes set earlier so they don't shape this context; the reset after creation
    // keeps the ES request from reaching later contexts.
    SDL_GL_ResetAttributes();
    if (Kind == TRendererKind::Shaders) {
        // The shader renderer gets an OpenGL ES 3.0 context; the other kind takes the driver's
        // default.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    FWindow = SDL_CreateWindow("offscreen", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    FContext = FWindow ? SDL_GL_CreateContext(FWindow) : nullptr;
    SDL_GL_ResetAttributes();
    if (!FContext) {
        FError = SDL_GetError();
        return;
    }
    glGenFramebuffers(1, &FFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    glGenRenderbuffers(1, &FColour);
    glBindRenderbuffer(GL_RENDERBUFFER, FColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColour);
    glGenRenderbuffers(1, &FDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, FDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        FError = "the OpenGL driver has no framebuffer of that size";
        return;
    }
    if (Kind == TRendererKind::Shaders) {
        auto shaders = std::make_unique<TGlesRenderer>();
        if (!shaders->Error().empty()) {
            FError = "the shaders did not build: " + shaders->Error();
            return;
        }
        FRenderer = std::move(shaders);
    } else {
        FRenderer = std::make_unique<TRenderer>();
    }
    // Four bytes a pixel: 640 x 480 gives 1,228,800 bytes, computed in size_t so large sizes do
    // not overflow int.
    FPixels.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4);
}

TOffscreenView::~TOffscreenView()
{
    // The renderer goes first, while the context it drew with still exists.
    FRenderer.reset();
    if (FContext) {
        glDeleteRenderbuffers(1, &FDepth);
        glDeleteRenderbuffers(1, &FColour);
        glDeleteFramebuffers(1, &FFramebuffer);
        SDL_GL_DeleteContext(FContext);
    }
    if (FWindow)
        SDL_DestroyWindow(FWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const std::vector<std::uint8_t>& TOffscreenView::Render(const TScene& Scene, const TCamera& Camera, TColor Background)
{
    // After a failed construction, the buffer comes back untouched, empty if construction stopped
    // before the resize.
    if (!Ok())
        return FPixels;
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    FRenderer->Render(Scene, Camera, Background, FWidth, FHeight, FWidth, FHeight);
    // Rows are read without padding. They start at the bottom of the image, as glReadPixels counts
    // from the lower left.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, FPixels.data());
    return FPixels;
}

} // namespace zorvik
