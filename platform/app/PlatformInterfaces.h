// What the show's logic needs of the platform, as small interfaces, so that the data
// module runs without a window in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zorvik {

// The message timer's switch (its thread and events live in the platform).
class IAsyncTimer {
public:
    virtual ~IAsyncTimer() = default;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual bool Enabled() const = 0;
};

// The full-screen viewer: active from activation until deactivated (Escape or a close
// request). Activate answers false when the display mode cannot be set.
class IFullScreenViewer {
public:
    virtual ~IFullScreenViewer() = default;
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool Active() const = 0;
};

// The application object: title, message processing, keystroke interception, error box.
class IApplication {
public:
    using THook = std::function<std::intptr_t(int Code, std::uintptr_t WParam, std::intptr_t LParam)>;
    virtual ~IApplication() = default;
    virtual void SetTitle(const std::string& Title) = 0;
    virtual const std::string& Title() const = 0;
    // Handles everything pending: input (keystrokes first through the hook), timer events,
    // and a frame when the frame clock is due.
    virtual void ProcessMessages() = 0;
    virtual void Sleep(int Milliseconds) = 0;
    // Keystrokes go to the hook before anything else sees them; a non-zero answer
    // swallows them. Answers a handle for RemoveKeyboardHook.
    virtual int SetKeyboardHook(THook Hook) = 0;
    virtual void RemoveKeyboardHook(int Handle) = 0;
    virtual void ShowError(const std::string& Message) = 0;
};

} // namespace zorvik
