// Impulse Tracker's voice: what a note draws when it starts (default and pitch-dependent
// panning, random variations), its envelopes and fade-out each tick, the sample's
// auto-vibrato, and the volume chain that makes the voice's final volume.
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/Random.h"

#include <algorithm>
#include <cmath>

namespace mivoxm {
namespace {

// Pan values of the format (0..64) on the engine's scale (0..255).
constexpr std::int32_t kPanScale = 4;
// Envelope pitch values are half-semitones; pitch units are 1/768 octave (1/64 semitone).
constexpr std::int32_t kUnitsPerHalfSemitone = 32;
// The fade-out's level runs 0..1024 in the format, kFadeoutFull on the engine's scale.
constexpr std::int32_t kFadeStep = kFadeoutFull / 1024;

// A value -Range..Range from the channel's generator (deterministic, so renders repeat).
std::int32_t Swing(std::uint32_t& State, std::int32_t Range)
{
    return Range <= 0 ? 0 : RandomValue(State, Range);
}

// The auto-vibrato's waves, -64..64 over 256 steps: sine (rising first), ramp down, a
// one-sided square, random.
std::int32_t AutoVibratoValue(std::int32_t Type, std::int32_t Position, std::uint32_t& State)
{
    const std::int32_t q = Position & 255;
    switch (Type) {
    case 0: return static_cast<std::int32_t>(std::lround(64.0 * std::sin(6.283185307179586 * q / 256.0)));
    case 1: return 64 - (q + 1) / 2;
    case 2: return q < 128 ? 64 : 0;
    default: return Swing(State, 64);
    }
}

} // namespace

void TMivoXMChannel::ImpulseNoteStart(std::int32_t Key)
{
    const TMivoXMInstrument* in = FInstrument;
    if (!in)
        return;
    // A default panning acts as a set-panning: it is the channel's panning from now on, and
    // it ends surround. The sample's beats the instrument's.
    if (in->FDefaultPanning >= 0)
        TrackerSetPanning(std::min(in->FDefaultPanning * kPanScale, 255));
    if (FSample && FSample->FHasPanning)
        TrackerSetPanning(FSample->FPanning);
    FPanOffset = 0;
    if (FModule->FStereo) {
        FPanOffset = (Key - in->FPitchPanCenter) * in->FPitchPanSeparation * kPanScale / 8;
        FPanOffset += Swing(FRandomState, in->FRandomPanning) * kPanScale;
    }
    FVolumeSwing = Swing(FRandomState, in->FRandomVolume);
    // Envelopes with the carry flag go on from where the last note of this instrument left them.
    if (FCarryInstrument == in) {
        TMivoXMEnvelopeHandler* handlers[] = {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope};
        for (std::size_t k = 0; k < 3; ++k)
            if (handlers[k]->FEnvelope && handlers[k]->FEnvelope->FCarry && FCarryPositions[k] >= 0)
                handlers[k]->FPosition = FCarryPositions[k];
    }
    FCarryInstrument = nullptr;
}

void TMivoXMVoice::ProcessImpulseEnvelopes()
{
    FVolumeEnvelopeValue = 64;
    FPanningEnvelopeValue = 32;
    FPitchEnvelopeValue = 0;
    const bool fades = FModule->FRules.NewNoteActions; // instrument mode
    if (FVolumeEnvelope.Playable()) {
        FVolumeEnvelopeValue = FVolumeEnvelope.StepImpulse();
        if (FVolumeEnvelope.FEnded && fades) {
            FFading = true;
            if (FVolumeEnvelopeValue == 0)
                FFadeout = 0; // an envelope that ends at 0 ends its voice
        }
    }
    if (FPanningEnvelope.Playable())
        FPanningEnvelopeValue = 32 + FPanningEnvelope.StepImpulse();
    if (FPitchEnvelope.Playable())
        FPitchEnvelopeValue = FPitchEnvelope.StepImpulse();
    if (FFading && fades && FInstrument) {
        const std::int64_t fade = std::int64_t{FFadeout} - std::int64_t{FInstrument->FFadeoutIT} * kFadeStep;
        FFadeout = fade < 0 ? 0 : static_cast<std::int32_t>(fade);
    }
    // The pitch envelope (not in filter mode, where it moves the cutoff).
    if (FPitchEnvelope.Playable() && !FPitchEnvelope.FEnvelope->FFilter && FPitchEnvelopeValue != 0)
        FPeriodDelta = SaturateSlide(std::int64_t{FPeriodDelta} + PitchUnitsToPeriodDelta(FPitchEnvelopeValue * kUnitsPerHalfSemitone));
}

void TMivoXMVoice::ImpulseAutoVibrato()
{
    if (!FSample || FSample->FVibratoDepth == 0)
        return;
    const TMivoXMSample& s = *FSample;
    // The sweep grows the depth by rate / 256 of a unit a tick up to the sample's depth.
    FAutoVibratoSweep = std::min(FAutoVibratoSweep + s.FVibratoRate, s.FVibratoDepth << 8);
    const std::int32_t depth = FAutoVibratoSweep >> 8;
    const std::int32_t units = AutoVibratoValue(s.FVibratoType, FAutoVibratoPosition, FRandomState) * depth / 64;
    FAutoVibratoPosition = (FAutoVibratoPosition + s.FVibratoSpeed) & 255;
    if (units != 0)
        FPeriodDelta = SaturateSlide(std::int64_t{FPeriodDelta} + PitchUnitsToPeriodDelta(units));
}

std::int32_t TMivoXMVoice::PitchUnitsToPeriodDelta(std::int32_t Units) const
{
    if (FModule->FLinearSlides)
        return Units; // linear periods count 1/768 octave, and a positive delta raises the pitch
    // Amiga periods are inverse to the frequency: the period that many units higher.
    const double period = static_cast<double>(FPeriod) + FPeriodDelta;
    const double wanted = period * std::exp2(-Units / 768.0);
    return SaturateSlide(SaturateToInt32(wanted - period));
}

std::int32_t TMivoXMVoice::ImpulseVolume(std::int32_t Volume) const
{
    const TMivoXMModule& m = *FModule;
    std::int64_t sampleVolume = FSample ? std::clamp(FSample->FGlobalVolume, 0, 64) : 64;
    sampleVolume = std::clamp<std::int64_t>(sampleVolume * (100 + FVolumeSwing) / 100, 0, 64);
    const std::int64_t instrumentVolume = FInstrument ? std::clamp(FInstrument->FGlobalVolume, 0, 128) : 128;
    const std::int64_t channelVolume = std::clamp(FChannelVolume, 0, 64);
    const std::int64_t global = std::clamp(m.FGlobalVolume, 0, 128);
    // note 0..64 x sample 0..64 x instrument 0..128 x channel 0..64 x global 0..128 x
    // envelope 0..64 x fade 0..65536 is at most 2^54; 2^42 of it is the full 4096.
    const std::int64_t a = std::int64_t{Volume} * sampleVolume * instrumentVolume * channelVolume;
    const std::int64_t b = global * std::clamp(FVolumeEnvelopeValue, 0, 64) * std::clamp(FFadeout, 0, kFadeoutFull);
    const std::int64_t f = (a * b) >> 42;
    return static_cast<std::int32_t>(f * std::clamp(m.FMixingVolume, 0, 128) / 128);
}

} // namespace mivoxm
