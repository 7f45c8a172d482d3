// The dispatcher of lettered cells (effects A..Z, TCellEffects::Letters: S3M and IT): it reads
// the parameter through the memory the rules name, decodes each letter and calls the blocks
// every format shares (Modulation.cpp, Slides.cpp, RowEvents.cpp); where formats differ, the
// rules say how. The extra letters (M N P W Y, S5x..SAx, Z) are in ExtraLetterEffects.cpp, the
// volume column in LetteredVolumeColumn.cpp, notes and instruments in LetteredTrigger.cpp.
//
// A row's first tick runs again on each of its repetitions (SEx); the cell (note, instrument,
// memory) is read only on the first.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/Slides.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mivoxm {
namespace {

// S2x: the rate (C2SPD) the channel's following notes take, from ST3's finetune table (S20 the
// lowest, S28 the standard 8363 Hz).
constexpr std::array<std::int32_t, 16> kFinetuneRates{7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280,
                                                      8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

std::int32_t Hi(std::int32_t p) { return (p >> 4) & 15; }
std::int32_t Lo(std::int32_t p) { return p & 15; }

// The slot of the memory an effect letter reads and writes; -1 for effects that remember
// nothing (or their nibbles on their own).
std::int32_t MemorySlot(const TMivoXMRules& r, std::int32_t L)
{
    if (r.Memory == TEffectMemory::Shared) {
        switch (L) {
        case Letter('D'): case Letter('E'): case Letter('F'): case Letter('I'): case Letter('J'):
        case Letter('K'): case Letter('L'): case Letter('Q'): case Letter('R'): case Letter('S'):
            return 0;
        case Letter('G'): case Letter('O'): return L;
        default: return -1;
        }
    }
    switch (L) {
    case Letter('D'): case Letter('K'): case Letter('L'): return Letter('D');
    case Letter('E'): case Letter('F'): return Letter('E');
    case Letter('G'): return r.TonePortamentoSharesSlideMemory ? Letter('E') : Letter('G');
    case Letter('I'): case Letter('J'): case Letter('N'): case Letter('O'): case Letter('P'):
    case Letter('Q'): case Letter('S'): case Letter('T'): case Letter('W'):
        return L;
    default: return -1;
    }
}

} // namespace

// The row's parameter: the cell's own, or for 00 the memory its effect reads.
void TMivoXMChannel::RecallParameter()
{
    const TMivoXMRules& r = FModule->FRules;
    auto& memory = FLettered.Memory;
    const std::int32_t info = FParameter;
    if (r.Memory == TEffectMemory::Shared && info != 0)
        memory[0] = info; // every cell's info byte, also without a command
    std::int32_t p = info;
    if (const std::int32_t slot = MemorySlot(r, FEffect); slot >= 0) {
        if (info != 0)
            memory[static_cast<std::size_t>(slot)] = info;
        else
            p = memory[static_cast<std::size_t>(slot)];
    }
    FLettered.Parameter = p;
}

bool TMivoXMChannel::IsLetteredDelayedRow() const
{
    return FEffect == Letter('S') && Hi(FLettered.Parameter) == 0xD && IsNoteDelay(Lo(FLettered.Parameter));
}

void TMivoXMChannel::LetteredFirstTick(bool Repetition)
{
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    if (!Repetition) {
        RowStarts();
        RecallParameter();
    }
    const bool delayed = IsLetteredDelayedRow();
    if (!Repetition && !delayed)
        LetteredTrigger();
    // A note delayed past the row never plays; its instrument number may wait for the next note.
    if (!Repetition && delayed && DelayTick(Lo(FLettered.Parameter)) < 0 && FInstrumentNumber != 0 &&
        FModule->FRules.SkippedInstrumentWaits)
        FLettered.WaitingInstrument = FInstrumentNumber;
    LetteredEffectFirstTick(Repetition);
    if (!delayed)
        LetteredVolumeColumnFirstTick(Repetition);
    if (FEffect == Letter('Q')) // every y ticks (y 0 as 1) from the note, across rows
        MultiRetriggerTick(std::max(Lo(FLettered.Parameter), 1), Hi(FLettered.Parameter));
}

void TMivoXMChannel::LetteredOtherTick()
{
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    std::int32_t delay = -1; // the tick a delayed note plays on, -1 for none
    if (IsLetteredDelayedRow()) {
        delay = DelayTick(Lo(FLettered.Parameter));
        if (delay >= 0 && FTick == delay) {
            LetteredTrigger();
            LetteredVolumeColumnFirstTick(false);
        }
    }
    LetteredEffectOtherTick();
    if (!IsLetteredDelayedRow() || (delay >= 0 && FTick > delay))
        LetteredVolumeColumnOtherTick();
    if (FEffect == Letter('Q')) // every y ticks (y 0 as 1) from the note, across rows
        MultiRetriggerTick(std::max(Lo(FLettered.Parameter), 1), Hi(FLettered.Parameter));
}

void TMivoXMChannel::LetteredEffectFirstTick(bool Repetition)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const std::int32_t p = FLettered.Parameter;
    const std::int32_t x = Hi(p), y = Lo(p);
    const TVolumeSlideReading slides = r.VolumeSlides;
    switch (FEffect) {
    case Letter('A'):
        if (p != 0)
            m.FSpeed = static_cast<std::uint8_t>(p);
        break;
    case Letter('B'):
        if (!Repetition)
            m.RequestJump(p, -1, false);
        break;
    case Letter('C'):
        if (!Repetition)
            m.RequestJump(-1, BreakRow(p), false);
        break;
    case Letter('D'): FVolume = ClampedVolumeSlide(FVolume, p, 64, true, slides, true); break;
    case Letter('E'): // down: the period grows
        if (p >= 0xF0)
            SlidePeriod(4 * y);
        else if (p >= 0xE0)
            SlidePeriod(y);
        break;
    case Letter('F'):
        if (p >= 0xF0)
            SlidePeriod(-4 * y);
        else if (p >= 0xE0)
            SlidePeriod(-y);
        break;
    case Letter('G'): FPortamentoSpeed = p; break;
    case Letter('H'):
    case Letter('U'): {
        const bool fine = FEffect == Letter('U');
        if (x != 0)
            FVibratoSpeed = x;
        if (y != 0)
            FVibratoDepth = r.VibratoMemoryKeepsScale && !fine ? 4 * y : y;
        const std::int32_t depth = r.VibratoMemoryKeepsScale ? FVibratoDepth : (fine ? FVibratoDepth : 4 * FVibratoDepth);
        LetteredVibrato(true, depth);
        break;
    }
    case Letter('I'): Tremor(Hi(p), Lo(p), FLettered.TremorPosition); break;
    case Letter('K'):
        LetteredVibrato(true, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
        if (!r.CombinedSlidesSkipFirstTick)
            FVolume = ClampedVolumeSlide(FVolume, p, 64, true, slides, true);
        break;
    case Letter('L'): // the portamento goes on at the speed G's memory holds now
        FPortamentoSpeed = FLettered.Memory[static_cast<std::size_t>(MemorySlot(r, Letter('G')))];
        if (!r.CombinedSlidesSkipFirstTick)
            FVolume = ClampedVolumeSlide(FVolume, p, 64, true, slides, true);
        break;
    case Letter('R'):
        if (r.Memory == TEffectMemory::Shared || x != 0)
            FTremoloSpeed = x;
        if (r.Memory == TEffectMemory::Shared || y != 0)
            FTremoloDepth = y;
        Tremolo(true, FLettered.TremoloPosition, FLettered.TremoloWaveform);
        break;
    case Letter('S'): LetteredExtendedFirstTick(x, y, Repetition); break;
    case Letter('T'):
        FLettered.TempoSlide = 0;
        if (p >= 0x20)
            m.FTempo = static_cast<std::uint8_t>(p);
        else if (r.TempoSlides)
            FLettered.TempoSlide = x == 0 ? -y : x == 1 ? y : 0;
        break;
    case Letter('V'):
        if (p <= r.GlobalVolumeMax)
            m.FGlobalVolume = p;
        break;
    case Letter('X'):
        if (p <= r.PanningCommandTop)
            SetPanning(std::min(p * 256 / r.PanningCommandTop, 255));
        else if (p == 0xA4)
            FSurround = true; // the DOS players' surround, in S3M files
        break;
    default:
        if (r.ExtraLetterEffects)
            ExtraLetterFirstTick(FEffect, p);
        break;
    }
}

void TMivoXMChannel::LetteredEffectOtherTick()
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const std::int32_t p = FLettered.Parameter;
    const TVolumeSlideReading slides = r.VolumeSlides;
    const std::int32_t vibratoDepth = r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth;
    switch (FEffect) {
    case Letter('D'): FVolume = ClampedVolumeSlide(FVolume, p, 64, false, slides, true); break;
    case Letter('E'):
        if (p < 0xE0)
            SlidePeriod(4 * std::int64_t{p});
        break;
    case Letter('F'):
        if (p < 0xE0)
            SlidePeriod(-4 * std::int64_t{p});
        break;
    case Letter('G'): LetteredPortamento(); break;
    case Letter('H'): LetteredVibrato(false, vibratoDepth); break;
    case Letter('U'): LetteredVibrato(false, FVibratoDepth); break;
    case Letter('I'): Tremor(Hi(p), Lo(p), FLettered.TremorPosition); break;
    case Letter('J'): Arpeggio(Hi(p), Lo(p)); break;
    case Letter('K'):
        LetteredVibrato(false, vibratoDepth);
        FVolume = ClampedVolumeSlide(FVolume, p, 64, false, slides, true);
        break;
    case Letter('L'):
        LetteredPortamento();
        FVolume = ClampedVolumeSlide(FVolume, p, 64, false, slides, true);
        break;
    case Letter('R'): Tremolo(false, FLettered.TremoloPosition, FLettered.TremoloWaveform); break;
    case Letter('S'): {
        const std::int32_t x = Hi(p), y = Lo(p);
        if (x == 0xC) { // note cut on tick y of the repetition
            if (FTick == CutTick(y))
                CutNote();
        }
        break;
    }
    case Letter('T'): TempoSlide(); break;
    default:
        if (r.ExtraLetterEffects)
            ExtraLetterOtherTick(FEffect, p);
        break;
    }
}

void TMivoXMChannel::LetteredExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    switch (x) {
    case 0x2:
        if (r.SetFinetuneCommand)
            FLettered.FinetuneRate = kFinetuneRates[static_cast<std::size_t>(y & 15)];
        break;
    case 0x3:
        if (y < 4)
            FLettered.VibratoWaveform = y;
        break;
    case 0x4:
        if (y < 4)
            FLettered.TremoloWaveform = y;
        break;
    case 0x8: SetPanning(y * 17); break; // 0..15 to 0..255
    case 0xB:
        if (Repetition)
            break;
        PatternLoop(y);
        break;
    case 0xE:
        // The first SEx of the row (in channel order) sets its repetitions; SE0 too where
        // RowDelayZeroCounts.
        if (!Repetition && !m.FRowDelaySet && (y != 0 || r.RowDelayZeroCounts)) {
            m.FRowRepeat = y;
            m.FRowDelaySet = true;
        }
        break;
    default:
        if (r.ExtraLetterEffects)
            ExtraLetterExtendedFirstTick(x, y, Repetition);
        break;
    }
}

// A volume slide (D, K, L; N and W of the extra letters): Value after this tick's step, within
// 0..Top. Fifteen: D0F and DF0 also act on the first tick (the note volume's slides).
std::int32_t TMivoXMChannel::ClampedVolumeSlide(std::int32_t Value, std::int32_t Parameter, std::int32_t Top, bool FirstTick,
                                                TVolumeSlideReading Reading, bool Fifteen) const
{
    const std::int32_t step = VolumeSlideStep(Reading, FModule->FRules.VolumeSlidesOnFirstTick, Parameter, FirstTick, Fifteen);
    return step != 0 ? std::clamp(Value + step, 0, Top) : Value;
}

// Vibrato (H, U, K, the volume column's h) with Depth in fine units (H's y counts 4).
void TMivoXMChannel::LetteredVibrato(bool FirstTick, std::int32_t Depth)
{
    Vibrato(FirstTick, Depth, FLettered.VibratoPosition, FLettered.VibratoWaveform);
}

void TMivoXMChannel::TempoSlide()
{
    TMivoXMModule& m = *FModule;
    if (FLettered.TempoSlide != 0)
        m.FTempo = static_cast<std::uint8_t>(std::clamp(m.FTempo + FLettered.TempoSlide, 32, 255));
}

// A later tick of tone portamento (G, L, the volume column's g). With the rule, reaching the
// note ends the portamento: a later G without a note does not move (IT).
void TMivoXMChannel::LetteredPortamento()
{
    if (!FLettered.PortamentoTarget)
        return;
    TonePortamentoStep();
    if (FModule->FRules.PortamentoTargetClears && FPeriod == FTargetPeriod)
        FLettered.PortamentoTarget = false;
}

// A panning command (X, S8x, P, the volume column's): it ends surround and a held panbrello.
// A mono song stays in the centre.
void TMivoXMChannel::SetPanning(std::int32_t Panning)
{
    FPanning = FModule->FStereo ? std::clamp(Panning, 0, 255) : 128;
    FPanningDelta = 0;
    FPanOffset = 0; // a panning on the note's row overrides its pitch-pan and random panning
    FSurround = false;
}

} // namespace mivoxm
