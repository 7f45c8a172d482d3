// Seeks by frame and by row, and the seek copies made ahead on another thread.
#include "mivoxm/mivoxm.h"

#include "xm/api/PlayerCalls.h"
#include "xm/api/PlayerState.h"

#include <algorithm>
#include <limits>
#include <new>

namespace mivoxm {

// Frame may range from 0 up to and including the subsong's end. When memory runs out, the partly
// extended table is cleared and the player restarts, so it stands at a known place.
int SeekToFrame(mivoxm_player& Player, std::int64_t Frame)
{
    try {
        if (Frame < 0 || Frame > Player.FramesToEnd())
            return MIVOXM_E_INVALID_ARGUMENT;
        Player.SeekFrame(Frame);
    } catch (const std::bad_alloc&) {
        Player.Seeks.Clear();
        Player.Restart();
        return MIVOXM_E_NO_MEMORY;
    }
    return MIVOXM_OK;
}

// Seeks to the earliest frame at which a straight play of the subsong reaches the row. Arrival
// holds -1 for rows never reached, and if no candidate is ever reached the result is
// MIVOXM_E_NOT_PLAYED.
int SeekToRow(mivoxm_player& Player, std::int32_t Order, std::int32_t Row)
{
    std::int64_t frame = -1;
    try {
        const TRowNumbers rows(Player.Module());
        const TSubsongRows& map = Player.SubsongRows();
        if (Row >= rows.Rows(Order))
            return MIVOXM_E_INVALID_ARGUMENT;
        // A negative Row scans every row of the order for the earliest arrival; otherwise only Row
        // itself is looked at.
        for (std::int32_t r = Row < 0 ? 0 : Row; r < (Row < 0 ? rows.Rows(Order) : Row + 1); ++r) {
            const std::int64_t at = map.Arrival[static_cast<std::size_t>(rows.Key(Order, r))];
            if (at >= 0 && (frame < 0 || at < frame))
                frame = at;
        }
    } catch (const std::bad_alloc&) {
        return MIVOXM_E_NO_MEMORY;
    }
    return frame < 0 ? MIVOXM_E_NOT_PLAYED : SeekToFrame(Player, frame);
}

} // namespace mivoxm

using mivoxm::Outcome;
using mivoxm::Usable;

extern "C" int mivoxm_seek_order_row(mivoxm_player* player, int order, int row)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    // Only the order and the lower bound of row are checked here; SeekToRow checks row against the
    // order's pattern length.
    if (order < 0 || order >= player->Module().FSongLength || row < 0)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Outcome(player, mivoxm::SeekToRow(*player, order, row));
}

// Works on a module of its own, loaded from the bytes the player keeps: nothing the thread
// that drives the player touches but what Handoff guards.
extern "C" int mivoxm_prepare_seeking(mivoxm_player* player)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    std::shared_ptr<const std::vector<std::uint8_t>> file;
    auto prepared = std::make_unique<mivoxm::TPreparedSeeking>();
    std::int32_t startOrder = 0;
    {
        std::lock_guard lock(player->Handoff);
        file = player->File;
        prepared->Generation = player->Generation;
        prepared->Key = player->Wanted;
        startOrder = player->StartOrder;
    }
    // The outcome is not recorded for mivoxm_get_last_error: the player's own thread may be
    // reading it.
    if (!file)
        return MIVOXM_E_NO_MODULE;
    try {
        prepared->Engine = std::make_unique<mivoxm::TMivoXM>(player->Rate, mivoxm::kChunk, player->OutputChannels == 2);
        mivoxm::TMivoXM& e = *prepared->Engine;
        if (!e.FModule->LoadFromMemory(*file))
            return MIVOXM_E_NO_MEMORY; // it loaded before: only memory can fail it now
        // Start is saved right after the rewind, before the order and factors are set, so it
        // matches the player's Start, on which StandAtStart later sets the order.
        e.Rewind();
        e.Save(prepared->Start);
        e.FInterpolation = static_cast<std::uint8_t>(prepared->Key.Interpolation);
        e.FMeasureLevels = false;
        mivoxm::TMivoXMModule& m = *e.FModule;
        m.FOrder = m.FPlayedOrder = startOrder;
        // The copies are taken with the default mix; the program's mix is put on top after a
        // restore.
        m.FMasterVolume = 128;
        m.FTempoFactor = prepared->Key.TempoFactor;
        m.FPitchFactor = prepared->Key.PitchFactor;
        mivoxm::TSongEnd end;
        end.Attach(m);
        m.FRowObserver = &end;
        std::vector<std::int16_t> scratch(static_cast<std::size_t>(mivoxm::TSeekTable::kStep * player->OutputChannels));
        prepared->Table.Begin(e, end, prepared->Key);
        // With no frame limit, copies are taken until the song ends.
        prepared->Table.Extend(e, end, std::numeric_limits<std::int64_t>::max(), scratch);
        // end is a local, so the module must stop pointing at it before it goes out of scope.
        m.FRowObserver = nullptr;
    } catch (const std::bad_alloc&) {
        return MIVOXM_E_NO_MEMORY;
    } catch (const std::exception&) {
        return MIVOXM_E_NO_MEMORY;
    }
    std::lock_guard lock(player->Handoff);
    // If a load happened meanwhile, the generation differs and the work is dropped, yet OK is
    // still returned.
    if (prepared->Generation == player->Generation)
        player->Prepared = std::move(prepared);
    return MIVOXM_OK;
}

extern "C" int mivoxm_prepare_seeking_step(mivoxm_player* player, int frames, double* ready_seconds)
{
    // ready_seconds is set to 0 first, so it holds a defined value on every error path.
    if (ready_seconds)
        *ready_seconds = 0.0;
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    try {
        std::int64_t ready = 0;
        // PrepareSeekingStep renders at least one frame even when frames is 0 or negative.
        const bool more = player->PrepareSeekingStep(frames, ready);
        if (ready_seconds)
            *ready_seconds = static_cast<double>(ready) / player->Engine->FSampleRate;
        Outcome(player, MIVOXM_OK);
        return more ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // An empty table serves no key, so the next step or seek begins the table afresh.
        player->Seeks.Clear();
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
}
