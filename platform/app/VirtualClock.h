// The show's time as a count of steps instead of real time, for a recording that must come
// out the same on every run: every step is exactly StepSeconds long; within one step the
// music is rendered first (SampleRate x StepSeconds frames), then the message timer fires
// when its StepsPerEvent have passed (and it is enabled), then the frame handler runs.
#pragma once

#include "platform/app/PlatformInterfaces.h"

#include <cstdint>
#include <functional>

namespace zorvik {

class TVirtualClock final : public IAsyncTimer {
public:
    static constexpr double kStepSeconds = 0.01;
    static constexpr std::int32_t kStepsPerEvent = 300; // the 3-second message timer

    explicit TVirtualClock(std::int32_t SampleRate = 44100) : FFramesPerStep(static_cast<std::int32_t>(SampleRate / 100)) {}

    std::function<void(std::int32_t Frames)> OnSound;       // render this step's music
    std::function<void()> OnTimer;                          // the message timer's event
    std::function<void(double DeltaTime, double NewTime)> OnProgress; // the frame handler

    void SetEnabled(bool Enabled) override { FEnabled = Enabled; }
    bool Enabled() const override { return FEnabled; }

    void Step()
    {
        ++FSteps;
        if (OnSound)
            OnSound(FFramesPerStep);
        if (FEnabled && FSteps % kStepsPerEvent == 0 && OnTimer)
            OnTimer();
        if (OnProgress)
            OnProgress(kStepSeconds, static_cast<double>(FSteps) * kStepSeconds);
    }
    std::int64_t Steps() const { return FSteps; }
    std::int32_t FramesPerStep() const { return FFramesPerStep; }

private:
    std::int32_t FFramesPerStep;
    std::int64_t FSteps = 0;
    bool FEnabled = true;
};

} // namespace zorvik
