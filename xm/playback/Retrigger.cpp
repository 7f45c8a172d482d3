// The retrigger, written once for every format and read through the rules: the count of its
// interval (E9y, Rxy, Qxy), its volume change, and what starts again. The effect dispatchers
// (NumberedEffects.cpp, LetteredEffects.cpp) decode their cells and call these.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

#include <algorithm>

namespace mivoxm {

// Whether a retrigger of Interval ticks is due on this tick. Countdown holds the ticks left
// across ticks and rows; empty (0, as a note leaves it) it loads Interval, and the loading tick
// counts as the first of them by the Count rule. A changed interval counts from the next load.
bool TMivoXMChannel::RetriggerDue(std::int32_t& Countdown, std::int32_t Interval, TRetriggerCount Count)
{
    if (Interval <= 0)
        return false;
    if (Countdown <= 0) {
        Countdown = Interval;
        if (Count == TRetriggerCount::LoadWaits)
            return false;
    }
    if (--Countdown > 0)
        return false;
    Countdown = Interval;
    return true;
}

// A multi retrigger (Rxy, Qxy) of this tick: Interval ticks apart, with the volume change
// VolumeChange.
void TMivoXMChannel::MultiRetriggerTick(std::int32_t Interval, std::int32_t VolumeChange)
{
    if (RetriggerDue(FRetriggerCountdown, Interval, FModule->FRules.RetriggerCount))
        RetriggerNote(VolumeChange);
}

// The note that played starts again: the volume changes by VolumeChange (the code x of Rxy and
// Qxy; 0 for none), then the sample (and by the rules the envelopes) start again. A channel
// that has played nothing, or whose note was cut, stays silent.
void TMivoXMChannel::RetriggerNote(std::int32_t VolumeChange)
{
    const TMivoXMRules& r = FModule->FRules;
    if (!FInstrument || !FSample || FPeriod == 0 || FLettered.Cut)
        return;
    if (!FActive && !r.RetriggerRevivesEndedNote)
        return;
    RetriggerVolumeChange(VolumeChange);
    if (r.RetriggerReappliesVolumeColumn) {
        const std::int32_t v = FVolumeColumn;
        if (vol::SetVolume.Holds(v))
            FVolume = v - vol::SetVolume.First;
        else if (vol::SetPanning.Holds(v))
            FPanning = (v & 15) * 16;
    }
    switch (r.RetriggerRestarts) {
    case TRetriggerRestart::VoiceAndEnvelopes:
        // The envelopes start again too, the key's state kept, also where a bare note's would not.
        for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope})
            e->SetPosition(0);
        StartVoice();
        break;
    case TRetriggerRestart::SampleOnly:
        FPosition = 0;
        FBackward = false;
        HandOverClickRemoval();
        FActive = true;
        break;
    }
    if (!r.RetriggerFromSampleStart)
        FPosition = std::int64_t{FLettered.StartFrame} * kOneFrame;
}

// The volume change of a multi retrigger's x, within 0..64.
void TMivoXMChannel::RetriggerVolumeChange(std::int32_t Code)
{
    std::int32_t v = FVolume;
    switch (Code) {
    case 1: v -= 1; break;
    case 2: v -= 2; break;
    case 3: v -= 4; break;
    case 4: v -= 8; break;
    case 5: v -= 16; break;
    case 6: v = v * 2 / 3; break;
    case 7: v /= 2; break;
    case 9: v += 1; break;
    case 10: v += 2; break;
    case 11: v += 4; break;
    case 12: v += 8; break;
    case 13: v += 16; break;
    case 14: v = v * 3 / 2; break;
    case 15: v *= 2; break;
    default: return;
    }
    FVolume = std::clamp(v, 0, 64);
}

} // namespace mivoxm
