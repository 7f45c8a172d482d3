// Impulse Tracker's resonant filter (TFilterModel::PerNoteFine): its coefficients, which
// notes run through it, the instrument's cutoff and resonance, and the filter envelope.
//
// A channel keeps its cutoff (0..127) and resonance (0..127) from note to note; Zxx macros
// and the instrument set them. A note starts unfiltered with a clear history; from the first
// tick on which its cutoff (after the envelope) is below 127 or its resonance above 0, it is
// filtered until the next note; a cutoff back at 127 without resonance leaves the filter it
// had (it is not opened, nor recomputed as the 5 kHz low-pass cutoff 127 would give).
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivoxm {
namespace {

struct TItFilterCoefficients {
    double A0, B1, B2; // y[n] = A0 x[n] + B1 y[n-1] + B2 y[n-2]
};

// Cutoff 0..127 (a fraction under the filter envelope), resonance 0..127, at Rate Hz:
//   fc = 110 x 2^(0.25 + cutoff / 24) Hz (cutoff / 20 over the extended range), at most Rate / 2
//   damp = 10^(-resonance x 24 / (128 x 20)), k = Rate / (2 pi fc)
//   d = damp k + damp - 1, e = k^2, A0 = 1 / (1 + d + e), B1 = (d + 2e) / (1 + d + e), B2 = -e / (1 + d + e)
TItFilterCoefficients ItFilterCoefficients(double Cutoff, std::int32_t Resonance, bool ExtendedRange, std::int32_t Rate)
{
    const double fc = std::min(110.0 * std::exp2(0.25 + Cutoff / (ExtendedRange ? 20.0 : 24.0)), Rate / 2.0);
    const double damp = std::pow(10.0, -Resonance * 24.0 / (128.0 * 20.0));
    const double k = Rate / (2.0 * std::numbers::pi * fc);
    const double d = damp * k + damp - 1.0;
    const double e = k * k;
    const double h = 1.0 + d + e;
    return {1.0 / h, (d + 2.0 * e) / h, -e / h};
}

std::int32_t Fine(double Coefficient)
{
    return static_cast<std::int32_t>(std::lround(Coefficient * (std::int64_t{1} << kFineFilterCoefficientBits)));
}

} // namespace

void TMivoXMChannel::NoteStartsFilter(bool Portamento)
{
    if (FModule->FRules.Filter != TFilterModel::PerNoteFine)
        return;
    if (FInstrument && !Portamento) {
        if (FInstrument->FFilterCutoff >= 0)
            FCutoff = FInstrument->FFilterCutoff;
        if (FInstrument->FFilterResonance >= 0)
            FResonance = FInstrument->FFilterResonance;
    }
    FFilterActive = false; // UpdateFilter decides, after the row's macros
}

void TMivoXMVoice::UpdateFilter()
{
    const TMivoXMModule& m = *FModule;
    if (m.FRules.Filter != TFilterModel::PerNoteFine)
        return;
    FCutoff = std::clamp(FCutoff, 0, 127);
    FResonance = std::clamp(FResonance, 0, 127);
    double cutoff = FCutoff;
    // The filter envelope scales the cutoff by (E + 32) / 64: +32 leaves it, 0 halves it,
    // -32 closes the filter. (ProcessEnvelopes has stepped it for this tick.)
    if (FPitchEnvelope.Playable() && FPitchEnvelope.FEnvelope->FFilter)
        cutoff = cutoff * (std::clamp(FPitchEnvelopeValue, -32, 32) + 32) / 64.0;
    // Wide open and without resonance there is nothing to compute: a voice not yet filtered
    // stays unfiltered, and one filtered keeps the coefficients it has (Z7F after Z20 keeps
    // Z20's filter, as Impulse Tracker plays it).
    if (cutoff >= 127.0 && FResonance == 0)
        return;
    if (m.FSampleRate <= 0)
        return;
    const TItFilterCoefficients c = ItFilterCoefficients(cutoff, FResonance, m.FExtendedFilterRange, m.FSampleRate);
    if (FFilterMode == 0 || FFilterMode == 1) {
        FFilterA0 = Fine(FFilterMode == 0 ? c.A0 : 1.0 - c.A0);
        FFilterB0 = Fine(c.B1);
        FFilterB1 = Fine(c.B2);
    }
    if (!FFilterActive)
        FFilterHistory.fill(0);
    FFilterActive = true;
}

} // namespace mivoxm
