// The 3-second message timer of the page: it fires from the frame loop when three seconds of
// the page's clock have passed since it last fired (a browser has no timer thread to hand
// events over; a hidden page, whose frames stop, gets its events when it shows again).
#pragma once

#include "platform/app/PlatformInterfaces.h"

namespace zorvik {

class TWebTimer final : public IAsyncTimer {
public:
    explicit TWebTimer(double IntervalSeconds) : FInterval(IntervalSeconds) {}
    void SetEnabled(bool Enabled) override { FEnabled = Enabled; }
    bool Enabled() const override { return FEnabled; }

    // Called with the page's clock; answers whether the timer fires now.
    bool Due(double Seconds)
    {
        if (!FStarted) {
            FStarted = true;
            FLast = Seconds;
            return false;
        }
        if (Seconds - FLast < FInterval)
            return false;
        FLast = Seconds;
        return FEnabled;
    }

private:
    double FInterval;
    double FLast = 0;
    bool FStarted = false;
    bool FEnabled = true;
};

} // namespace zorvik
