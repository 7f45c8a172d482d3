// Envelopes, fade-out after key-off, and the instrument's auto-vibrato, once per tick.
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/Waveforms.h"

#include <algorithm>

namespace mivoxm {

void TMivoXMVoice::ProcessEnvelopes()
{
    if (FModule->FRules.Envelopes == TEnvelopeStyle::SustainLoops) {
        ProcessImpulseEnvelopes();
        return;
    }
    FVolumeEnvelopeValue = 64;
    FPanningEnvelopeValue = 32;
    if (FVolumeEnvelope.Playable()) {
        FVolumeEnvelopeValue = FVolumeEnvelope.Step();
        if (FInstrument && !FVolumeEnvelope.FHeld) {
            const std::int64_t fade = std::int64_t{FFadeout} - 2 * std::int64_t{FInstrument->FFadeout};
            FFadeout = fade < 0 ? 0 : static_cast<std::int32_t>(fade);
        }
    }
    if (FPanningEnvelope.Playable())
        FPanningEnvelopeValue = FPanningEnvelope.Step();
}

void TMivoXMVoice::AutoVibrato()
{
    if (!FInstrument)
        return;
    if (FModule->FRules.SampleAutoVibrato) {
        ImpulseAutoVibrato();
        return;
    }
    const TMivoXMInstrument& in = *FInstrument;
    const std::int32_t q = FAutoVibratoPosition;
    std::int32_t v = AutoVibratoWave(in.FVibratoType, q) * in.FVibratoDepth;
    if (in.FVibratoSweep != 0) {
        v = v * FAutoVibratoSweep / in.FVibratoSweep;
        if (!FKeyOff)
            ++FAutoVibratoSweep;
        FAutoVibratoSweep = std::min(FAutoVibratoSweep, in.FVibratoSweep);
    }
    FPeriodDelta += VibratoSign(FModule->FRules, FModule->FLinearSlides) * (v / 64);
    FAutoVibratoPosition = (q + in.FVibratoRate) & 255;
}

} // namespace mivoxm
