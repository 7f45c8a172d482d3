// Impulse Tracker's voice: what a note draws when it starts (default and pitch-dependent
// panning, random variations), and the volume chain that makes the voice's final volume.
// (Its envelopes, fade-out and the sample's auto-vibrato: Envelopes.cpp.)
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/Random.h"

#include <algorithm>

namespace mivoxm {
namespace {

// Pan values of the format (0..64) on the engine's scale (0..255).
constexpr std::int32_t kPanScale = 4;

// A value -Range..Range from the channel's generator (deterministic, so renders repeat).
std::int32_t Swing(std::uint32_t& State, std::int32_t Range)
{
    return Range <= 0 ? 0 : RandomValue(State, Range);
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
        SetPanning(std::min(in->FDefaultPanning * kPanScale, 255));
    if (FSample && FSample->FHasPanning)
        SetPanning(FSample->FPanning);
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
