// The frame clock: one step of exactly FixedDeltaTime whenever at least that much real
// time has passed since the previous step; a larger gap is not made up (the show clock
// falls behind instead of taking a bigger step).
#pragma once

#include <functional>

namespace zorvik {

class TCadencer {
public:
    using TProgress = std::function<void(double DeltaTime, double NewTime)>;

    double FixedDeltaTime = 0.01;
    TProgress OnProgress;

    // Called as often as the message loop allows, with the real time in seconds. Answers
    // whether a step was taken.
    bool Progress(double RealTime)
    {
        if (!FStarted) {
            FStarted = true;
            FLastStep = RealTime;
            return false;
        }
        if (RealTime - FLastStep < FixedDeltaTime)
            return false;
        FLastStep = RealTime; // the surplus is discarded
        FCurrentTime += FixedDeltaTime;
        if (OnProgress)
            OnProgress(FixedDeltaTime, FCurrentTime);
        return true;
    }
    double CurrentTime() const { return FCurrentTime; }

private:
    bool FStarted = false;
    double FLastStep = 0;
    double FCurrentTime = 0;
};

} // namespace zorvik
