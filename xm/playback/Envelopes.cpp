// A voice's envelopes, fade-out and auto-vibrato, once per tick, for every format: the rules
// say how the envelopes step (TEnvelopeStyle), when the fade-out runs, and whose
// auto-vibrato plays (the instrument's, or IT's sample's: TMivoXMRules::SampleAutoVibrato).
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/Lfo.h"
#include "xm/playback/MivoXMVoice.h"
#include "xm/playback/Waveforms.h"

#include <algorithm>

namespace mivoxm {
namespace {

// Envelope pitch values are half-semitones; pitch units are 1/768 octave (1/64 semitone).
constexpr std::int32_t kUnitsPerHalfSemitone = 32;

} // namespace

void TMivoXMVoice::ProcessEnvelopes()
{
    const TMivoXMRules& rules = FModule->FRules;
    // Impulse Tracker's stepping: both ends of a loop heard, pauses (S77..S7C), an end.
    const bool impulse = rules.Envelopes == TEnvelopeStyle::SustainLoops;
    const bool fades = rules.NewNoteActions; // IT's instrument mode: fades without a key-off too
    auto step = [impulse](TMivoXMEnvelopeHandler& e) { return impulse ? e.StepImpulse() : e.Step(); };
    FVolumeEnvelopeValue = 64;
    FPanningEnvelopeValue = 32;
    FPitchEnvelopeValue = 0;
    if (FVolumeEnvelope.Playable()) {
        FVolumeEnvelopeValue = step(FVolumeEnvelope);
        if (FVolumeEnvelope.FEnded && fades) {
            FFading = true;
            if (FVolumeEnvelopeValue == 0)
                FFadeout = 0; // an envelope that ends at 0 ends its voice
        }
    }
    if (FPanningEnvelope.Playable())
        FPanningEnvelopeValue = impulse ? 32 + step(FPanningEnvelope) : step(FPanningEnvelope); // IT's are -32..32
    if (FPitchEnvelope.Playable())
        FPitchEnvelopeValue = step(FPitchEnvelope);
    // The fade-out runs after a key-off, with a volume envelope or without (a volume set
    // after the key-off is heard fading), or in IT's instrument mode once anything started it
    // (a note fade, a key-off, the volume envelope's end).
    const bool fading = impulse ? FFading && fades : FKeyOff;
    if (fading && FInstrument) {
        const std::int64_t fade = std::int64_t{FFadeout} - FInstrument->FFadeout;
        FFadeout = fade < 0 ? 0 : static_cast<std::int32_t>(fade);
    }
    // The pitch envelope (not in filter mode, where it moves the cutoff: ItFilter.cpp).
    if (FPitchEnvelope.Playable() && !FPitchEnvelope.FEnvelope->FFilter && FPitchEnvelopeValue != 0)
        FPeriodDelta = SaturateSlide(std::int64_t{FPeriodDelta} + PitchUnitsToPeriodDelta(FPitchEnvelopeValue * kUnitsPerHalfSemitone));
}

void TMivoXMVoice::AutoVibrato()
{
    if (!FInstrument)
        return;
    const TMivoXMRules& rules = FModule->FRules;
    if (rules.SampleAutoVibrato) {
        // The sample's: the LFO waves of amplitude 64 (Lfo.cpp), in pitch units; the sweep
        // grows the depth by rate / 256 of a unit a tick up to the sample's depth. With speed 0
        // the wave stands still and adds nothing, whatever its shape (a square or ramp would
        // otherwise hold the pitch off the note).
        if (!FSample || FSample->FVibratoDepth == 0 || FSample->FVibratoSpeed == 0)
            return;
        const TMivoXMSample& s = *FSample;
        FAutoVibratoSweep = std::min(FAutoVibratoSweep + s.FVibratoRate, s.FVibratoDepth << 8);
        const std::int32_t depth = FAutoVibratoSweep >> 8;
        const std::int32_t units = LfoWave(TLfoWaves::Peak64, s.FVibratoType, FAutoVibratoPosition, FRandomState) * depth / 64;
        FAutoVibratoPosition = (FAutoVibratoPosition + s.FVibratoSpeed) & 255;
        if (units != 0)
            FPeriodDelta = SaturateSlide(std::int64_t{FPeriodDelta} + PitchUnitsToPeriodDelta(units));
        return;
    }
    // The instrument's: its own waves, in period units; the sweep takes the depth from 0 to
    // full over its ticks while the key is held.
    const TMivoXMInstrument& in = *FInstrument;
    const std::int32_t q = FAutoVibratoPosition;
    std::int32_t v = AutoVibratoWave(in.FVibratoType, q) * in.FVibratoDepth;
    if (in.FVibratoSweep != 0) {
        v = v * FAutoVibratoSweep / in.FVibratoSweep;
        if (!FKeyOff)
            ++FAutoVibratoSweep;
        FAutoVibratoSweep = std::min(FAutoVibratoSweep, in.FVibratoSweep);
    }
    FPeriodDelta += VibratoSign(rules, FModule->FLinearSlides) * (v / 64);
    FAutoVibratoPosition = (q + in.FVibratoRate) & 255;
}

} // namespace mivoxm
