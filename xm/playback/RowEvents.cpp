// What happens at a row or a tick of it, written once for every format and read through the
// rules: the row's start, the pattern break's row, the pattern loop, the note cut, and the tick
// a delayed note plays on.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

namespace mivoxm {

void TMivoXMChannel::RowStarts()
{
    const TMivoXMModule& m = *FModule;
    // A new pattern: its first row, or wherever a jump or break lands.
    const bool newPattern = m.FRow == 0 || m.FArrival == TMivoXMModule::TArrival::Jump || m.FArrival == TMivoXMModule::TArrival::Wrap;
    if (m.FRules.PatternChangeResetsLoopStart && newPattern)
        FLoopRow = 0;
}

std::int32_t TMivoXMChannel::BreakRow(std::int32_t p) const
{
    return FModule->FRules.BreakRowDecimal ? (p >> 4 & 15) * 10 + (p & 15) : p;
}

void TMivoXMChannel::PatternLoop(std::int32_t y)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    if (y == 0) { // the loop's start
        if (FLoopCount == 0 || !r.LoopStartHeldWhileLooping)
            FLoopRow = m.FRow;
        if (r.LoopStartBeginsNextPattern)
            m.FNextPatternRow = m.FRow;
        return;
    }
    if (FLoopCount == 0) {
        FLoopCount = y;
        m.RequestJump(m.FOrder, FLoopRow, true);
    } else if (--FLoopCount > 0) {
        m.RequestJump(m.FOrder, FLoopRow, true);
    } else if (r.FinishedLoopMovesStart) {
        FLoopRow = m.FRow + 1;
    }
}

std::int32_t TMivoXMChannel::CutTick(std::int32_t y) const
{
    const TMivoXMModule& m = *FModule;
    const std::int32_t at = y != 0 ? y : m.FRules.TickZero == TTickZero::AsOne ? 1 : -1;
    // A cut at a tick the row does not reach at its speed never happens, also when a pattern
    // delay makes the row longer.
    return at < std::int32_t{m.FSpeed} + m.FFineDelay ? at : -1;
}

bool TMivoXMChannel::IsNoteDelay(std::int32_t y) const
{
    return y != 0 || FModule->FRules.TickZero != TTickZero::CutNeverDelayNone;
}

std::int32_t TMivoXMChannel::DelayTick(std::int32_t y) const
{
    const TMivoXMModule& m = *FModule;
    std::int32_t at = y;
    if (y == 0)
        at = m.FRules.TickZero == TTickZero::AsOne ? 1 : -1; // else the delayed note never plays
    return at < std::int32_t{m.FSpeed} + m.FFineDelay ? at : -1;
}

void TMivoXMChannel::CutNote()
{
    const TNoteCut cut = FModule->FRules.NoteCut;
    if (cut == TNoteCut::VolumeZero) {
        FVolume = 0;
        return;
    }
    NoteCut(); // the voice stops; click removal takes its last level down
    FLettered.Cut = true;
    if (cut == TNoteCut::StopsVoice)
        FVolume = 0;
}

} // namespace mivoxm
