// The C interface's player: one engine without a device, driven by its caller, with what the
// interface keeps beside it (the song's start and map, the seek copies, the program's mix,
// the events of the last render).
#pragma once

#include "mivoxm/mivoxm.h"

#include "xm/api/ModuleText.h"
#include "xm/api/SeekTable.h"
#include "xm/api/SongMap.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"
#include "xm/mixer/SongEnd.h"
#include "xm/playback/EffectVoices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mivoxm {

inline constexpr std::int32_t kChunk = 4096; // frames one engine call renders at most
inline constexpr double kLongestSong = 3 * 3600.0;
inline constexpr std::size_t kMaxEvents = 4096; // events one render call keeps

// What mivoxm_prepare_seeking builds on its own thread: a second engine with the module
// loaded, standing at the selected subsong's start, and the whole seek table of it.
struct TPreparedSeeking {
    std::uint64_t Generation = 0; // the load it belongs to
    TSeekKey Key;
    std::unique_ptr<TMivoXM> Engine;
    TMivoXMSnapshot Start;
    TSeekTable Table;
};

// The row observer of a player's engine while the program renders: the song's end, and the
// events of the render call.
class TPlayObserver final : public IMivoXMRowObserver {
public:
    explicit TPlayObserver(struct ::mivoxm_player& Player) : FPlayer(Player) {}
    void RowStarted(const TMivoXMModule& Module) override;

private:
    struct ::mivoxm_player& FPlayer;
};

} // namespace mivoxm

struct mivoxm_player {
    int Rate = 44100;       // as created: read by mivoxm_prepare_seeking on its thread
    int OutputChannels = 2; // likewise
    std::unique_ptr<mivoxm::TMivoXM> Engine;
    mivoxm::TSongEnd SongEnd;
    mivoxm::TPlayObserver Observer{*this};
    bool Loaded = false;
    bool Ended = false;
    int Repeat = 0;
    int RepeatsLeft = 0;
    mivoxm::TMivoXMSnapshot Start; // the module's start as a load leaves it: rewinds, seeks and subsongs start here
    mivoxm::TSeekTable Seeks;
    std::vector<std::int16_t> Scratch; // output the player renders for itself (seeks), kChunk frames

    // The song's map, found when first needed (from the module's sequencer, no parse): the
    // subsongs, and the rows of the selected one.
    mutable std::optional<std::vector<mivoxm::TSubsong>> Subsongs;
    mutable std::optional<mivoxm::TSubsongRows> Rows;
    int Subsong = 0; // the selected one
    int StartOrder = 0;

    // Repeats: how often the song has ended and played on since the last load, rewind, seek or
    // selection, and the engine's frame position when it last did.
    int Loops = 0;
    std::int64_t LoopAt = 0;

    // Since 1.1.
    mutable int LastError = MIVOXM_OK;
    mivoxm::TModuleText Text;
    // The program's mix, put on top of the playing state after every restore: the master
    // volume (128 unity) and each channel's mute and volume.
    std::int32_t Master = 128;
    std::array<bool, 256> Muted{};
    std::array<int, 256> Volumes{};

    // Since 1.2: events of the last render call (frames are the engine's positions until the
    // call ends, then offsets in its block).
    std::array<mivoxm_event, mivoxm::kMaxEvents> Events{};
    std::size_t EventCount = 0; // met, even beyond the list's room
    std::int64_t BlockStart = 0;
    bool Recording = false; // a render call of the program runs

    // Since 1.2: the hand-over to mivoxm_prepare_seeking, which may run on another thread. Under
    // Handoff: what the copies must be (load, subsong, interpolation) and what it made.
    std::mutex Handoff;
    std::uint64_t Generation = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> File; // the module's bytes
    mivoxm::TSeekKey Wanted{mivoxm::kWindowedFIR, 0}; // the key the copies must have now
    std::unique_ptr<mivoxm::TPreparedSeeking> Prepared;
    // Since 1.2: the playing state kept aside while mivoxm_prepare_seeking_step renders (kept
    // here so that its room is reused from one step to the next).
    mivoxm::TMivoXMSnapshot KeptPlay;
    mivoxm::TSongEnd KeptEnd;
    // Where the last step stopped between two copies, and what it stood on then (the engine,
    // the load, the copies' key, their count and last frame): the next step goes on from
    // there while all of these are the same, else from the last copy.
    struct TBuilding {
        mivoxm::TMivoXMSnapshot State;
        mivoxm::TSongEnd Played;
        const mivoxm::TMivoXM* Engine = nullptr;
        std::uint64_t Generation = 0;
        mivoxm::TSeekKey Key;
        std::size_t Copies = 0;
        std::int64_t LastCopy = -1;
    } Building;

    // Since 1.2: sound effects, mixed by the engine (Engine->FEffects points here but while a
    // seek renders), and the PCM the program handed in (id = index + 1; null once removed).
    mivoxm::TEffectVoices Effects;
    std::vector<std::unique_ptr<mivoxm::TMivoXMSample>> Pcm;

    // Since 1.2: the fade across a seek or rewind (mivoxm_set_seek_fade): its length in frames
    // (0 none), the frames of it still to play, and the last frame the program was given
    // (16-bit units), from which the output fades over to the new place.
    std::int32_t SeekFade = 0;
    std::int32_t FadeLeft = 0;
    std::array<double, 2> LastFrame{};
    bool Rendered = false; // frames were rendered since the load: a seek has something to fade from

    const mivoxm::TMivoXMModule& Module() const { return *Engine->FModule; }
    mivoxm::TMivoXMChannel& Channel(int Index) const;
    void ApplyChannel(int Index) const;
    // The program's mix on the engine; the default mix (what the seek copies are taken with).
    void ApplyMix() const;
    void DefaultMix() const;
    void UnmuteAll();
    // Back to the selected subsong's start: the state a fresh load of the module has there,
    // with the program's mix.
    void Restart();
    // The engine standing at the subsong's start (a load's state, the position set), no mix.
    void StandAtStart(mivoxm::TMivoXM& Engine_, const mivoxm::TMivoXMSnapshot& From) const;
    const std::vector<mivoxm::TSubsong>& SubsongList() const;
    const mivoxm::TSubsongRows& SubsongRows() const;
    std::int64_t FramesToEnd() const; // the subsong's end, or the three hours' limit
    std::int64_t FrameLimit() const;
    // Plays to frame Frame of a straight play of the subsong (at most its end).
    void SeekFrame(std::int64_t Frame);
    // After a seek or rewind: the fade over from the last frame given, when the program asked for it.
    void ArmSeekFade()
    {
        FadeLeft = Rendered ? SeekFade : 0;
    }
    // Takes what mivoxm_prepare_seeking made, when it fits the player now.
    void AdoptPrepared();
    // mivoxm_prepare_seeking_step: the seek copies extended by about Frames frames of the song,
    // the playing state put back; whether copies are left to make. Ready becomes the frame up to
    // which seeks are cheap (the subsong's end when all are made).
    bool PrepareSeekingStep(std::int64_t Frames, std::int64_t& Ready);
    // What the seek copies depend on now.
    mivoxm::TSeekKey Key() const
    {
        return {Engine->FInterpolation, Subsong, Engine->FModule->FTempoFactor, Engine->FModule->FPitchFactor};
    }
    // The player's settings that the seek copies depend on told to mivoxm_prepare_seeking.
    void UpdateWanted()
    {
        std::lock_guard lock(Handoff);
        Wanted = Key();
    }
};
