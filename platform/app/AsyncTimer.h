// The message timer: its own thread waits for each interval and hands the event to the
// main thread, which runs the handler when it processes messages. The next deadline is
// measured from the moment the previous event became due, or from the end of its handling
// if that came later.
#pragma once

#include "platform/app/PlatformInterfaces.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zorvik {

class TAsyncTimer final : public IAsyncTimer {
public:
    explicit TAsyncTimer(std::chrono::milliseconds Interval);
    ~TAsyncTimer() override;
    TAsyncTimer(const TAsyncTimer&) = delete;
    TAsyncTimer& operator=(const TAsyncTimer&) = delete;

    void SetEnabled(bool Enabled) override;
    bool Enabled() const override;

    // Main thread: runs the handler if an event is due. Answers whether it ran.
    bool Dispatch(const std::function<void()>& Handler);

private:
    void Run();

    const std::chrono::milliseconds FInterval;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FEnabled = true;
    bool FStop = false;
    bool FPending = false;   // an event waits for the main thread
    std::thread FThread;
};

} // namespace zorvik
