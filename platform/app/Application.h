// The application object on SDL2: the title, message processing (keystrokes through the
// hook first, mouse buttons and close requests to the viewer's handlers, timer events, and
// a frame whenever the frame clock steps), and the error box.
#pragma once

#include "platform/app/PlatformInterfaces.h"
#include "platform/app/AsyncTimer.h"
#include "platform/app/Cadencer.h"
#include "platform/app/FullScreenViewer.h"

#include <chrono>
#include <functional>

namespace zorvik {

class TApplication final : public IApplication {
public:
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void SetTitle(const std::string& Title) override { FTitle = Title; }
    const std::string& Title() const override { return FTitle; }
    void ProcessMessages() override;
    void Sleep(int Milliseconds) override;
    int SetKeyboardHook(THook Hook) override;
    void RemoveKeyboardHook(int Handle) override;
    void ShowError(const std::string& Message) override;

    // What ProcessMessages drives.
    TFullScreenViewer* Viewer = nullptr;
    TAsyncTimer* Timer = nullptr;
    TCadencer* Cadencer = nullptr;
    std::function<void()> OnTimer;
    std::function<void()> OnMouseDown, OnMouseUp, OnClick;
    std::function<void()> OnFrameDrawn; // after a step, to draw the scene

private:
    std::string FTitle;
    THook FHook;
    int FHookHandle = 0;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

} // namespace zorvik
