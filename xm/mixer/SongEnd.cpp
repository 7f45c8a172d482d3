/*
 * Marks each row of the song as played, one bit per order position and row, and ends the song the
 * first time a row is reached again outside a running pattern loop, halting the engine. The module
 * calls RowStarted for each row as its row observer, and the first call sizes the record.
 * PlayUntilOrder resets the module and ticks its sequencer alone, summing tick lengths into a
 * frame count. A TUntilOrder observer forwards rows to the record until the given order position
 * comes.
 */
#include "xm/mixer/SongEnd.h"

#include "xm/mixer/MivoXM.h"

#include <algorithm>
#include <memory>

namespace mivoxm {

void TSongEnd::Attach(const TMivoXMModule& Module)
{
    // FOffsets[o] is the first bit of order position o, so patterns of 64 and 32 rows give {0, 64,
    // 96}. A negative row count counts as 0.
    const std::int32_t length = std::clamp(Module.FSongLength, 0, kOrderEntries);
    FOffsets.assign(1, 0);
    for (std::int32_t o = 0; o < length; ++o) {
        const auto& pattern = Module.FPatterns[Module.FOrders[static_cast<std::size_t>(o)]];
        FOffsets.push_back(FOffsets.back() + std::max(pattern->FRows, 0));
    }
    // One word per 64 rows, plus one: 96 rows need 96 / 64 + 1 = 2 words.
    FPlayed.assign(static_cast<std::size_t>(FOffsets.back() / 64 + 1), 0);
}

std::int64_t TSongEnd::Key(std::int32_t Order, std::int32_t Row) const
{
    // A row past its pattern's length also gives -1.
    if (Order < 0 || static_cast<std::size_t>(Order) + 1 >= FOffsets.size() || Row < 0)
        return -1;
    const std::int64_t key = FOffsets[static_cast<std::size_t>(Order)] + Row;
    return key < FOffsets[static_cast<std::size_t>(Order) + 1] ? key : -1;
}

void TSongEnd::RowStarted(const TMivoXMModule& Module)
{
    if (FOffsets.empty())
        Attach(Module);
    using A = TMivoXMModule::TArrival;
    const std::int32_t order = Module.FPlayedOrder, row = Module.FPlayedRow;
    // A pattern loop plays its rows again: from the row it jumps back to up to the row that
    // jumped, in its order position. Leaving them ends the exception.
    if (Module.FArrival == A::Loop) {
        // A new span starts when the loop is in another order position, lands beyond the old
        // span's end + 1, or the row before was elsewhere. Otherwise the span widens. A jump from
        // row 12 back to row 4 gives the span 4..12.
        if (FLoopOrder != order || row > FLoopLast + 1 || FLastOrder != order)
            FLoopOrder = order, FLoopFirst = row, FLoopLast = FLastRow;
        else
            FLoopFirst = std::min(FLoopFirst, row), FLoopLast = std::max(FLoopLast, FLastRow);
    } else if (Module.FArrival != A::Next || order != FLoopOrder || row < FLoopFirst || row > FLoopLast) {
        FLoopOrder = -1;
    }
    FLastOrder = order;
    FLastRow = row;
    const std::int64_t key = Key(order, row);
    if (key < 0)
        return;
    auto& word = FPlayed[static_cast<std::size_t>(key / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    const bool again = (word & bit) != 0;
    word |= bit;
    // The song ends only on a second visit that is neither a loop jump nor inside a loop span, and
    // only the first end is recorded.
    if (Ended() || !again || Module.FArrival == A::Loop || FLoopOrder >= 0)
        return;
    FReason = Module.FArrival == A::Jump   ? "position jump"
              : Module.FArrival == A::Wrap ? "end of order list"
                                           : "return to a played row";
    FEndKey = key;
    FEndFrame = Module.FEngine ? Module.FEngine->FFramePosition : 0;
    if (Module.FEngine)
        Module.FEngine->FHalt = true;
}

void TSongEnd::Restart()
{
    std::fill(FPlayed.begin(), FPlayed.end(), 0);
    // The ending row stays marked, so the next end is a return to it or to a row played after it.
    if (FEndKey >= 0)
        FPlayed[static_cast<std::size_t>(FEndKey / 64)] |= std::uint64_t{1} << (FEndKey % 64);
    FReason = nullptr;
}

namespace {

// Forwards rows to the song-end record until the first row of order position Order.
class TUntilOrder final : public IMivoXMRowObserver {
public:
    TUntilOrder(TSongEnd& End, std::int32_t Order) : FEnd(End), FOrder(Order) {}
    void RowStarted(const TMivoXMModule& Module) override
    {
        // Once reached it stays reached, and the row at Order itself is not forwarded.
        FReached = FReached || Module.FPlayedOrder == FOrder;
        if (!FReached)
            FEnd.RowStarted(Module);
    }
    bool Reached() const { return FReached; }

private:
    TSongEnd& FEnd;
    std::int32_t FOrder;
    bool FReached = false;
};

} // namespace

TSongPrefix PlayUntilOrder(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit, std::int32_t Order)
{
    TSongPrefix prefix;
    Module.FSampleRate = SampleRate;
    TUntilOrder until(prefix.Played, Order);
    Module.FRowObserver = &until;
    Module.Reset();
    // The engine's frame position when a tick starts is the sum of the ticks before it,
    // each as long as the tempo after it was played.
    std::int64_t frames = 0;
    // The frame count is read before this tick's length is added, so it is the frame at which the
    // ending or reached row starts.
    while (frames <= Limit && !Module.Silent()) {
        Module.Tick();
        if (prefix.Played.Ended() || until.Reached()) {
            prefix.Frame = frames;
            prefix.Reached = until.Reached();
            break;
        }
        // The length uses the tempo as it stands after the tick was played.
        frames += TMivoXM::TickLength(SampleRate, Module.FTempo);
    }
    Module.FRowObserver = nullptr; // the observer ends here
    // The end is cleared, so the returned record can be played on from there.
    prefix.Played.PlayOn();
    return prefix;
}

std::optional<std::int64_t> FramesToSongEnd(std::span<const std::uint8_t> File, std::int32_t SampleRate,
                                            std::int64_t Limit)
{
    auto module = std::make_unique<TMivoXMModule>(nullptr);
    module->Clear();
    if (!module->LoadFromMemory(File))
        return std::nullopt;
    return FramesToSongEnd(*module, SampleRate, Limit);
}

std::optional<std::int64_t> FramesToSongEnd(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit)
{
    // Frame stays empty when the limit passes or the module falls silent first.
    return PlayUntilOrder(Module, SampleRate, Limit, -1).Frame;
}

} // namespace mivoxm
