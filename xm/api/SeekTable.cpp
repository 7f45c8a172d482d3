/*
 * Builds and queries the seek table of one subsong. Begin empties the table and takes the first
 * copy at the engine's current place. Extend then renders in kStep-frame steps, adding frames
 * times (sounding voices + 1) to the work, and takes a copy whenever the work reaches the budget.
 * Take thins the copies by half and doubles the budget while their bytes exceed kMaxBytes. Before
 * finds the copy to restore by binary search over the frame-ordered entries.
 */
#include "xm/api/SeekTable.h"

#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {

namespace {

std::size_t EntryBytes(const TSeekTable::TEntry& Entry)
{
    // The entry's fixed size is counted with the snapshot's in-object part replaced by the bytes
    // it reports, and the song-end record's reported bytes are added.
    return sizeof(Entry) - sizeof(Entry.State) + Entry.State.Bytes() + Entry.Played.Bytes();
}

// The voices that sound now: what the next frames cost to render, one each.
std::int64_t Sounding(const TMivoXM& Engine)
{
    const TMivoXMModule& m = *Engine.FModule;
    std::int64_t n = 0;
    for (std::int32_t c = 0; c < m.PlayedChannels(); ++c)
        n += m.FChannels[static_cast<std::size_t>(c)]->FActive ? 1 : 0;
    for (std::int32_t v = 0; v < m.FVoicesInUse; ++v)
        n += m.FVoices[static_cast<std::size_t>(v)].FActive ? 1 : 0;
    return n;
}

} // namespace

void TSeekTable::Clear()
{
    FEntries.clear();
    FBudget = kWorkPerCopy;
    FWork = 0;
    FBytes = 0;
    FComplete = false;
    FKey = {};
}

void TSeekTable::Begin(const TMivoXM& Engine, const TSongEnd& End, const TSeekKey& Key)
{
    Clear();
    FKey = Key;
    Take(Engine, End);
}

void TSeekTable::Take(const TMivoXM& Engine, const TSongEnd& End)
{
    TEntry& e = FEntries.emplace_back();
    e.Frame = Engine.FFramePosition;
    Engine.Save(e.State);
    e.Played = End;
    FBytes += EntryBytes(e);
    FWork = 0;
    // At least two copies are always kept, even if the memory limit is still exceeded.
    while (FBytes > kMaxBytes && FEntries.size() > 2)
        Thin();
}

void TSeekTable::Thin()
{
    std::vector<TEntry> kept;
    kept.reserve(FEntries.size() / 2 + 1);
    FBytes = 0;
    // Entries at even indices are kept, so the start copy always survives. For example, copies 0
    // to 4 keep 0, 2 and 4.
    for (std::size_t i = 0; i < FEntries.size(); i += 2) {
        FBytes += EntryBytes(FEntries[i]);
        kept.push_back(std::move(FEntries[i]));
    }
    FEntries = std::move(kept);
    FBudget *= 2;
}

const TSeekTable::TEntry& TSeekTable::Before(std::int64_t Frame) const
{
    const auto after = std::upper_bound(FEntries.begin(), FEntries.end(), Frame,
                                        [](std::int64_t f, const TEntry& e) { return f < e.Frame; });
    // A frame before the first copy falls back to the first copy.
    return after == FEntries.begin() ? FEntries.front() : *(after - 1);
}

void TSeekTable::Extend(TMivoXM& Engine, TSongEnd& End, std::int64_t Frame, std::vector<std::int16_t>& Scratch,
                        std::int64_t MaxFrames)
{
    // rendered grows in whole steps, so a MaxFrames of 1 still renders one step of 256 frames.
    for (std::int64_t rendered = 0; !FComplete && FEntries.back().Frame < Frame && rendered < MaxFrames; rendered += kStep) {
        const std::int64_t voices = Sounding(Engine);
        const std::int32_t got = Engine.Render(Scratch.data(), kStep, true);
        // For example, a full step with 3 sounding voices adds 256 × 4 = 1024 work, so the first
        // budget of 120000 is reached after 118 such steps.
        FWork += std::int64_t{got} * (voices + 1);
        if (got < kStep) { // the song ended: no copy lies beyond its end
            FComplete = true;
            break;
        }
        if (FWork >= FBudget)
            Take(Engine, End);
    }
}

} // namespace mivoxm
