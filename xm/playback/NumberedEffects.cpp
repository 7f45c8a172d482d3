// The dispatcher of numbered cells (TCellEffects::Numbers: MOD and XM): the volume column and
// the effect column on the row's first tick and on later ticks, decoded here and played by the
// blocks every format shares (Modulation.cpp, Slides.cpp, RowEvents.cpp). FirstTick and
// OtherTick are every channel's entry; lettered cells go on to LetteredEffects.cpp.
#include "xm/module/MivoXMModule.h"
#include "xm/module/ModReader.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"
#include "xm/playback/Slides.h"

#include <algorithm>

namespace mivoxm {
namespace {

std::int32_t Hi(std::int32_t p) { return (p >> 4) & 15; }
std::int32_t Lo(std::int32_t p) { return p & 15; }

// The finetune, in 1/128 semitone, that the E5y nibble stands for (sixteenths of a semitone).
std::int32_t FinetuneOfNibble(std::int32_t y, TFinetuneNibble Reading)
{
    return Reading == TFinetuneNibble::OffsetEight ? (y - 8) * 16 : ModFinetuneOfNibble(y);
}

void Slide(std::int32_t& Value, std::int64_t Delta) { Value = SaturateSlide(Value + Delta); }
void Slide(TSharedInt32& Value, std::int64_t Delta) { Value = SaturateSlide(Value.Get() + Delta); }

} // namespace

// A note delayed by EDy (y not 0): its note, instrument and volume column act on tick y.
bool TMivoXMChannel::IsNumberedDelayedRow() const
{
    return FEffect == fx::Extended && Hi(FParameter) == fx::ENoteDelay && IsNoteDelay(Lo(FParameter));
}

void TMivoXMChannel::FirstTick()
{
    if (FModule->FRules.Effects == TCellEffects::Letters) {
        LetteredFirstTick(false);
        return;
    }
    RowStarts();
    const bool delayed = IsNumberedDelayedRow();
    if (!delayed)
        NumberedTrigger(false);
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    if (!delayed)
        NumberedVolumeColumnFirstTick(true);
    NumberedEffectFirstTick();
}

void TMivoXMChannel::OtherTick()
{
    if (FModule->FRules.Effects == TCellEffects::Letters) {
        LetteredOtherTick();
        return;
    }
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    // A delayed row's volume column waits for its note, and never acts when the note never comes.
    const bool delayed = IsNumberedDelayedRow();
    const std::int32_t delay = delayed ? DelayTick(Lo(FParameter)) : -1;
    if (!delayed || (delay >= 0 && FTick > delay))
        NumberedVolumeColumnOtherTick();
    NumberedEffectOtherTick();
}

void TMivoXMChannel::NumberedVolumeColumnFirstTick(bool Panning)
{
    const std::int32_t v = FVolumeColumn;
    const std::int32_t y = v & 15;
    if (vol::SetVolume.Holds(v))
        FVolume = v - vol::SetVolume.First;
    else if (vol::FineSlideDown.Holds(v))
        Slide(FVolume, -y);
    else if (vol::FineSlideUp.Holds(v))
        Slide(FVolume, y);
    else if (vol::VibratoSpeed.Holds(v))
        FVibratoSpeed = y;
    else if (vol::Vibrato.Holds(v))
        FVibratoDepth = y;
    else if (vol::SetPanning.Holds(v) && Panning)
        FPanning = y * 16;
    else if (vol::TonePortamento.Holds(v) && y != 0)
        FPortamentoSpeed = y * 16; // Fx slides as effect 3 with x0; F0 keeps the speed
}

void TMivoXMChannel::NumberedVolumeColumnOtherTick()
{
    const std::int32_t v = FVolumeColumn;
    const std::int32_t y = v & 15;
    if (vol::SlideDown.Holds(v))
        Slide(FVolume, -y);
    else if (vol::SlideUp.Holds(v))
        Slide(FVolume, y);
    else if (vol::Vibrato.Holds(v))
        VibratoStep(false);
    else if (vol::PanSlideLeft.Holds(v))
        Slide(FPanning, -y);
    else if (vol::PanSlideRight.Holds(v))
        Slide(FPanning, y);
    else if (vol::TonePortamento.Holds(v))
        TonePortamentoStep();
}

void TMivoXMChannel::NumberedEffectFirstTick()
{
    TMivoXMModule& m = *FModule;
    const std::int32_t p = FParameter;
    const std::int32_t x = Hi(p);
    const std::int32_t y = Lo(p);
    auto remember = [p](std::int32_t& Memory) {
        if (p != 0)
            Memory = p;
    };
    switch (FEffect) {
    case fx::PortamentoUp: remember(FPortamentoUp); break;
    case fx::PortamentoDown: remember(FPortamentoDown); break;
    case fx::TonePortamento: remember(FPortamentoSpeed); break;
    case fx::Vibrato: // each nibble is remembered on its own; the wave moves on the later ticks
        if (x != 0)
            FVibratoSpeed = x;
        if (y != 0)
            FVibratoDepth = y;
        break;
    case fx::TonePortamentoVolumeSlide:
    case fx::VibratoVolumeSlide:
    case fx::VolumeSlide: // one memory for the three
        if (p != 0)
            FVolumeSlide = p;
        break;
    case fx::Tremolo:
        if (p != 0) {
            FTremoloSpeed = x;
            FTremoloDepth = y;
        }
        break;
    case fx::SetPanning: FPanning = p; break;
    case fx::SampleOffset: FPosition = std::int64_t{p} * 256 * kOneFrame; break;
    case fx::PositionJump: m.RequestJump(p, -1, false); break;
    case fx::SetVolume: FVolume = p; break;
    case fx::PatternBreak: m.RequestJump(-1, BreakRow(p), false); break;
    case fx::Extended: NumberedExtendedFirstTick(x, y); break;
    case fx::SpeedTempo:
        if (p < 32 || m.FRules.SpeedCommandsOnly) // else F20 and above set the tempo: F20 is 32 BPM
            m.FSpeed = static_cast<std::uint8_t>(p);
        else
            m.FTempo = static_cast<std::uint8_t>(p);
        break;
    case fx::GlobalVolume: m.FGlobalVolume = p; break;
    case fx::GlobalVolumeSlide:
        if (p != 0)
            FGlobalVolumeSlide = p;
        break;
    case fx::KeyOff: KeyOff(); break;
    case fx::EnvelopePosition:
        FVolumeEnvelope.SetPosition(p);
        // PanningEnvelopePositionNeedsVolumeSustain: the volume envelope's sustain flag
        // decides whether the panning envelope moves.
        if (!m.FRules.PanningEnvelopePositionNeedsVolumeSustain ||
            (FVolumeEnvelope.FEnvelope && FVolumeEnvelope.FEnvelope->FSustain))
            FPanningEnvelope.SetPosition(p);
        break;
    case fx::PanningSlide:
        if (p != 0)
            FPanningSlide = p;
        break;
    case fx::SetResonance:
        FResonance = p;
        SetupFilter(!FFilterActive);
        break;
    case fx::MultiRetrigger:
        if (p != 0) {
            FRetrigVolume = x;
            FRetrigInterval = y;
        }
        break;
    case fx::Tremor:
        if (p != 0) {
            FTremorOn = x;
            FTremorOff = y;
        }
        Tremor(FTremorOn, FTremorOff, FTremorCounter);
        break;
    case fx::ExtraFine:
        if (x == 1) {
            if (y != 0)
                FExtraFinePortamentoUp = y;
            SlidePeriod(-FExtraFinePortamentoUp);
        } else if (x == 2) {
            if (y != 0)
                FExtraFinePortamentoDown = y;
            SlidePeriod(FExtraFinePortamentoDown);
        } else if (x == 9) {
            switch (y) {
            case 0: FSurround = true; break;
            case 1: FSurround = false; break;
            case 12: FNoteResetsFilter = false; break;
            case 13: FNoteResetsFilter = true; break;
            case 14: FBackward = false; break;
            case 15: FBackward = true; break;
            default: break;
            }
        }
        break;
    case fx::Macro: RunMacro(FEffect, p); break;
    case fx::SmoothMacro: RunMacro(FEffect, p); break;
    default: break;
    }
}

void TMivoXMChannel::NumberedEffectOtherTick()
{
    TMivoXMModule& m = *FModule;
    const std::int32_t p = FParameter;
    // The volume, global volume and panning slides' memories hold the last parameter.
    auto SlideStep = [&m](std::int32_t Memory) { return VolumeSlideStep(m.FRules.VolumeSlides, false, Memory, false, false); };
    switch (FEffect) {
    case fx::Arpeggio:
        if (p != 0)
            Arpeggio(Hi(p), Lo(p));
        break;
    case fx::PortamentoUp: SlidePeriod(-4 * FPortamentoUp); break;
    case fx::PortamentoDown: SlidePeriod(4 * FPortamentoDown); break;
    case fx::TonePortamento: TonePortamentoStep(); break;
    case fx::Vibrato: VibratoStep(false); break;
    case fx::TonePortamentoVolumeSlide:
        TonePortamentoStep();
        Slide(FVolume, SlideStep(FVolumeSlide));
        break;
    case fx::VibratoVolumeSlide:
        VibratoStep(false);
        Slide(FVolume, SlideStep(FVolumeSlide));
        break;
    case fx::Tremolo: Tremolo(false, FTremoloPosition, FTremoloWaveform); break;
    case fx::VolumeSlide: Slide(FVolume, SlideStep(FVolumeSlide)); break;
    case fx::Extended: NumberedExtendedOtherTick(Hi(p), Lo(p)); break;
    case fx::GlobalVolumeSlide: Slide(m.FGlobalVolume, SlideStep(FGlobalVolumeSlide)); break;
    case fx::PanningSlide: Slide(FPanning, SlideStep(FPanningSlide)); break;
    case fx::MultiRetrigger:
        if (FRetrigInterval != 0 && FTick % FRetrigInterval == 0) {
            Retrigger();
            RetriggerVolumeChange();
        }
        break;
    case fx::Tremor: Tremor(FTremorOn, FTremorOff, FTremorCounter); break;
    case fx::Macro: RunMacro(FEffect, p); break;
    case fx::SmoothMacro: RunMacro(FEffect, p); break;
    default: break;
    }
}

void TMivoXMChannel::NumberedExtendedFirstTick(std::int32_t x, std::int32_t y)
{
    TMivoXMModule& m = *FModule;
    switch (x) {
    case fx::EFinePortamentoUp:
        if (y != 0)
            FFinePortamentoUp = y;
        SlidePeriod(-4 * FFinePortamentoUp);
        break;
    case fx::EFinePortamentoDown:
        if (y != 0)
            FFinePortamentoDown = y;
        SlidePeriod(4 * FFinePortamentoDown);
        break;
    case fx::EGlissando: FGlissando = y != 0; break;
    case fx::EVibratoWaveform: FVibratoWaveform = y & 7; break;
    case fx::ESetFinetune: {
        if (!m.FRules.SetFinetuneCommand)
            break;
        // The channel's notes take this finetune from now on: the note of this row, if it has
        // one, and the later ones; a note already sounding keeps its pitch.
        FSetFinetune = FinetuneOfNibble(y, m.FRules.FinetuneNibble);
        FFinetuneSet = true;
        if (FNote >= 1 && FNote <= 96 && FSample) {
            const bool atTarget = FPeriod == FTargetPeriod;
            FFinetune = FSetFinetune;
            FTargetPeriod = m.NoteToPeriod(FNoteNumber, FFinetune);
            if (atTarget)
                FPeriod = FTargetPeriod;
        }
        break;
    }
    case fx::EPatternLoop: PatternLoop(y); break;
    case fx::ETremoloWaveform: FTremoloWaveform = y & 7; break;
    case fx::EFineVolumeUp:
        if (y != 0)
            FFineVolumeSlideUp = y;
        Slide(FVolume, FFineVolumeSlideUp);
        break;
    case fx::EFineVolumeDown:
        if (y != 0)
            FFineVolumeSlideDown = y;
        Slide(FVolume, -FFineVolumeSlideDown);
        break;
    case fx::EPatternDelay:
        // The row lasts (y + 1) x speed ticks; the last delay on a row, in channel order, decides.
        m.FRowRepeat = y;
        break;
    case fx::EActiveMacro: FActiveMacro = y; break;
    default: break;
    }
}

void TMivoXMChannel::NumberedExtendedOtherTick(std::int32_t x, std::int32_t y)
{
    switch (x) {
    case fx::ERetrigger:
        if (y != 0 && FTick % y == 0)
            Retrigger();
        break;
    case fx::ENoteCut:
        if (FTick == CutTick(y))
            CutNote();
        break;
    case fx::ENoteDelay:
        if (FTick == DelayTick(y)) {
            NumberedTrigger(true);
            const bool keyOff = FNote == kKeyOffNote;
            // The delayed note restarts the envelopes, fade-out and auto-vibrato; so does a
            // delayed key-off after it acted: an instrument without volume envelope is silent,
            // one with an envelope starts it again with the key held.
            if (FModule->FRules.DelayedRowReplaysNote && FInstrument)
                RestartEnvelopes();
            // Over the defaults the trigger set; beside a delayed key-off without its panning.
            NumberedVolumeColumnFirstTick(!(keyOff && FModule->FRules.DelayedRowReplaysNote));
        }
        break;
    default: break;
    }
}

// Vibrato (4xy, 6xy, the volume column's): the memory holds the bare depth y.
void TMivoXMChannel::VibratoStep(bool FirstTick)
{
    Vibrato(FirstTick, 4 * FVibratoDepth, FVibratoPosition, FVibratoWaveform);
}

} // namespace mivoxm
