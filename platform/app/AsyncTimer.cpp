#include "platform/app/AsyncTimer.h"

namespace zorvik {

TAsyncTimer::TAsyncTimer(std::chrono::milliseconds Interval) : FInterval(Interval)
{
    FThread = std::thread([this] { Run(); });
}

TAsyncTimer::~TAsyncTimer()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TAsyncTimer::SetEnabled(bool Enabled)
{
    {
        std::lock_guard lock(FLock);
        FEnabled = Enabled;
        if (!Enabled)
            FPending = false;
    }
    FChanged.notify_all();
}

bool TAsyncTimer::Enabled() const
{
    std::lock_guard lock(FLock);
    return FEnabled;
}

bool TAsyncTimer::Dispatch(const std::function<void()>& Handler)
{
    {
        std::lock_guard lock(FLock);
        if (!FPending || !FEnabled)
            return false;
    }
    Handler();
    {
        std::lock_guard lock(FLock);
        FPending = false;
    }
    FChanged.notify_all();
    return true;
}

void TAsyncTimer::Run()
{
    using clock = std::chrono::steady_clock;
    std::unique_lock lock(FLock);
    auto due = clock::now() + FInterval;
    while (!FStop) {
        if (!FEnabled) { // suspended: counting starts again when enabled
            FChanged.wait(lock, [this] { return FStop || FEnabled; });
            due = clock::now() + FInterval;
            continue;
        }
        if (FChanged.wait_until(lock, due, [this] { return FStop || !FEnabled; }))
            continue;
        FPending = true;
        // Wait for the main thread to handle it; the next interval counts from the later of
        // the due time and the end of the handling.
        FChanged.wait(lock, [this] { return FStop || !FPending || !FEnabled; });
        due = std::max(due, clock::now()) + FInterval;
    }
}

} // namespace zorvik
