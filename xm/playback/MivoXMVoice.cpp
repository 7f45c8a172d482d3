// A voice's tick: the output values the mixer uses until the next tick, from the note's
// period, volumes and panning, its envelopes, fade-out and auto-vibrato; and what ends or
// releases a voice (key-off, note cut, the hand-over of its level to click removal).
#include "xm/playback/MivoXMVoice.h"

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace mivoxm {

namespace {

constexpr std::int64_t SquareRootFloor(std::int64_t v)
{
    std::int64_t r = 0;
    for (std::int64_t bit = std::int64_t{1} << 31; bit != 0; bit >>= 1)
        if ((r + bit) * (r + bit) <= v)
            r += bit;
    return r;
}

// sqrt(i / 512) in 1/65536 for i = 0..256: the square-root pan law's side gains (0.5 at 128).
constexpr std::array<std::int32_t, 257> kSquareRootPan = [] {
    std::array<std::int32_t, 257> t{};
    for (std::int64_t i = 0; i <= 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(SquareRootFloor(i << 23));
    return t;
}();
static_assert(kSquareRootPan[128] == 32768 && kSquareRootPan[256] == 46340);

} // namespace

void TMivoXMVoice::Update()
{
    if (!FInstrument) {
        FActive = false;
        return;
    }
    ProcessEnvelopes();
    AutoVibrato();
    UpdateFilter();
    if (!FActive)
        return;

    TMivoXMModule& m = *FModule;
    FVolume = std::clamp<std::int32_t>(FVolume, 0, 64);
    const std::int32_t globalMax = m.FRules.GlobalVolumeMax;
    m.FGlobalVolume = std::clamp(m.FGlobalVolume, 0, globalMax);
    const std::int32_t master = std::clamp<std::int32_t>(m.FMasterVolume, 0, 256);
    if (master != m.FMasterVolume)
        m.FMasterVolume = master;
    const std::int32_t v = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{FVolume} + FVolumeDelta, 0, 64));
    FPanning = std::clamp(FPanning, 0, 255);
    FVolumeEnvelopeValue = std::clamp(FVolumeEnvelopeValue, 0, 64);
    FPanningEnvelopeValue = std::clamp(FPanningEnvelopeValue, 0, 64); // a file may store up to 255
    FPeriod = std::clamp(FPeriod, m.FRules.PeriodLowest, m.FRules.PeriodHighest);
    const bool tracker = m.FRules.Pitch != TPitchModel::RelativeNote;
    if (tracker && !m.FLinearSlides && FPeriod <= 0) {
        FActive = false; // an Amiga period slid to 0 or below stops the note
        return;
    }

    std::int32_t f = 0;
    if (m.FRules.VolumeChain == TVolumeChain::Layered) {
        f = ImpulseVolume(v);
    } else {
        f = FFadeout * 4096 / 65536;
        f = f * FVolumeEnvelopeValue / 64;
        f = f * m.FGlobalVolume / globalMax;
        f = f * v / 64;
    }
    f = f * master / 256;
    f = f * std::clamp(FHostVolume, 0, 64) / 64;
    if (m.FRules.VolumeChain != TVolumeChain::Layered) // (IT's chain holds it)
        f = f * std::clamp(FChannelVolume, 0, 64) / 64;
    FFinalVolume = f;
    // Panbrello and the note's own offset (IT's pitch-pan separation and random panning), the panning
    // envelope around it, then the song's pan separation (128, all of it, unless an IT
    // header says less).
    const std::int32_t pan = std::clamp(FPanning + FPanningDelta + FPanOffset, 0, 255);
    const std::int32_t enveloped = EnvelopedPanning(pan, FPanningEnvelopeValue);
    FFinalPanning = 128 + (enveloped - 128) * std::clamp(m.FPanSeparation, 0, 128) / 128;

    const std::int32_t p = FFinalPanning;
    const std::int32_t r = std::min(m.FVolumeRampSamples, m.FTickSamples);
    // Voices mix at full precision; the mixer's one output level (kOutputLevelNumerator) is
    // applied once, to the sum, where it becomes 16-bit.
    if (m.OutputChannels() == 1) {
        PlanVolumeRamps(f, 0, false, r);
    } else {
        // A surround channel plays at a centred channel's level, its right side inverted.
        const std::int32_t at = FSurround ? 128 : p;
        std::int32_t left = 0, right = 0;
        if (m.FRules.PanLaw == TPanLaw::SquareRoot) {
            left = static_cast<std::int32_t>(std::int64_t{f} * kSquareRootPan[static_cast<std::size_t>(256 - at)] >> 16);
            right = static_cast<std::int32_t>(std::int64_t{f} * kSquareRootPan[static_cast<std::size_t>(at)] >> 16);
        } else {
            left = (255 - at) * f / 255;
            right = at * f / 256;
        }
        if (FSurround)
            right = -right;
        PlanVolumeRamps(left, right, true, r);
    }

    FFrequency = tracker ? m.RateFrequency(FPeriod, FPeriodDelta, FRate) : m.PeriodToFrequency(FPeriod, FPeriodDelta);
    FIncrement = m.FSampleRate == 0 ? 0 : std::int64_t{FFrequency} * kOneFrame / m.FSampleRate;
    if (m.FPitchFactor != TMivoXMModule::kUnitFactor) { // the program's transposition (C interface)
        constexpr std::int64_t most = std::int64_t{1} << 44; // far past any step a voice can play; no overflow below
        FIncrement = std::clamp<std::int64_t>(FIncrement, -most, most) * m.FPitchFactor / TMivoXMModule::kUnitFactor;
    }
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

void TMivoXMVoice::HandOverClickRemoval()
{
    TMivoXMModule& m = *FModule;
    m.FDeclickLeft = WrapAdd(m.FDeclickLeft, FDeclickLeft);
    m.FDeclickRight = WrapAdd(m.FDeclickRight, FDeclickRight);
    FDeclickLeft = FDeclickRight = 0;
    FTargetVolumeLeft = FTargetVolumeRight = 0;
    FRampVolumeLeft = FRampVolumeRight = 0;
}

void TMivoXMVoice::KeyOff()
{
    FVolumeEnvelope.FHeld = FPanningEnvelope.FHeld = FPitchEnvelope.FHeld = false;
    FKeyOff = true;
    if (FModule->FRules.KeyOff == TKeyOff::FadesUnenvelopedOrLooped) {
        // The sustain loops are released (the sample's too); the fade-out starts now without
        // a volume envelope or with one that loops, else when the envelope ends. In sample
        // mode nothing fades.
        if (!FVolumeEnvelope.Playable() || FVolumeEnvelope.FEnvelope->FLoop)
            NoteFade();
        return;
    }
    // Without a volume envelope to fade it out, a key-off ends the note.
    if (!FVolumeEnvelope.Playable())
        FVolume = 0;
}

void TMivoXMVoice::PlanVolumeRamps(std::int32_t Left, std::int32_t Right, bool Stereo, std::int32_t RampLength)
{
    FRampLength = RampLength;
    auto plan = [RampLength](std::int32_t Volume, std::int32_t& Target, std::int32_t& RampTarget, std::int32_t& RampStep,
                             std::int32_t RampVolume) {
        Target = Volume;
        RampTarget = Volume * kRampScale;
        RampStep = RampTarget - RampVolume;
        if (RampLength != 0)
            RampStep /= RampLength;
    };
    plan(Left, FTargetVolumeLeft, FRampTargetLeft, FRampStepLeft, FRampVolumeLeft);
    if (Stereo)
        plan(Right, FTargetVolumeRight, FRampTargetRight, FRampStepRight, FRampVolumeRight);
}

} // namespace mivoxm
