// The sequencer: ticks, rows, the order list, wraps and jumps.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/DisabledChannels.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {

void TMivoXMModule::Reset()
{
    // (Channels playback never reached are as Reset leaves them.)
    FChannelsTouched = std::max(FChannelsTouched, PlayedChannels());
    for (std::int32_t c = 0; c < FChannelsTouched; ++c)
        FChannels[static_cast<std::size_t>(c)]->Reset();
    StopBackgroundVoices();
    FGlobalVolume = FInitialGlobalVolume;
    FSpeed = FInitialSpeed;
    FTempo = FInitialTempo;
    FTick = FSpeed;
    FRowRepeat = 0;
    FFineDelay = 0;
    FRowDelaySet = false;
    FOrder = 0;
    FRow = 0;
    FPlayedOrder = FPlayedRow = 0; // what a position shown before the first tick names
    FNextPatternRow = 0;
    FSilent = false;
    FArrival = FNextArrival = TArrival::Start;
}

// Finds the row to play from Order, Row. The order list holds 256 entries: a song length
// beyond them counts as 256, and a restart position outside the song as 0. When no
// reachable position names a pattern with rows, the search ends after two passes over the
// list and answers false. Wrapped tells whether the search went through the end of the list
// (to the restart position) and WrappedToStart whether it did so to order 0.
bool TMivoXMModule::LocatePlayableRow(std::int32_t& Order, std::int32_t& Row, bool& Wrapped, bool& WrappedToStart) const
{
    const std::int32_t length = std::clamp(FSongLength, 0, kOrderEntries);
    const std::int32_t restart = (FRestartPosition >= 0 && FRestartPosition < length) ? FRestartPosition : 0;
    Wrapped = WrappedToStart = false;
    for (std::int32_t attempts = 0; attempts <= 2 * kOrderEntries + 2; ++attempts) {
        const bool endMarker = FRules.OrderMarkers && Order >= 0 && Order < length && FOrders[static_cast<std::size_t>(Order)] == 255;
        if (Order >= length || Order < 0 || endMarker) {
            Order = restart;
            // A break past the last order keeps its row under WrapKeepsBreakRow (a row the
            // first pattern lacks moves on to the next order's row 0 below).
            if (!FRules.WrapKeepsBreakRow || Wrapped)
                Row = 0;
            Wrapped = true;
            WrappedToStart = WrappedToStart || Order == 0;
            if (length == 0)
                return false;
        }
        if (Row >= 0 && FPatterns[FOrders[static_cast<std::size_t>(Order)]]->FRows > Row)
            return true;
        ++Order;
        Row = 0;
    }
    return false;
}

bool TMivoXMModule::FindPlayableRow()
{
    bool wrapped = false, toStart = false;
    const bool found = LocatePlayableRow(FOrder, FRow, wrapped, toStart);
    if (wrapped)
        FArrival = TArrival::Wrap;
    if (toStart) {
        FGlobalVolume = FInitialGlobalVolume;
        FSpeed = FInitialSpeed;
        FTempo = FInitialTempo;
        for (std::int32_t c = 0; c < PlayedChannels(); ++c)
            FChannels[static_cast<std::size_t>(c)]->Reset();
        StopBackgroundVoices();
    }
    if (found)
        FPattern = FOrders[static_cast<std::size_t>(FOrder)];
    return found;
}

bool TMivoXMModule::NextTickStartsRow() const
{
    if (FSilent)
        return false;
    const bool letters = FRules.Effects == TCellEffects::Letters;
    const std::int64_t repetition = std::max<std::int64_t>(std::int64_t{FSpeed} + (letters ? FFineDelay : 0), 1);
    return repetition * (std::int64_t{FRowRepeat} + 1) <= std::int64_t{FTick} + 1;
}

void TMivoXMModule::UpcomingPosition(std::int32_t& Order, std::int32_t& Row) const
{
    Order = FPlayedOrder;
    Row = FPlayedRow;
    if (!NextTickStartsRow())
        return;
    std::int32_t order = FOrder, row = FRow;
    bool wrapped = false, toStart = false;
    if (LocatePlayableRow(order, row, wrapped, toStart))
        Order = order, Row = row;
}

void TMivoXMModule::RequestJump(std::int32_t Order, std::int32_t Row, bool Loop)
{
    if (FRules.LoopExcludesJumps && (Loop || (FJumpPending && FJumpIsLoop))) {
        // The loop's jump back and a jump or break never mix: the loop replaces what is to its
        // left; to its right, a position jump replaces the loop and a break leaves it.
        if (Loop || Order >= 0) {
            FJumpOrder = Order;
            FJumpRow = Loop ? Row : 0;
            FJumpIsLoop = Loop;
            FJumpPending = true;
        }
        return;
    }
    if (Order >= 0)
        FJumpOrder = Order;
    else if (!FJumpPending)
        FJumpOrder = FOrder + 1;
    if (Row >= 0)
        FJumpRow = Row;
    else if (!FJumpPending || (FRules.JumpDropsBreakRow && !Loop))
        FJumpRow = 0;
    FJumpIsLoop = Loop;
    FJumpPending = true;
}

void TMivoXMModule::Tick()
{
    const std::int32_t played = PlayedChannels();
    FChannelsTouched = std::max(FChannelsTouched, played);
    ++FTick;
    // S3M and IT rows are played again from a first tick on each repetition (SEx), and S6x
    // makes each longer; their channels count ticks from the repetition's start.
    const bool letters = FRules.RowRepetitionsReplayFirstTick;
    const std::int64_t repetition = std::max<std::int64_t>(std::int64_t{FSpeed} + (letters ? FFineDelay : 0), 1);
    if (repetition * (std::int64_t{FRowRepeat} + 1) > FTick) {
        const std::int64_t tick = letters ? FTick % repetition : FTick;
        for (std::int32_t c = 0; c < played; ++c) {
            TMivoXMChannel& channel = *FChannels[static_cast<std::size_t>(c)];
            channel.FTick = static_cast<std::int32_t>(tick);
            if (letters && tick == 0)
                channel.LetteredFirstTick(true);
            else
                channel.OtherTick();
        }
    } else {
        FTick = 0;
        FRowRepeat = 0;
        FFineDelay = 0;
        FRowDelaySet = false;
        FJumpOrder = 0;
        FJumpRow = 0;
        FJumpPending = false;
        FJumpIsLoop = false;
        FArrival = FNextArrival;
        // No row to play now means none later: the order list and the patterns do not change
        // while the song plays. The search is not repeated on every tick of a silent song.
        if (!FSilent && !FindPlayableRow()) {
            FSilent = true;
            for (std::int32_t c = 0; c < PlayedChannels(); ++c)
                FChannels[static_cast<std::size_t>(c)]->Reset();
            StopBackgroundVoices();
        }
        if (!FSilent) {
            FPlayedOrder = FOrder;
            FPlayedRow = FRow;
            if (FRowObserver)
                FRowObserver->RowStarted(*this);
            const TMivoXMPattern& pattern = *FPatterns[FPattern];
            for (std::int32_t c = 0; c < played; ++c) {
                TMivoXMChannel& channel = *FChannels[static_cast<std::size_t>(c)];
                const TMivoXMPatternNote cell = PlayableCell(*this, c, pattern.GetNote(FRow, c));
                channel.FTick = 0;
                channel.FNote = cell.Note;
                channel.FInstrumentNumber = cell.Instrument;
                channel.FVolumeColumn = cell.Volume;
                channel.FEffect = cell.Effect;
                channel.FParameter = cell.Parameter;
                channel.FirstTick();
            }
            if (FJumpPending) {
                FNextArrival = FJumpIsLoop ? TArrival::Loop : TArrival::Jump;
                if (!FJumpIsLoop)
                    FNextPatternRow = 0;
                FOrder = FJumpOrder;
                FRow = FJumpRow;
            } else {
                FNextArrival = TArrival::Next;
                ++FRow;
                if (FNextPatternRow > 0 && FRow >= pattern.FRows) {
                    ++FOrder;
                    FRow = FNextPatternRow;
                    FNextPatternRow = 0;
                }
            }
        }
    }
    for (std::int32_t c = 0; c < played; ++c)
        FChannels[static_cast<std::size_t>(c)]->Update();
    for (std::int32_t v = 0; v < FVoicesInUse; ++v) {
        TMivoXMVoice& voice = FVoices[static_cast<std::size_t>(v)];
        if (voice.FActive)
            voice.UpdateBackground(voice.FHost >= 0 && voice.FHost < static_cast<std::int32_t>(FChannels.size()) ? FChannels[static_cast<std::size_t>(voice.FHost)]->FHostVolume
                                                                            : voice.FHostVolume);
    }
}

} // namespace mivoxm
