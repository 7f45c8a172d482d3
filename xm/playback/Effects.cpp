// The volume column and the effect column, on the row's first tick and on later ticks.
#include "xm/module/MivoXMModule.h"
#include "xm/module/ModReader.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/MivoXMEffects.h"

#include <algorithm>

namespace mivoxm {
namespace {

std::int32_t Hi(std::int32_t p) { return (p >> 4) & 15; }
std::int32_t Lo(std::int32_t p) { return p & 15; }

// Pattern-break rows are written in decimal: D10 is row 10 (high nibble tens, low units).
std::int32_t BreakRow(std::int32_t p) { return Hi(p) * 10 + Lo(p); }

// The finetune, in 1/128 semitone, that the E5y nibble stands for (sixteenths of a semitone).
std::int32_t FinetuneOfNibble(std::int32_t y, TFinetuneNibble Reading)
{
    return Reading == TFinetuneNibble::OffsetEight ? (y - 8) * 16 : ModFinetuneOfNibble(y);
}

void Slide(std::int32_t& Value, std::int64_t Delta) { Value = SaturateSlide(Value + Delta); }
void Slide(TSharedInt32& Value, std::int64_t Delta) { Value = SaturateSlide(Value.Get() + Delta); }

} // namespace

// A note delayed by EDy (y not 0): its note, instrument and volume column act on tick y.
bool TMivoXMChannel::IsDelayedRow() const
{
    return FEffect == fx::Extended && Hi(FParameter) == fx::ENoteDelay && Lo(FParameter) != 0;
}

void TMivoXMChannel::FirstTick()
{
    if (FModule->FRules.Effects == TCellEffects::Letters) {
        TrackerFirstTick(false);
        return;
    }
    const bool delayed = IsDelayedRow();
    if (!delayed)
        Trigger();
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    if (!delayed)
        VolumeColumnFirstTick();
    EffectFirstTick();
}

void TMivoXMChannel::OtherTick()
{
    if (FModule->FRules.Effects == TCellEffects::Letters) {
        TrackerOtherTick();
        return;
    }
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    // A delayed row's volume column waits for its note, and never acts when the note never comes.
    const std::int32_t delay = Lo(FParameter);
    if (!IsDelayedRow() || (FTick > delay && delay < FModule->FSpeed))
        VolumeColumnOtherTick();
    EffectOtherTick();
}

void TMivoXMChannel::VolumeColumnFirstTick()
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
    else if (vol::SetPanning.Holds(v))
        FPanning = y * 16;
    else if (vol::TonePortamento.Holds(v) && y != 0)
        FPortamentoSpeed = y * 16; // Fx slides as effect 3 with x0; F0 keeps the speed
}

void TMivoXMChannel::VolumeColumnOtherTick()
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

void TMivoXMChannel::EffectFirstTick()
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
        if (p != 0)
            FVolumeSlide = x - y;
        break;
    case fx::VibratoVolumeSlide:
        if (p != 0)
            FVolumeSlide = x - y;
        break;
    case fx::Tremolo:
        if (p != 0) {
            FTremoloSpeed = x;
            FTremoloDepth = y;
        }
        break;
    case fx::SetPanning: FPanning = p; break;
    case fx::SampleOffset: FPosition = std::int64_t{p} * 256 * kOneFrame; break;
    case fx::VolumeSlide:
        if (p != 0)
            FVolumeSlide = x - y;
        break;
    case fx::PositionJump: m.RequestJump(p, -1, false); break;
    case fx::SetVolume: FVolume = p; break;
    case fx::PatternBreak: m.RequestJump(-1, BreakRow(p), false); break;
    case fx::Extended: ExtendedFirstTick(x, y); break;
    case fx::SpeedTempo:
        if (p <= 32)
            m.FSpeed = static_cast<std::uint8_t>(p);
        else
            m.FTempo = static_cast<std::uint8_t>(p);
        break;
    case fx::GlobalVolume: m.FGlobalVolume = p; break;
    case fx::GlobalVolumeSlide:
        if (p != 0)
            FGlobalVolumeSlide = x - y;
        break;
    case fx::KeyOff: KeyOff(); break;
    case fx::EnvelopePosition:
        FVolumeEnvelope.SetPosition(p);
        FPanningEnvelope.SetPosition(p);
        break;
    case fx::PanningSlide:
        if (p != 0)
            FPanningSlide = x - y;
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

void TMivoXMChannel::EffectOtherTick()
{
    TMivoXMModule& m = *FModule;
    const std::int32_t p = FParameter;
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
        Slide(FVolume, FVolumeSlide);
        break;
    case fx::VibratoVolumeSlide:
        VibratoStep(false);
        Slide(FVolume, FVolumeSlide);
        break;
    case fx::Tremolo: Tremolo(false, FTremoloPosition, FTremoloWaveform); break;
    case fx::VolumeSlide: Slide(FVolume, FVolumeSlide); break;
    case fx::Extended: ExtendedOtherTick(Hi(p), Lo(p)); break;
    case fx::GlobalVolumeSlide: Slide(m.FGlobalVolume, FGlobalVolumeSlide); break;
    case fx::PanningSlide: Slide(FPanning, FPanningSlide); break;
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

void TMivoXMChannel::ExtendedFirstTick(std::int32_t x, std::int32_t y)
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

void TMivoXMChannel::ExtendedOtherTick(std::int32_t x, std::int32_t y)
{
    // A note cut or delay at a tick the row does not reach at its speed never happens, also
    // when a pattern delay makes the row longer.
    const bool reached = y < FModule->FSpeed;
    switch (x) {
    case fx::ERetrigger:
        if (y != 0 && FTick % y == 0)
            Retrigger();
        break;
    case fx::ENoteCut:
        if (FTick == y && reached)
            FVolume = 0;
        break;
    case fx::ENoteDelay:
        if (FTick == y && reached) {
            Trigger();
            VolumeColumnFirstTick(); // over the defaults the trigger set
        }
        break;
    default: break;
    }
}

// A period slide (1xx, 2xx, E1x, E2x, X1x, X2x): with Amiga periods it stops at the format's
// limits (as ProTracker's slides stop at B-3 and C-1), and a note already beyond a limit does
// not slide further; otherwise it stops only at the slide limit.
void TMivoXMChannel::SlidePeriod(std::int64_t Delta)
{
    const TMivoXMModule& m = *FModule;
    const std::int64_t from = FPeriod;
    std::int64_t period = from + Delta;
    if (!m.FLinearSlides) {
        if (Delta < 0 && m.FRules.SlideLowestPeriod != 0)
            period = std::max(period, std::min<std::int64_t>(from, m.FRules.SlideLowestPeriod));
        if (Delta > 0 && m.FRules.SlideHighestPeriod != 0)
            period = std::min(period, std::max<std::int64_t>(from, m.FRules.SlideHighestPeriod));
    }
    FPeriod = SaturateSlide(period);
}

void TMivoXMChannel::PatternLoop(std::int32_t y)
{
    TMivoXMModule& m = *FModule;
    if (y == 0) {
        if (!FLoopActive)
            FLoopRow = m.FRow;
        return;
    }
    if (!FLoopActive) {
        FLoopCount = y;
        FLoopActive = true;
    } else if (--FLoopCount == 0) {
        FLoopActive = false;
        return;
    }
    m.RequestJump(m.FOrder, FLoopRow, true);
}

// Vibrato (4xy, 6xy, the volume column's): the memory holds the bare depth y.
void TMivoXMChannel::VibratoStep(bool FirstTick)
{
    Vibrato(FirstTick, 4 * FVibratoDepth, FVibratoPosition, FVibratoWaveform);
}

void TMivoXMChannel::TonePortamentoStep()
{
    TMivoXMModule& m = *FModule;
    const std::int64_t speed = 4 * std::int64_t{FPortamentoSpeed};
    if (FTargetPeriod > FPeriod) {
        std::int64_t next = std::min<std::int64_t>(FPeriod + speed, FTargetPeriod);
        if (FGlissando) { // no further than the next semitone down, when there is one
            const std::int32_t limit = m.NoteToPeriod(m.PeriodToNote(FPeriod, FFinetune) - 1, FFinetune);
            if (limit > FPeriod)
                next = std::min<std::int64_t>(next, limit);
        }
        FPeriod = static_cast<std::int32_t>(next);
    } else if (FTargetPeriod < FPeriod) {
        std::int64_t next = std::max<std::int64_t>(FPeriod - speed, FTargetPeriod);
        if (FGlissando) { // no further than the next semitone up, when there is one
            const std::int32_t note = m.PeriodToNote(FPeriod, FFinetune);
            const std::int32_t at = m.NoteToPeriod(note, FFinetune);
            const std::int32_t limit = at < FPeriod ? at : m.NoteToPeriod(note + 1, FFinetune);
            if (limit < FPeriod)
                next = std::max<std::int64_t>(next, limit);
        }
        FPeriod = static_cast<std::int32_t>(next);
    }
}

void TMivoXMChannel::RetriggerVolumeChange()
{
    std::int64_t v = FVolume;
    switch (FRetrigVolume) {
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
    default: break;
    }
    FVolume = SaturateSlide(v);
}

} // namespace mivoxm
