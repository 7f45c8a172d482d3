// The frame clock for a host whose frames come at the display's rate (a browser's
// requestAnimationFrame, 60 a second or so) rather than as often as a loop can poll: on each
// frame it takes as many steps of exactly FixedDeltaTime as real time has passed, so the show
// keeps its pace with the music (TCadencer, polled every millisecond on the desktop, takes
// one). After a long gap (a hidden tab, a frame slower than a quarter of a second) it takes
// at most MaxStepsPerFrame and lets the rest go, as TCadencer lets a surplus go: the show
// clock then falls behind.
#pragma once

#include <functional>

namespace zorvik {

class TDisplayRateCadencer {
public:
    using TProgress = std::function<void(double DeltaTime, double NewTime)>;

    double FixedDeltaTime = 0.01;
    int MaxStepsPerFrame = 25;
    TProgress OnProgress;

    // Called once a frame with the real time in seconds; answers the steps taken.
    int Progress(double RealTime)
    {
        if (!FStarted) {
            FStarted = true;
            FLastStep = RealTime;
            return 0;
        }
        int steps = 0;
        while (RealTime - FLastStep >= FixedDeltaTime) {
            if (steps == MaxStepsPerFrame) {
                FLastStep = RealTime; // the rest is let go
                break;
            }
            FLastStep += FixedDeltaTime;
            FCurrentTime += FixedDeltaTime;
            ++steps;
            if (OnProgress)
                OnProgress(FixedDeltaTime, FCurrentTime);
        }
        return steps;
    }
    double CurrentTime() const { return FCurrentTime; }

private:
    bool FStarted = false;
    double FLastStep = 0;
    double FCurrentTime = 0;
};

} // namespace zorvik
