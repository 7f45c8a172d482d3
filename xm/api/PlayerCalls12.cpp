// The C interface's calls of 1.2 that read or set the player: the end as a code, metering,
// voices, loops, subsongs and events.
#include "mivoxm/mivoxm.h"

#include "xm/api/PlayerCalls.h"
#include "xm/api/PlayerState.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using mivoxm::Outcome;
using mivoxm::Usable;

extern "C" {

// Maps the song-end record's reason text to a code. "position jump" and "end of order list" each
// have their own code, and any other non-empty text counts as a played row. An empty text gives
// MIVOXM_END_NONE even after the player has ended.
int mivoxm_get_end_reason_code(const mivoxm_player* player)
{
    // A null player is answered straight away, without going through Outcome.
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    Outcome(player, MIVOXM_OK);
    // The reason text is read only once the player has ended; before that the answer is always
    // MIVOXM_END_NONE.
    if (!player->Ended)
        return MIVOXM_END_NONE;
    const char* reason = player->SongEnd.Reason();
    return std::strcmp(reason, "position jump") == 0       ? MIVOXM_END_POSITION_JUMP
           : std::strcmp(reason, "end of order list") == 0 ? MIVOXM_END_ORDER_LIST
           : *reason                                       ? MIVOXM_END_PLAYED_ROW
                                                           : MIVOXM_END_NONE;
}

int mivoxm_set_level_metering(mivoxm_player* player, int on)
{
    // Only exactly 0 or 1 is accepted; any other nonzero value is rejected rather than taken as
    // true.
    if (!player || (on != 0 && on != 1))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Engine->FMeasureLevels = on == 1;
    if (on == 0) // levels read 0 from now on, not what the last measured block had
    {
        // Both kinds of level are zeroed. Channels are reached through the pointers FChannels
        // holds, while voices are changed in place.
        for (const auto& channel : player->Engine->FModule->FChannels)
            channel->FLevel = 0;
        for (auto& voice : player->Engine->FModule->FVoices)
            voice.FLevel = 0;
    }
    return Outcome(player, MIVOXM_OK);
}

// Counts the active channels among the first PlayedChannels() and the active voices among the
// first FVoicesInUse. For example, 3 active channels and 2 active voices give 5. It is the same
// count Sounding makes in the seek table.
int mivoxm_get_playing_voices(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    const mivoxm::TMivoXMModule& m = player->Module();
    int n = 0;
    for (std::int32_t c = 0; c < m.PlayedChannels(); ++c)
        n += m.FChannels[static_cast<std::size_t>(c)]->FActive ? 1 : 0;
    for (std::int32_t v = 0; v < m.FVoicesInUse; ++v)
        n += m.FVoices[static_cast<std::size_t>(v)].FActive ? 1 : 0;
    // The status is recorded separately because the call returns the count, not the status.
    Outcome(player, MIVOXM_OK);
    return n;
}

int mivoxm_get_loop_count(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    Outcome(player, MIVOXM_OK);
    return player->Loops;
}

// Once the song has looped, the engine's frame position keeps growing past the subsong's end, so
// the time is rebased onto a straight play. Frames since the last loop (now - LoopAt) are added to
// the subsong's loop frame. For example, LoopFrame 441000, LoopAt 882000 and now 926100 at 44100
// Hz give 485100 frames, or 11.0 seconds.
double mivoxm_get_song_position_seconds(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0.0;
    }
    const std::int64_t now = player->Engine->FFramePosition;
    std::int64_t frame = now;
    if (player->Loops > 0) {
        // SubsongRows maps the subsong on first use and can run out of memory. Here that failure
        // is reported as 0.0 seconds, with the status left for the last-error call.
        try {
            frame = player->SubsongRows().LoopFrame + (now - player->LoopAt);
        } catch (const std::bad_alloc&) {
            Outcome(player, MIVOXM_E_NO_MEMORY);
            return 0.0;
        }
    }
    Outcome(player, MIVOXM_OK);
    return double(frame) / player->Engine->FSampleRate;
}

int mivoxm_get_subsong_count(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    // SubsongList is found on first use by running the sequencer and is cached afterwards, so only
    // the first call can fail for memory.
    try {
        const int n = static_cast<int>(player->SubsongList().size());
        Outcome(player, MIVOXM_OK);
        return n;
    } catch (const std::bad_alloc&) {
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
}

int mivoxm_get_subsong_info(const mivoxm_player* player, int subsong, mivoxm_subsong_info* info)
{
    // A null info is rejected only when there is a player; with a null player, Usable decides the
    // status.
    if (const int status = !info && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    // A struct smaller than this build's is rejected before any field is written.
    if (info->struct_size < sizeof(mivoxm_subsong_info))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    try {
        const auto& list = player->SubsongList();
        if (subsong < 0 || static_cast<std::size_t>(subsong) >= list.size())
            return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
        const mivoxm::TSubsong& s = list[static_cast<std::size_t>(subsong)];
        info->start_order = s.StartOrder;
        // A subsong with no end frame reports a duration of -1.0. For example, an end frame of
        // 2646000 at 44100 Hz gives 60.0 seconds.
        info->duration = s.EndFrame ? double(*s.EndFrame) / player->Engine->FSampleRate : -1.0;
    } catch (const std::bad_alloc&) {
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_select_subsong(mivoxm_player* player, int subsong)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    try {
        const auto& list = player->SubsongList();
        if (subsong < 0 || static_cast<std::size_t>(subsong) >= list.size())
            return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
        // The row map and the seek table belong to one subsong, since Key includes Subsong. They
        // are dropped only when the selection actually changes.
        if (subsong != player->Subsong) {
            player->Rows.reset();
            player->Seeks.Clear();
            {
                // mivoxm_prepare_seeking reads StartOrder under Handoff on its own thread, so both
                // fields change together under that lock.
                std::lock_guard lock(player->Handoff);
                player->Subsong = subsong;
                player->StartOrder = list[static_cast<std::size_t>(subsong)].StartOrder;
            }
            player->UpdateWanted();
        }
    } catch (const std::bad_alloc&) {
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
    // Restart runs even when the same subsong is selected again, so selecting the current subsong
    // rewinds it to its start.
    player->Restart();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_get_subsong(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    // The comma operator records the status first and then yields the selected subsong.
    return Outcome(player, MIVOXM_OK), player->Subsong;
}

int mivoxm_get_events(const mivoxm_player* player, mivoxm_event* events, int capacity)
{
    if (!player || capacity < 0 || (!events && capacity > 0))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // EventCount counts every event met, while Events holds at most kMaxEvents. Only the stored
    // ones are copied, and no more than capacity.
    const std::size_t kept = std::min(player->EventCount, player->Events.size());
    std::copy_n(player->Events.begin(), std::min(kept, static_cast<std::size_t>(capacity)), events);
    Outcome(player, MIVOXM_OK);
    // Returns the count of events met, which may exceed both what was stored and capacity. For
    // example, 5000 events with capacity 100 copy 100 and return 5000. A null events array with
    // capacity 0 asks only for the count.
    return static_cast<int>(std::min<std::size_t>(player->EventCount, INT32_MAX));
}

} // extern "C"

namespace {

// A factor 0.25..4 in 16.16, or -1 outside.
std::int32_t Factor(double Ratio)
{
    // The test is negated so that NaN also fails and yields -1.
    if (!(Ratio >= 0.25 && Ratio <= 4.0))
        return -1;
    // The ratio is scaled by kUnitFactor and rounded to the nearest integer.
    return static_cast<std::int32_t>(std::lround(Ratio * mivoxm::TMivoXMModule::kUnitFactor));
}

} // namespace

extern "C" {

int mivoxm_set_tempo_factor(mivoxm_player* player, double factor)
{
    // The factor is converted before the null check, so an out-of-range factor is rejected even
    // for a null player.
    const std::int32_t f = Factor(factor);
    if (!player || f < 0)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The song map's times depend on the tempo, so the subsong list and rows are dropped, and the
    // new key is published to the preparing thread. This happens only when the factor actually
    // changes.
    if (f != player->Engine->FModule->FTempoFactor) {
        player->Engine->FModule->FTempoFactor = f;
        player->Subsongs.reset(); // the times of the song's map change with it
        player->Rows.reset();
        player->UpdateWanted();
    }
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_pitch_factor(mivoxm_player* player, double factor)
{
    const std::int32_t f = Factor(factor);
    if (!player || f < 0)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The subsong map is kept here. The seek table stops serving the moment Key() includes the new
    // PitchFactor, and it is rebuilt on the next seek or step.
    player->Engine->FModule->FPitchFactor = f;
    player->UpdateWanted();
    return Outcome(player, MIVOXM_OK);
}

} // extern "C"
