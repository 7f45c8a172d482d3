/*
 * Each call drains SDL's event queue: keystrokes go to the one keyboard hook, mouse buttons go to
 * the mouse callbacks, and close requests deactivate the viewer. It then runs a due timer event,
 * if any. Last, it feeds the cadencer the seconds since construction and calls OnFrameDrawn only
 * when a step was taken and the viewer is still active.
 */
#include "platform/app/Application.h"

#include <SDL.h>

#include <thread>

namespace zorvik {

TApplication::TApplication()
{
    // Keeps SDL from installing its own signal handlers, so SIGINT and SIGTERM are not turned into
    // SDL_QUIT events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only events here; the viewer starts video itself when activated.
    SDL_Init(SDL_INIT_EVENTS);
}

TApplication::~TApplication()
{
    SDL_Quit();
}

int TApplication::SetKeyboardHook(THook Hook)
{
    FHook = std::move(Hook);
    // Only one hook is held. Setting replaces the previous one and returns a fresh handle, so
    // removing with an older handle (1 after a second set returned 2) leaves the current hook in
    // place.
    return ++FHookHandle;
}

void TApplication::RemoveKeyboardHook(int Handle)
{
    if (Handle == FHookHandle)
        FHook = nullptr;
}

void TApplication::ProcessMessages()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Every keystroke goes to the hook first; what it swallows reaches nothing else,
            // and the viewer takes no keystrokes of its own.
            if (FHook) {
                const SDL_Keycode key = e.key.keysym.sym;
                // Escape becomes 27; other keycodes keep their low 16 bits, so 'a' stays 97.
                const std::uintptr_t virtualKey = key == SDLK_ESCAPE ? 27u : static_cast<std::uintptr_t>(key & 0xFFFF);
                FHook(0, virtualKey, e.type == SDL_KEYUP ? std::intptr_t{1} << 31 : 0);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (OnMouseDown)
                OnMouseDown();
            break;
        case SDL_MOUSEBUTTONUP:
            if (OnMouseUp)
                OnMouseUp();
            if (OnClick)
                OnClick();
            break;
        case SDL_QUIT:
            if (Viewer)
                Viewer->Deactivate(); // a close request deactivates the viewer
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && Viewer)
                Viewer->Deactivate();
            break;
        default: break;
        }
    }
    if (Timer && OnTimer)
        Timer->Dispatch(OnTimer);
    if (Cadencer && Viewer && Viewer->Active()) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
        // Active is tested again so no frame is drawn if the viewer went inactive during the step.
        if (Cadencer->Progress(now) && OnFrameDrawn && Viewer->Active())
            OnFrameDrawn();
    }
}

void TApplication::Sleep(int Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

void TApplication::ShowError(const std::string& Message)
{
    // If the box cannot be shown, the text goes to SDL's log instead.
    const std::string text = Message + ".";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, FTitle.c_str(), text.c_str(), nullptr) != 0)
        SDL_Log("%s: %s", FTitle.c_str(), text.c_str());
}

} // namespace zorvik
