// The effects of S3M and IT cells (letters A..Z), as Scream Tracker 3.2x and Impulse Tracker
// 2.14 play them tick by tick. What the two formats share is here; where they differ, the
// module's rules (MivoXMRules.h) say how, read by name. IT's own letters and its volume
// column are in ItEffects.cpp, ST3's S2x in S3mEffects.cpp, notes and instruments in
// TrackerTrigger.cpp.
//
// A row's first tick runs again on each of its repetitions (SEx); the cell (note, instrument,
// memory) is read only on the first.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <cmath>

namespace mivoxm {
namespace {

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

// The change a volume slide's parameter makes on this tick.
std::int32_t VolumeSlideStep(std::int32_t p, bool FirstTick, bool St3, bool FastSlides, bool Fifteen)
{
    const std::int32_t x = Hi(p), y = Lo(p);
    if (St3) {
        if (y == 15 && x != 0)
            return FirstTick ? x : 0;   // fine up, DFF included
        if (x == 15 && y != 0)
            return FirstTick ? -y : 0;  // fine down
        if (p == 0x0F)
            return -15;                 // every tick, the first included
        if (p == 0xF0)
            return 15;
        if (FirstTick && !FastSlides)
            return 0;
        return y != 0 ? -y : x;         // the low nibble wins
    }
    if (y == 0 && x != 0)
        return FirstTick ? (x == 15 && Fifteen ? 15 : 0) : x;
    if (x == 0 && y != 0)
        return FirstTick ? (y == 15 && Fifteen ? -15 : 0) : -y;
    if (y == 15)
        return FirstTick ? x : 0;
    if (x == 15)
        return FirstTick ? -y : 0;
    return 0; // D23 and the like
}

} // namespace

// The row's parameter: the cell's own, or for 00 the memory its effect reads.
void TMivoXMChannel::TrackerRecall()
{
    const TMivoXMRules& r = FModule->FRules;
    auto& memory = FTracker.Memory;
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
    FTracker.Parameter = p;
}

bool TMivoXMChannel::TrackerDelayedRow() const
{
    return FEffect == Letter('S') && Hi(FTracker.Parameter) == 0xD;
}

void TMivoXMChannel::TrackerFirstTick(bool Repetition)
{
    TMivoXMModule& m = *FModule;
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    if (!Repetition) {
        // A new pattern: its first row, or wherever a jump or break lands.
        const bool newPattern = m.FRow == 0 || m.FArrival == TMivoXMModule::TArrival::Jump || m.FArrival == TMivoXMModule::TArrival::Wrap;
        if (m.FRules.PatternChangeResetsLoopStart && newPattern)
            FLoopRow = 0;
        TrackerRecall();
    }
    const bool delayed = TrackerDelayedRow();
    if (!Repetition && !delayed)
        TrackerTrigger();
    TrackerEffectFirstTick(Repetition);
    if (!delayed)
        TrackerVolumeColumnFirstTick(Repetition);
    if (FEffect == Letter('Q'))
        TrackerRetrigger();
}

void TMivoXMChannel::TrackerOtherTick()
{
    const TMivoXMModule& m = *FModule;
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    std::int32_t delay = -1; // the tick a delayed note plays on, -1 for none
    if (TrackerDelayedRow()) {
        delay = Lo(FTracker.Parameter);
        if (delay == 0)
            delay = m.FRules.TickZero == TTickZero::CutNeverDelayDrops ? -1 : 1; // ST3's SD0 drops the note
        if (delay >= std::int32_t{m.FSpeed} + m.FFineDelay)
            delay = -1;
        if (delay >= 0 && FTick == delay) {
            TrackerTrigger();
            TrackerVolumeColumnFirstTick(false);
        }
    }
    TrackerEffectOtherTick();
    if (!TrackerDelayedRow() || (delay >= 0 && FTick > delay))
        TrackerVolumeColumnOtherTick();
    if (FEffect == Letter('Q'))
        TrackerRetrigger();
}

void TMivoXMChannel::TrackerEffectFirstTick(bool Repetition)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const std::int32_t p = FTracker.Parameter;
    const std::int32_t x = Hi(p), y = Lo(p);
    const bool st3 = r.VolumeSlides == TVolumeSlideReading::LowNibbleWins;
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
            m.RequestJump(-1, r.BreakRowDecimal ? x * 10 + y : p, false);
        break;
    case Letter('D'): FVolume = TrackerVolumeSlide(FVolume, p, 64, true, st3, true); break;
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
        TrackerVibrato(true, depth);
        break;
    }
    case Letter('I'): Tremor(Hi(p), Lo(p), FTracker.TremorPosition); break;
    case Letter('K'):
        TrackerVibrato(true, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
        FVolume = TrackerVolumeSlide(FVolume, p, 64, true, st3, true);
        break;
    case Letter('L'): // the portamento goes on at the speed G's memory holds now
        FPortamentoSpeed = FTracker.Memory[static_cast<std::size_t>(MemorySlot(r, Letter('G')))];
        FVolume = TrackerVolumeSlide(FVolume, p, 64, true, st3, true);
        break;
    case Letter('R'):
        if (r.Memory == TEffectMemory::Shared || x != 0)
            FTremoloSpeed = x;
        if (r.Memory == TEffectMemory::Shared || y != 0)
            FTremoloDepth = y;
        Tremolo(true, FTracker.TremoloPosition, FTracker.TremoloWaveform);
        break;
    case Letter('S'): TrackerExtendedFirstTick(x, y, Repetition); break;
    case Letter('T'):
        FTracker.TempoSlide = 0;
        if (p >= 0x20)
            m.FTempo = static_cast<std::uint8_t>(p);
        else if (r.TempoSlides)
            FTracker.TempoSlide = x == 0 ? -y : x == 1 ? y : 0;
        break;
    case Letter('V'):
        if (p <= r.GlobalVolumeMax)
            m.FGlobalVolume = p;
        break;
    case Letter('X'):
        if (p <= r.PanningCommandTop)
            TrackerSetPanning(std::min(p * 256 / r.PanningCommandTop, 255));
        else if (p == 0xA4)
            FSurround = true; // the DOS players' surround, in S3M files
        break;
    default:
        if (r.ExtraLetterEffects)
            ItEffectFirstTick(FEffect, p);
        break;
    }
}

void TMivoXMChannel::TrackerEffectOtherTick()
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const std::int32_t p = FTracker.Parameter;
    const bool st3 = r.VolumeSlides == TVolumeSlideReading::LowNibbleWins;
    const std::int32_t vibratoDepth = r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth;
    switch (FEffect) {
    case Letter('D'): FVolume = TrackerVolumeSlide(FVolume, p, 64, false, st3, true); break;
    case Letter('E'):
        if (p < 0xE0)
            SlidePeriod(4 * std::int64_t{p});
        break;
    case Letter('F'):
        if (p < 0xE0)
            SlidePeriod(-4 * std::int64_t{p});
        break;
    case Letter('G'): TrackerPortamento(); break;
    case Letter('H'): TrackerVibrato(false, vibratoDepth); break;
    case Letter('U'): TrackerVibrato(false, FVibratoDepth); break;
    case Letter('I'): Tremor(Hi(p), Lo(p), FTracker.TremorPosition); break;
    case Letter('J'): Arpeggio(Hi(p), Lo(p)); break;
    case Letter('K'):
        TrackerVibrato(false, vibratoDepth);
        FVolume = TrackerVolumeSlide(FVolume, p, 64, false, st3, true);
        break;
    case Letter('L'):
        TrackerPortamento();
        FVolume = TrackerVolumeSlide(FVolume, p, 64, false, st3, true);
        break;
    case Letter('R'): Tremolo(false, FTracker.TremoloPosition, FTracker.TremoloWaveform); break;
    case Letter('S'): {
        const std::int32_t x = Hi(p), y = Lo(p);
        if (x == 0xC) { // note cut on tick y of the repetition
            const std::int32_t at = y != 0 ? y : m.FRules.TickZero == TTickZero::CutNeverDelayDrops ? -1 : 1;
            if (FTick == at)
                TrackerCut();
        }
        break;
    }
    case Letter('T'): TrackerTempoSlide(); break;
    default:
        if (r.ExtraLetterEffects)
            ItEffectOtherTick(FEffect, p);
        break;
    }
}

void TMivoXMChannel::TrackerExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    switch (x) {
    case 0x2:
        if (r.SetFinetuneCommand)
            St3SetFinetune(y);
        break;
    case 0x3:
        if (y < 4)
            FTracker.VibratoWaveform = y;
        break;
    case 0x4:
        if (y < 4)
            FTracker.TremoloWaveform = y;
        break;
    case 0x8: TrackerSetPanning(y * 17); break; // 0..15 to 0..255
    case 0xB:
        if (Repetition)
            break;
        if (y == 0) {
            FLoopRow = m.FRow;
        } else if (FLoopCount == 0) {
            FLoopCount = y;
            m.RequestJump(m.FOrder, FLoopRow, true);
        } else if (--FLoopCount > 0) {
            m.RequestJump(m.FOrder, FLoopRow, true);
        } else {
            FLoopRow = m.FRow + 1; // a finished loop is not entered again from a later SBx
        }
        break;
    case 0xE:
        // The first SEx of the row (in channel order) sets its repetitions; SE0 too.
        if (!Repetition && !m.FRowDelaySet) {
            m.FRowRepeat = y;
            m.FRowDelaySet = true;
        }
        break;
    default:
        if (r.ExtraLetterEffects)
            ItExtendedFirstTick(x, y, Repetition);
        break;
    }
}

// A volume slide (D, K, L; IT's N and W through ItEffects): Value after this tick's step,
// within 0..Top. Fifteen: D0F and DF0 also act on the first tick (the note volume's slides).
std::int32_t TMivoXMChannel::TrackerVolumeSlide(std::int32_t Value, std::int32_t Parameter, std::int32_t Top, bool FirstTick,
                                                bool St3Reading, bool Fifteen) const
{
    const TMivoXMRules& r = FModule->FRules;
    const std::int32_t step = VolumeSlideStep(Parameter, FirstTick, St3Reading, r.VolumeSlidesOnFirstTick, Fifteen);
    return step != 0 ? std::clamp(Value + step, 0, Top) : Value;
}

// Vibrato (H, U, K, the volume column's h) with Depth in fine units (H's y counts 4).
void TMivoXMChannel::TrackerVibrato(bool FirstTick, std::int32_t Depth)
{
    Vibrato(FirstTick, Depth, FTracker.VibratoPosition, FTracker.VibratoWaveform);
}

// Qxy: every y ticks (y 0 as 1) from the note, across rows, the note starts again with its
// volume changed by x. A changed y counts from the next retrigger on.
void TMivoXMChannel::TrackerRetrigger()
{
    const std::int32_t p = FTracker.Parameter;
    const std::int32_t interval = std::max(Lo(p), 1);
    std::int32_t& countdown = FTracker.RetriggerCountdown;
    if (countdown <= 0) {
        countdown = interval;
        return;
    }
    if (--countdown > 0)
        return;
    countdown = interval;
    if (!FActive || !FSample)
        return; // nothing playing (a cut note stays cut)
    FRetrigVolume = Hi(p);
    RetriggerVolumeChange();
    FVolume = std::clamp(FVolume.Get(), 0, 64);
    StartVoice();
    FPosition = std::int64_t{FTracker.StartFrame} * kOneFrame;
}

void TMivoXMChannel::TrackerTempoSlide()
{
    TMivoXMModule& m = *FModule;
    if (FTracker.TempoSlide != 0)
        m.FTempo = static_cast<std::uint8_t>(std::clamp(m.FTempo + FTracker.TempoSlide, 32, 255));
}

// A later tick of tone portamento (G, L, the volume column's g). With the rule, reaching the
// note ends the portamento: a later G without a note does not move (IT).
void TMivoXMChannel::TrackerPortamento()
{
    if (!FTracker.PortamentoTarget)
        return;
    TonePortamentoStep();
    if (FModule->FRules.PortamentoTargetClears && FPeriod == FTargetPeriod)
        FTracker.PortamentoTarget = false;
}

// A panning command (X, S8x, P, the volume column's): it ends surround and a held panbrello.
// A mono song stays in the centre.
void TMivoXMChannel::TrackerSetPanning(std::int32_t Panning)
{
    FPanning = FModule->FStereo ? std::clamp(Panning, 0, 255) : 128;
    FPanningDelta = 0;
    FPanOffset = 0; // a panning on the note's row overrides its pitch-pan and random panning
    FSurround = false;
}

// A note cut: IT stops the voice and keeps its volume (a later note plays at it); ST3 also
// sets the volume to 0, so that a bare note after it stays silent.
void TMivoXMChannel::TrackerCut()
{
    NoteCut(); // the voice stops; click removal takes its last level down
    FTracker.Cut = true;
    if (!FModule->FRules.NoteCutKeepsVolume)
        FVolume = 0;
}

} // namespace mivoxm
