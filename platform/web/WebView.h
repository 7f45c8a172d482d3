// The browser's viewer: a canvas with a WebGL 2 context whose drawing buffer is the show's
// 1024 x 768 (the page's style scales it to the window keeping 4:3), drawn with the shader
// renderer; the frame loop on requestAnimationFrame; the mouse buttons and touches on the
// canvas, and keystrokes on the window. Activate starts the frame loop, Deactivate (Escape,
// the page's stop) ends it and tells the page (OnDeactivated). Everything on the page's
// thread.
#pragma once

#include "platform/app/PlatformInterfaces.h"
#include "platform/render/IRenderer.h"

#include <functional>
#include <memory>
#include <string>

namespace zorvik {

class TWebView final : public IFullScreenViewer {
public:
    // CanvasSelector: "#canvas". Preserve keeps the drawing after it is shown (a still).
    TWebView(std::string CanvasSelector, int Width, int Height, bool Preserve);
    ~TWebView() override;
    TWebView(const TWebView&) = delete;
    TWebView& operator=(const TWebView&) = delete;

    bool Activate() override;
    void Deactivate() override;
    bool Active() const override { return FActive; }
    // Why the WebGL 2 context or the shaders could not be made, or empty.
    const std::string& Failure() const { return FFailure; }

    // Called once a frame of the display with the page's clock in seconds, while active.
    std::function<void(double Seconds)> OnFrame;
    std::function<void()> OnMouseDown, OnMouseUp, OnDeactivated;
    // Keystrokes: the key's code (27 for Escape, upper-case letters as their character);
    // answers whether the page should not see it.
    std::function<bool(int Key)> OnKey;

    // Draws the scene into the canvas (the browser shows it when the frame's work is done).
    void Render(const TScene& Scene, const TCamera& Camera, TColor Background);
    long Frames() const { return FFrames; }

private:
    bool MakeContext();
    void Listen(bool On);
    static int AnimationFrame(double Milliseconds, void* View); // EM_BOOL

    std::string FCanvas;
    int FWidth, FHeight;
    bool FPreserve;
    bool FActive = false;
    bool FListening = false;
    bool FLoopRunning = false; // a requestAnimationFrame loop is registered
    std::string FFailure;
    int FContext = 0; // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::unique_ptr<IRenderer> FRenderer;
    long FFrames = 0;
};

} // namespace zorvik
