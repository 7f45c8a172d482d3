/*
 * Drives a WebGL 2 canvas under Emscripten. Activate creates the context once and a new renderer
 * each time, starts the browser's animation-frame loop and registers the input callbacks;
 * Deactivate clears FActive, and the loop stops at its next frame. AnimationFrame passes the page
 * time in seconds to OnFrame. The input callbacks reach OnMouseDown, OnMouseUp and OnKey only
 * while the view is active. Render draws a scene with the current renderer and counts frames.
 */
#include "platform/web/WebView.h"

#include "platform/render/GlesRenderer.h"

#include <emscripten/html5.h>

namespace zorvik {

TWebView::TWebView(std::string CanvasSelector, int Width, int Height, bool Preserve)
    : FCanvas(std::move(CanvasSelector)), FWidth(Width), FHeight(Height), FPreserve(Preserve)
{
}

TWebView::~TWebView()
{
    // First the callbacks that carry this are removed, then the renderer is freed while the
    // context still exists, and only then is the context destroyed.
    Deactivate();
    Listen(false);
    FRenderer.reset();
    if (FContext)
        emscripten_webgl_destroy_context(FContext);
}

bool TWebView::MakeContext()
{
    if (!FContext) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.majorVersion = 2;
        a.minorVersion = 0;
        a.alpha = false;     // the picture is opaque, as on the desktop: no page behind it
        a.depth = true;
        a.stencil = false;
        a.antialias = false; // as the desktop's context: no multisampling
        a.premultipliedAlpha = false;
        a.preserveDrawingBuffer = FPreserve;
        a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        emscripten_set_canvas_element_size(FCanvas.c_str(), FWidth, FHeight);
        FContext = emscripten_webgl_create_context(FCanvas.c_str(), &a);
        // A failed create gives a non-positive handle. FContext goes back to 0 so that a later
        // activation tries again.
        if (FContext <= 0) {
            FContext = 0;
            FFailure = "this browser has no WebGL 2";
            return false;
        }
    }
    emscripten_webgl_make_context_current(FContext);
    // A new show gets a new renderer: its caches are keyed by the old scene's objects.
    auto renderer = std::make_unique<TGlesRenderer>();
    if (!renderer->Error().empty()) {
        FFailure = "the shaders did not build: " + renderer->Error();
        return false;
    }
    FRenderer = std::move(renderer);
    return true;
}

bool TWebView::Activate()
{
    if (FActive)
        return true;
    if (!MakeContext())
        return false;
    FActive = true;
    Listen(true);
    // No loop starts unless OnFrame is set at activation. If Activate follows Deactivate before
    // the old loop's next frame, FLoopRunning is still true, so the old loop simply carries on and
    // no second loop starts.
    if (OnFrame && !FLoopRunning) {
        FLoopRunning = true;
        emscripten_request_animation_frame_loop(&TWebView::AnimationFrame, this);
    }
    return true;
}

void TWebView::Deactivate()
{
    if (!FActive)
        return;
    FActive = false; // the frame loop ends at its next frame
    if (OnDeactivated)
        OnDeactivated();
}

int TWebView::AnimationFrame(double Milliseconds, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    if (v.FActive && v.OnFrame)
        v.OnFrame(Milliseconds / 1000);
    // Returning false ends the browser's loop. FLoopRunning follows it so that Activate knows
    // whether a new loop is needed.
    v.FLoopRunning = v.FActive;
    return v.FLoopRunning;
}

void TWebView::Render(const TScene& Scene, const TCamera& Camera, TColor Background)
{
    if (!FRenderer)
        return;
    emscripten_webgl_make_context_current(FContext);
    FRenderer->Render(Scene, Camera, Background, FWidth, FHeight, FWidth, FHeight);
    ++FFrames;
}

namespace {

EM_BOOL MouseDown(int, const EmscriptenMouseEvent*, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    if (v.Active() && v.OnMouseDown)
        v.OnMouseDown();
    return true;
}

EM_BOOL MouseUp(int, const EmscriptenMouseEvent*, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    if (v.Active() && v.OnMouseUp)
        v.OnMouseUp();
    return false;
}

EM_BOOL TouchStart(int, const EmscriptenTouchEvent*, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    if (v.Active() && v.OnMouseDown)
        v.OnMouseDown();
    return true; // no mouse events made up from the touch, no scrolling
}

EM_BOOL TouchEnd(int, const EmscriptenTouchEvent* e, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    bool held = false; // another finger still on the canvas keeps the wheel
    // A touch counts as held only if it did not change in this event and is on the canvas. When
    // one of two fingers lifts, the other is unchanged, so held stays true.
    for (int i = 0; i < e->numTouches; ++i)
        held = held || (!e->touches[i].isChanged && e->touches[i].onTarget);
    if (!held && v.Active() && v.OnMouseUp)
        v.OnMouseUp();
    return false;
}

EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void* View)
{
    auto& v = *static_cast<TWebView*>(View);
    // Auto-repeat is ignored, so a key held down acts once. OnKey's answer is returned as whether
    // the event was handled.
    if (!v.Active() || !v.OnKey || e->repeat)
        return false;
    return v.OnKey(static_cast<int>(e->keyCode));
}

} // namespace

void TWebView::Listen(bool On)
{
    if (On == FListening)
        return;
    FListening = On;
    const char* canvas = FCanvas.c_str();
    // Unregistering passes null user data and null callbacks for the same targets.
    void* self = On ? this : nullptr;
    emscripten_set_mousedown_callback(canvas, self, true, On ? MouseDown : nullptr);
    // Releases are watched on the window, so a release outside the canvas still reaches OnMouseUp;
    // presses count only on the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, On ? MouseUp : nullptr);
    emscripten_set_touchstart_callback(canvas, self, true, On ? TouchStart : nullptr);
    emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, On ? TouchEnd : nullptr);
    emscripten_set_touchcancel_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, On ? TouchEnd : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, On ? KeyDown : nullptr);
}

} // namespace zorvik
