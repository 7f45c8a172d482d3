/*
 * Maps a module's songs by running its sequencer with the engine detached, so nothing is mixed.
 * TRowNumbers gives every row of the order list one flat number from running sums of pattern row
 * counts. Play resets the module, starts it at an order position and ticks it, adding each tick's
 * length to a frame count. On each row, TPass feeds the row to a TSongEnd and reports rows still
 * before the end. FindSubsongs calls Play from each position no earlier subsong reached, and
 * MapSubsong records the frame of each row's first arrival.
 */
#include "xm/api/SongMap.h"

#include "xm/mixer/MivoXM.h"
#include "xm/mixer/SongEnd.h"

#include <algorithm>

namespace mivoxm {

TRowNumbers::TRowNumbers(const TMivoXMModule& Module)
{
    const std::int32_t length = std::clamp(Module.FSongLength, 0, kOrderEntries);
    // FOffsets holds one more entry than the song has positions, so Rows(o) is FOffsets[o + 1] -
    // FOffsets[o]. For patterns of 64 and 32 rows, FOffsets is {0, 64, 96}, Count() is 96 and
    // Key(1, 5) is 69.
    FOffsets.assign(1, 0);
    for (std::int32_t o = 0; o < length; ++o) {
        const auto& pattern = Module.FPatterns[Module.FOrders[static_cast<std::size_t>(o)]];
        // A negative row count adds nothing, so offsets never decrease.
        FOffsets.push_back(FOffsets.back() + std::max(pattern->FRows, 0));
    }
}

std::int32_t TRowNumbers::Key(std::int32_t Order, std::int32_t Row) const
{
    // Order + 1 reaching the size means a position past the song's last one.
    if (Order < 0 || static_cast<std::size_t>(Order) + 1 >= FOffsets.size() || Row < 0 || Row >= Rows(Order))
        return -1;
    return FOffsets[static_cast<std::size_t>(Order)] + Row;
}

std::int32_t TRowNumbers::Rows(std::int32_t Order) const
{
    if (Order < 0 || static_cast<std::size_t>(Order) + 1 >= FOffsets.size())
        return 0;
    return FOffsets[static_cast<std::size_t>(Order) + 1] - FOffsets[static_cast<std::size_t>(Order)];
}

namespace {

// Forwards every row to a song-end record and tells OnRow of it with the frame it starts at.
template <typename TOnRow>
class TPass final : public IMivoXMRowObserver {
public:
    TPass(TSongEnd& End, TOnRow& OnRow) : FEnd(End), FOnRow(OnRow) {}
    void RowStarted(const TMivoXMModule& Module) override
    {
        FEnd.RowStarted(Module);
        // Rows at or after the end are not reported, so the row that ends the song cannot
        // overwrite the frame of its first arrival.
        if (!FEnd.Ended())
            FOnRow(Module.FPlayedOrder, Module.FPlayedRow, FFrame);
    }
    std::int64_t FFrame = 0;

private:
    TSongEnd& FEnd;
    TOnRow& FOnRow;
};

// Plays the subsong from StartOrder with the sequencer alone: its end frame, if within Limit,
// and the row that ended it.
template <typename TOnRow>
std::optional<std::int64_t> Play(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit, std::int32_t StartOrder,
                                 TOnRow OnRow, std::int32_t* EndOrder = nullptr, std::int32_t* EndRow = nullptr)
{
    TMivoXM* engine = Module.FEngine; // no engine while the sequencer runs alone: nothing is mixed or halted
    // Detached for the whole run and put back at the end of Play.
    Module.FEngine = nullptr;
    Module.FSampleRate = SampleRate;
    TSongEnd end;
    end.Attach(Module);
    TPass<TOnRow> pass(end, OnRow);
    Module.FRowObserver = &pass;
    Module.Reset();
    // Set after Reset, so the play starts at StartOrder rather than wherever Reset leaves the
    // order.
    Module.FOrder = Module.FPlayedOrder = StartOrder;
    std::optional<std::int64_t> answer;
    // The frame a tick starts at is the sum of the ticks before it, each as long as the tempo
    // after it was played.
    while (pass.FFrame <= Limit && !Module.Silent()) {
        Module.Tick();
        if (end.Ended()) {
            // The frame is taken before this tick's length is added, so it is the frame the ending
            // tick starts at.
            answer = pass.FFrame;
            if (EndOrder)
                *EndOrder = Module.FPlayedOrder, *EndRow = Module.FPlayedRow;
            break;
        }
        pass.FFrame += TMivoXM::TickLength(SampleRate, Module.FTempo, Module.FTempoFactor);
    }
    Module.FRowObserver = nullptr;
    Module.FEngine = engine;
    return answer;
}

} // namespace

std::vector<TSubsong> FindSubsongs(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit)
{
    const TRowNumbers rows(Module);
    const std::int32_t length = std::clamp(Module.FSongLength, 0, kOrderEntries);
    std::vector<bool> played(static_cast<std::size_t>(length), false);
    std::vector<TSubsong> subsongs;
    auto markers = [&](std::int32_t o) {
        const std::uint8_t entry = Module.FOrders[static_cast<std::size_t>(o)];
        // Entries 254 and 255 count as markers only under the module's OrderMarkers rule.
        return Module.FRules.OrderMarkers && (entry == 254 || entry == 255);
    };
    for (std::int32_t start = 0; start < length && static_cast<std::int32_t>(subsongs.size()) < kMaxSubsongs; ++start) {
        // Positions an earlier subsong played, marker entries and patterns without rows start no
        // subsong.
        if (played[static_cast<std::size_t>(start)] || markers(start) || rows.Rows(start) == 0)
            continue;
        TSubsong& s = subsongs.emplace_back();
        s.StartOrder = start;
        s.EndFrame = Play(Module, SampleRate, Limit, start, [&](std::int32_t Order, std::int32_t, std::int64_t) {
            if (Order >= 0 && Order < length)
                played[static_cast<std::size_t>(Order)] = true;
        });
    }
    // When no position qualifies, a single subsong from position 0 is still returned.
    if (subsongs.empty())
        subsongs.push_back({0, Play(Module, SampleRate, Limit, 0, [](std::int32_t, std::int32_t, std::int64_t) {})});
    return subsongs;
}

TSubsongRows MapSubsong(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit, std::int32_t StartOrder)
{
    const TRowNumbers rows(Module);
    TSubsongRows map;
    map.Arrival.assign(static_cast<std::size_t>(rows.Count()), -1);
    std::int32_t endOrder = -1, endRow = -1;
    map.EndFrame = Play(
        Module, SampleRate, Limit, StartOrder,
        [&](std::int32_t Order, std::int32_t Row, std::int64_t Frame) {
            // Only the first arrival is kept, because later visits find a frame there already.
            if (const std::int32_t key = rows.Key(Order, Row); key >= 0 && map.Arrival[static_cast<std::size_t>(key)] < 0)
                map.Arrival[static_cast<std::size_t>(key)] = Frame;
        },
        &endOrder, &endRow);
    // When no end is reached within Limit, endOrder stays -1, Key gives -1 and LoopFrame stays 0.
    if (const std::int32_t key = rows.Key(endOrder, endRow); key >= 0 && map.Arrival[static_cast<std::size_t>(key)] >= 0)
        map.LoopFrame = map.Arrival[static_cast<std::size_t>(key)];
    return map;
}

} // namespace mivoxm
