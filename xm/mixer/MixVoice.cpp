// Mixing one voice for a stretch of frames: boundaries, ramps, routine choice.
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/VoiceMixer.h"
#include "xm/playback/MivoXMVoice.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace mivoxm {

struct TMivoXM::TSelection {
    TMixRoutine Routine = nullptr;
    const std::int32_t* Table = nullptr;
    int Kind = 0;
    int Layout = 0;
    int Filter = 0;
};

namespace {

// The sample is one the mixer can read: data for all its frames, one or two channels.
bool Mixable(const TMivoXMSample& s)
{
    return s.FData && s.FLength > 0 && (s.FChannels == 1 || s.FChannels == 2) &&
           std::int64_t{s.FLength} * s.FChannels <= static_cast<std::int64_t>(s.FValues.size()) - 2 * kGuardValues;
}

// The loop the mixer plays: the sample's sustain loop while the key is held (IT), else its
// own loop, when it lies inside the sample; none otherwise.
struct TBounds {
    bool Loop;
    bool PingPong;
    std::int64_t Start, End; // 32.32
};
TBounds BoundsOf(const TMivoXMSample& s, bool KeyHeld)
{
    if (KeyHeld && s.FSustainLoop) {
        const std::int64_t start = s.FSustainStart, end = std::int64_t{s.FSustainStart} + s.FSustainLength;
        if (start >= 0 && start < end && end <= s.FLength)
            return {true, s.FSustainPingPong, start * kOneFrame, end * kOneFrame};
    }
    const std::int64_t start = s.FLoopStart, end = std::int64_t{s.FLoopStart} + s.FLoopLength;
    if (s.FLoop && start >= 0 && start < end && end <= s.FLength)
        return {true, s.FPingPong, start * kOneFrame, end * kOneFrame};
    return {false, false, 0, std::int64_t{s.FLength} * kOneFrame};
}

// Ramps and routine choice that may change at the end of a ramp.
void ChooseRoutine(const TMixerTables& Mixers, const TMivoXMVoice& ch, int OutputChannels, int Kind, int Layout,
                   int Filter, TMixRoutine& Routine)
{
    const int ramp = (ch.FRampStepLeft != 0 || ch.FRampStepRight != 0) ? 1 : 0;
    if (OutputChannels == 1) {
        Routine = Mixers.Mono[voice::MonoIndex(Kind, Layout, ramp, Filter)];
        return;
    }
    const int distinct = (ch.FRampStepLeft == ch.FRampStepRight && ch.FRampVolumeLeft == ch.FRampVolumeRight &&
                          ch.FRampTargetLeft == ch.FRampTargetRight)
                             ? 0
                             : 1;
    Routine = Mixers.Stereo[voice::StereoIndex(Kind, Layout, ramp, Filter, distinct)];
}

// The volume envelope is at 0 and nothing ahead of it (later points, its loop, a sustain
// point) can raise it again.
bool EnvelopeCannotRise(const TMivoXMVoice& ch)
{
    return ch.FVolumeEnvelopeValue == 0 && ch.FVolumeEnvelope.StaysAtZero();
}

// The loudest value the voice added over a stretch it just mixed, in 16-bit units: the
// largest sample value among the frames it read (From to its position now; of a long
// stretch, every k-th frame, at most kLevelReads of them) at the largest volume either side
// had. Interpolation, the filter and the frames passed over may make the true peak a
// little different; a level meter needs no more.
constexpr std::int64_t kLevelReads = 64;
std::int32_t StretchPeak(const TMivoXMVoice& ch, std::int64_t From, std::int32_t RampLeft,
                         std::int32_t RampRight)
{
    const TMivoXMSample& s = *ch.FSample;
    std::int64_t a = From >> kFractionBits, b = ch.FPosition >> kFractionBits;
    if (a > b)
        std::swap(a, b);
    const std::int64_t last = std::int64_t{s.FLength} - 1;
    a = std::clamp<std::int64_t>(a, 0, last);
    b = std::clamp<std::int64_t>(b, 0, last);
    const std::int64_t c = s.FChannels;
    const std::int64_t stride = (b - a) / kLevelReads + 1;
    std::int32_t high = 0, low = 0;
    for (std::int64_t f = a; f <= b; f += stride) {
        const std::int32_t* d = s.FData + f * c;
        high = std::max(high, std::max(d[0], d[c - 1]));
        low = std::min(low, std::min(d[0], d[c - 1]));
    }
    const std::int64_t peak = std::max(std::int64_t{high}, -std::int64_t{low});
    const std::int64_t volume =
        std::max({std::abs(std::int64_t{ch.FTargetVolumeLeft}), std::abs(std::int64_t{ch.FTargetVolumeRight}),
                  std::abs(std::int64_t{RampLeft}) / kRampScale, std::abs(std::int64_t{RampRight}) / kRampScale,
                  std::abs(std::int64_t{ch.FRampVolumeLeft}) / kRampScale,
                  std::abs(std::int64_t{ch.FRampVolumeRight}) / kRampScale});
    const std::int64_t level = peak * volume * kOutputLevelNumerator >> kOutputShift; // at the output level
    return static_cast<std::int32_t>(std::min<std::int64_t>(level, 32767));
}

} // namespace

void TMivoXM::SelectMixer(const TMivoXMVoice& ch, TSelection& s) const
{
    s.Kind = FInterpolation & 3;
    s.Table = s.Kind == kCubicSpline ? FCubicSpline->Rows() : s.Kind == kWindowedFIR ? FWindowedFIR->Rows() : nullptr;
    // A voice at the output rate is read without interpolation (every kind reads at one level).
    if (ch.FIncrement == kOneFrame)
        s.Kind = 0;
    s.Layout = ch.FSample->FChannels == 2 ? 1 : 0;
    s.Filter = !ch.FFilterActive ? 0 : ch.FFilterMode == 0 ? 1 : ch.FFilterMode == 1 ? 2 : 0;
    if (s.Filter != 0 && ch.FModule->FRules.Filter == TFilterModel::PerNoteFine)
        s.Filter += 2; // the same responses in finer units
    ChooseRoutine(*FMixers, ch, FOutputChannels, s.Kind, s.Layout, s.Filter, s.Routine);
}

std::int32_t TMivoXM::SpanToBoundary(TMivoXMVoice& ch, std::int32_t Wanted) const
{
    const TMivoXMSample& sample = *ch.FSample;
    const TBounds b = BoundsOf(sample, !ch.FKeyOff);
    // Leaving a ping-pong sustain loop for a forward loop plays forward again.
    if (ch.FBackward && sample.FSustainLoop && b.Loop && !b.PingPong)
        ch.FBackward = false;
    const std::int64_t ls = b.Start, le = b.End;
    const std::int64_t end = std::int64_t{sample.FLength} * kOneFrame;
    const std::int64_t last = end - kOneFrame;
    const std::int64_t s = ch.FIncrement;
    std::int64_t p = ch.FPosition;

    if (p < ls) {
        if (ch.FBackward) {
            if (b.PingPong && b.Loop) {
                p = ls + (ls - p);
                ch.FBackward = false;
                if (p >= (ls + le) / 2)
                    p = ls;
            } else if (b.Loop) {
                p = le - (ls - p);
                if (p >= le)
                    p = le;
            } else {
                return 0;
            }
        } else if (p < 0) {
            p -= (p / kOneFrame) * kOneFrame; // keep only the signed fraction
        }
    } else if (p >= le && !ch.FBackward) {
        // (A voice moving backward from beyond a ping-pong loop's end, where a sample offset
        // past the end put it, runs on down into the loop: reflecting it again here would
        // make the sound depend on where a stretch happens to end.)
        if (b.PingPong && b.Loop) {
            // Mirrored at the end, or half a frame before it (PingPongEndPlayedOnce).
            const std::int64_t turn = ch.FModule->FRules.PingPongEndPlayedOnce ? kOneFrame : 0;
            p = le - turn - (p - le);
            ch.FBackward = true;
            if (p < ls || p >= le)
                p = last + p % kOneFrame;
        } else if (b.Loop) {
            p = ls + (p - ls) % (le - ls); // as many passes as a step longer than the loop makes
            ch.FBackward = false;
        } else {
            return 0;
        }
    }
    ch.FPosition = p;

    if (p < 0 || p >= end || (p < ls && ch.FBackward))
        return 0;
    const std::int32_t cap = std::max<std::int32_t>(static_cast<std::int32_t>(16384 / ((s >> kFractionBits) + 1)), 2);
    const std::int64_t w = std::min<std::int32_t>(Wanted, cap);
    std::int64_t count = Wanted;
    if (ch.FBackward) {
        if (p - (w - 1) * s < ls)
            count = (p - ls - 1) / s + 1;
    } else if (p + (w - 1) * s >= le) {
        count = (le - p - 1) / s + 1;
    }
    if (count <= 1)
        return 1;
    return static_cast<std::int32_t>(std::min(count, w));
}

void TMivoXM::MixVoice(TMivoXMVoice& ch, std::int32_t Offset, std::int32_t Count)
{
    // Steps are positive; a zero or negative one (an Amiga period below zero) ends the voice.
    if (ch.FIncrement <= 0) {
        ch.FActive = false;
        return;
    }
    if (!ch.FActive || !ch.FSample)
        return;
    if (!Mixable(*ch.FSample)) {
        ch.FActive = false;
        return;
    }
    TSelection sel;
    SelectMixer(ch, sel);
    const int outChannels = FOutputChannels;
    std::int32_t* out = FMixTarget + static_cast<std::ptrdiff_t>(Offset) * outChannels;
    std::int32_t remaining = Count;
    while (remaining > 0) {
        std::int32_t wanted = remaining;
        if (ch.FRampLength > 0 && ch.FRampLength < remaining)
            wanted = ch.FRampLength;
        const std::int32_t n = std::min(SpanToBoundary(ch, wanted), remaining);
        if (n == 0) {
            ch.FActive = false;
            HandOverDeclick(ch, Offset + Count - remaining);
            return;
        }
        ch.FStep = ch.FBackward ? -ch.FIncrement : ch.FIncrement;
        if (ch.FRampVolumeLeft == 0 && ch.FRampVolumeRight == 0 && ch.FRampStepLeft == 0 && ch.FRampStepRight == 0 &&
            !ch.FFilterActive) {
            ch.FPosition += std::int64_t{n} * ch.FStep;
            ch.FDeclickLeft = ch.FDeclickRight = 0;
        } else {
            std::int32_t* lastFrame = out + static_cast<std::ptrdiff_t>(n - 1) * outChannels;
            const std::int32_t beforeLeft = lastFrame[0];
            const std::int32_t beforeRight = outChannels == 2 ? lastFrame[1] : 0;
            const std::int64_t from = ch.FPosition;
            const std::int32_t rampLeft = ch.FRampVolumeLeft, rampRight = ch.FRampVolumeRight;
            sel.Routine(out, n, ch, sel.Table);
            if (FMeasureLevels)
                ch.FLevel = std::max(ch.FLevel, StretchPeak(ch, from, rampLeft, rampRight));
            ch.FDeclickLeft = WrapSub(lastFrame[0], beforeLeft);
            if (outChannels == 2)
                ch.FDeclickRight = WrapSub(lastFrame[1], beforeRight);
        }
        out += static_cast<std::ptrdiff_t>(n) * outChannels;
        remaining -= n;
        if (ch.FRampLength > 0) {
            ch.FRampLength -= n;
            if (ch.FRampLength <= 0) {
                ch.FRampVolumeLeft = ch.FRampTargetLeft;
                ch.FRampVolumeRight = ch.FRampTargetRight;
                ch.FRampStepLeft = ch.FRampStepRight = 0;
                ch.FRampLength = 0;
                // (A background voice at volume 0 has ended: nothing raises it again, unless
                // it is only the program's mute.)
                if (ch.FRampVolumeLeft == 0 && ch.FRampVolumeRight == 0 &&
                    (ch.FFadeout == 0 || EnvelopeCannotRise(ch) || (ch.FHost >= 0 && ch.FHostVolume > 0))) {
                    ch.FActive = false;
                    return;
                }
                ChooseRoutine(*FMixers, ch, outChannels, sel.Kind, sel.Layout, sel.Filter, sel.Routine);
            }
        }
    }
}

} // namespace mivoxm
