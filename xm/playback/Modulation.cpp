// What moves a note's pitch or volume tick by tick, written once for every format and read
// through the rules: vibrato, tremolo, tremor and arpeggio. The effect dispatchers
// (NumberedEffects.cpp, LetteredEffects.cpp) decode their cells and call these.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Lfo.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace mivoxm {
namespace {

// One tick of a vibrato or tremolo wave at Position, moved by Step as the rules time it: the
// wave's value this tick, or nothing on a first tick the timing skips.
std::optional<std::int32_t> LfoTick(const TMivoXMRules& r, TLfoTiming Timing, bool FirstTick, std::int32_t& Position,
                                    std::int32_t Step, std::int32_t Waveform, std::uint32_t& State)
{
    if (Timing == TLfoTiming::NotOnFirstTick && FirstTick)
        return std::nullopt;
    if (Timing == TLfoTiming::MoveThenPlay)
        Position = (Position + Step) & 255;
    const std::int32_t wave = LfoWave(r.Waves, Waveform, Position, State);
    const bool movesAfter = Timing == TLfoTiming::PlayThenMove || Timing == TLfoTiming::NotOnFirstTick ||
                            (Timing == TLfoTiming::CurrentOnFirstTick && !FirstTick);
    if (movesAfter)
        Position = (Position + Step) & 255;
    return wave;
}

} // namespace

void TMivoXMChannel::Vibrato(bool FirstTick, std::int32_t Depth, std::int32_t& Position, std::int32_t Waveform)
{
    const TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const auto wave = LfoTick(r, r.VibratoTiming, FirstTick, Position, 4 * FVibratoSpeed, Waveform, FRandomState);
    if (!wave)
        return;
    std::int32_t offset = *wave * Depth / (1 << r.VibratoShift); // towards 0: both halves alike
    if (r.VibratoCoarseSteps && m.FLinearSlides && (offset >= 16 || offset <= -16))
        offset = offset >= 0 ? offset & ~3 : -(-offset & ~3);
    FPeriodDelta += VibratoSign(r, m.FLinearSlides) * offset * r.VibratoScale;
}

void TMivoXMChannel::Tremolo(bool FirstTick, std::int32_t& Position, std::int32_t Waveform)
{
    const TMivoXMRules& r = FModule->FRules;
    if (const auto wave = LfoTick(r, r.TremoloTiming, FirstTick, Position, 4 * FTremoloSpeed, Waveform, FRandomState))
        FVolumeDelta += *wave * FTremoloDepth / (1 << r.TremoloShift);
}

void TMivoXMChannel::Tremor(std::int32_t On, std::int32_t Off, std::int32_t& Position)
{
    const TMivoXMRules& r = FModule->FRules;
    switch (r.TremorLengths) {
    case TTremorLengths::AsWritten:
        if (On + Off == 0)
            return;
        break;
    case TTremorLengths::ZeroAsOne:
        On = std::max(On, 1);
        Off = std::max(Off, 1);
        break;
    case TTremorLengths::AddOne:
        ++On;
        ++Off;
        break;
    }
    if (r.TremorPhasesKeepLength) {
        // Position counts down the phase that plays: above 0 the on phase's ticks left, below 0
        // the off phase's; 0 and kOffPhaseDue start the next phase with this tick's lengths.
        constexpr std::int32_t kOffPhaseDue = INT32_MIN;
        if (Position == 0)
            Position = std::max(On, 1);
        else if (Position == kOffPhaseDue)
            Position = -std::max(Off, 1);
        if (Position < 0) {
            FVolumeDelta -= FVolume;
            Position = Position == -1 ? 0 : Position + 1;
        } else {
            Position = Position == 1 ? kOffPhaseDue : Position - 1;
        }
        return;
    }
    if (r.TremorLengths != TTremorLengths::AsWritten)
        Position %= On + Off;
    if (Position >= On)
        FVolumeDelta -= FVolume;
    Position = (Position + 1) % (On + Off);
}

void TMivoXMChannel::Arpeggio(std::int32_t x, std::int32_t y)
{
    const TMivoXMModule& m = *FModule;
    std::int32_t step = FTick % 3;
    if (m.FRules.Arpeggio == TArpeggioOrder::SpeedMinusTickTable) {
        // The count down from the speed reads a table of 16 steps; past its end 16 is the note
        // and every higher count +y.
        const std::int32_t count = std::int32_t{m.FSpeed} - FTick;
        step = count < 0 ? (count % 3 + 3) % 3 : count < 16 ? count % 3 : count == 16 ? 0 : 2;
    }
    const std::int32_t semitones = step == 0 ? 0 : step == 1 ? x : y;
    if (m.FRules.ArpeggioLeavesPitch) {
        FPeriod = RateNotePeriod(FLettered.Key + semitones, FRate);
        return;
    }
    if (semitones == 0)
        return;
    if (m.FLinearSlides) {
        FPeriodDelta += 64 * semitones;
    } else if (m.FRules.Pitch == TPitchModel::RelativeNote) {
        FPeriodDelta += m.NoteToPeriod(FNoteNumber + semitones, FFinetune) - m.NoteToPeriod(FNoteNumber, FFinetune);
    } else {
        const double period = static_cast<double>(FPeriod) * std::exp2(-semitones / 12.0);
        FPeriodDelta += static_cast<std::int32_t>(std::llround(period)) - FPeriod;
    }
}

} // namespace mivoxm
