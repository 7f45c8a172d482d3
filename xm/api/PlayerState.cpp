#include "xm/api/PlayerState.h"

#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

using mivoxm::TMivoXM;
using mivoxm::TMivoXMSnapshot;

mivoxm::TMivoXMChannel& mivoxm_player::Channel(int Index) const
{
    return *Engine->FModule->FChannels[static_cast<std::size_t>(Index)];
}

void mivoxm_player::ApplyChannel(int Index) const
{
    const auto i = static_cast<std::size_t>(Index);
    Channel(Index).FHostVolume = Muted[i] ? 0 : Volumes[i];
}

void mivoxm_player::ApplyMix() const
{
    Engine->FModule->FMasterVolume = Master;
    for (int c = 0; c < static_cast<int>(Muted.size()); ++c)
        ApplyChannel(c);
}

void mivoxm_player::DefaultMix() const
{
    Engine->FModule->FMasterVolume = 128;
    for (const auto& channel : Engine->FModule->FChannels)
        channel->FHostVolume = 64;
}

void mivoxm_player::UnmuteAll()
{
    Muted.fill(false);
    Volumes.fill(64);
    ApplyMix();
}

void mivoxm_player::StandAtStart(TMivoXM& Engine_, const TMivoXMSnapshot& From) const
{
    Engine_.Restore(From);
    mivoxm::TMivoXMModule& m = *Engine_.FModule;
    m.FOrder = m.FPlayedOrder = StartOrder;
    m.FRow = m.FPlayedRow = 0;
}

void mivoxm_player::Restart()
{
    AdoptPrepared();
    StandAtStart(*Engine, Start);
    ApplyMix();
    SongEnd = {};
    SongEnd.Attach(Module());
    Engine->FModule->FRowObserver = &Observer;
    RepeatsLeft = Repeat;
    Ended = false;
    Loops = 0;
    LoopAt = 0;
    EventCount = 0;
    ArmSeekFade();
}

namespace {

// Runs F on the player's module with its sequencer alone, then puts the playing state back.
template <typename TFunction>
auto OnTheSequencer(const mivoxm_player& Player, TFunction F)
{
    TMivoXMSnapshot keep;
    Player.Engine->Save(keep);
    mivoxm::IMivoXMRowObserver* observer = Player.Engine->FModule->FRowObserver;
    auto answer = F(*Player.Engine->FModule);
    Player.Engine->FModule->FRowObserver = observer;
    Player.Engine->Restore(keep);
    return answer;
}

} // namespace

std::int64_t mivoxm_player::FrameLimit() const
{
    return static_cast<std::int64_t>(mivoxm::kLongestSong * Engine->FSampleRate);
}

const std::vector<mivoxm::TSubsong>& mivoxm_player::SubsongList() const
{
    if (!Subsongs)
        Subsongs = OnTheSequencer(*this, [&](mivoxm::TMivoXMModule& M) {
            return mivoxm::FindSubsongs(M, Engine->FSampleRate, FrameLimit());
        });
    return *Subsongs;
}

const mivoxm::TSubsongRows& mivoxm_player::SubsongRows() const
{
    if (!Rows)
        Rows = OnTheSequencer(*this, [&](mivoxm::TMivoXMModule& M) {
            return mivoxm::MapSubsong(M, Engine->FSampleRate, FrameLimit(), StartOrder);
        });
    return *Rows;
}

std::int64_t mivoxm_player::FramesToEnd() const
{
    return SubsongRows().EndFrame.value_or(FrameLimit());
}

void mivoxm_player::AdoptPrepared()
{
    std::unique_ptr<mivoxm::TPreparedSeeking> prepared;
    {
        std::lock_guard lock(Handoff);
        if (!Prepared)
            return;
        if (Prepared->Generation == Generation && Prepared->Key == Key())
            prepared = std::move(Prepared);
        else if (Prepared->Generation != Generation)
            Prepared.reset();
    }
    if (!prepared)
        return;
    // The settings the program made live on the engine: the new one takes them over.
    TMivoXM& e = *prepared->Engine;
    e.FClipping = Engine->FClipping;
    e.FStereoSeparation = Engine->FStereoSeparation;
    e.FMeasureLevels = Engine->FMeasureLevels;
    e.FModule->FTempoFactor = Engine->FModule->FTempoFactor;
    e.FModule->FPitchFactor = Engine->FModule->FPitchFactor;
    // The playing state does not go over (a copy holds pointers into its own engine's module):
    // the callers, a seek and a rewind, put play where it must be from the new engine's copies.
    // The sound effects go over to the new engine and its copy of the module (the same file).
    e.FEffects = Engine->FEffects;
    Effects.Repoint(*e.FModule);
    Engine = std::move(prepared->Engine);
    Building.Engine = nullptr; // a step's place belonged to the engine before
    Start = std::move(prepared->Start);
    Seeks = std::move(prepared->Table);
    ApplyMix();
}

void mivoxm_player::SeekFrame(std::int64_t Frame)
{
    AdoptPrepared();
    const mivoxm::TSeekKey key = Key();
    mivoxm::TMivoXMModule& m = *Engine->FModule;
    // The song alone is rendered to the frame: the sound effects neither sound nor advance.
    struct TEffectsAside {
        mivoxm::TMivoXM& Engine;
        mivoxm::TEffectVoices* Kept = Engine.FEffects;
        explicit TEffectsAside(mivoxm::TMivoXM& E) : Engine(E) { Engine.FEffects = nullptr; }
        ~TEffectsAside() { Engine.FEffects = Kept; }
    } aside(*Engine);
    Scratch.resize(static_cast<std::size_t>(mivoxm::kChunk * Engine->FOutputChannels));
    auto restore = [&](const mivoxm::TSeekTable::TEntry& From) {
        Engine->Restore(From.State);
        SongEnd = From.Played;
        m.FRowObserver = &SongEnd;
        DefaultMix();
    };
    if (!Seeks.Serves(key)) {
        StandAtStart(*Engine, Start);
        DefaultMix();
        SongEnd = {};
        SongEnd.Attach(m);
        m.FRowObserver = &SongEnd;
        Seeks.Begin(*Engine, SongEnd, key);
    }
    if (Seeks.Last().Frame < Frame && !Seeks.Complete()) {
        restore(Seeks.Last());
        Seeks.BackToLast();
        Seeks.Extend(*Engine, SongEnd, Frame, Scratch);
    }
    restore(Seeks.Before(Frame));
    Ended = false;
    while (Engine->FFramePosition < Frame) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(Frame - Engine->FFramePosition, mivoxm::kChunk));
        if (Engine->Render(Scratch.data(), n, true) < n) {
            Ended = true; // the song ended before the frame (it lies at the end at most)
            break;
        }
    }
    m.FRowObserver = &Observer;
    ApplyMix();
    RepeatsLeft = Repeat;
    Loops = 0;
    LoopAt = 0;
    EventCount = 0;
    ArmSeekFade();
}

bool mivoxm_player::PrepareSeekingStep(std::int64_t Frames, std::int64_t& Ready)
{
    const mivoxm::TSeekKey key = Key();
    // Every copy made: to the song's end, or (a song that does not end) to the longest song.
    auto done = [&] { return Seeks.Serves(key) && (Seeks.Complete() || Seeks.Last().Frame >= FramesToEnd()); };
    if (done()) {
        Ready = FramesToEnd();
        return false;
    }
    mivoxm::TMivoXMModule& m = *Engine->FModule;
    Engine->Save(KeptPlay);
    KeptEnd = SongEnd;
    mivoxm::IMivoXMRowObserver* const observer = m.FRowObserver;
    const bool measure = Engine->FMeasureLevels;
    // The playing state back, whatever happens while the copies are made; the sound effects
    // (no part of it) set aside meanwhile: they neither sound nor advance.
    struct TPutBack {
        mivoxm_player& P;
        mivoxm::IMivoXMRowObserver* Observer;
        bool Measure;
        mivoxm::TEffectVoices* Effects;
        ~TPutBack()
        {
            P.Engine->Restore(P.KeptPlay);
            P.SongEnd = P.KeptEnd;
            P.Engine->FModule->FRowObserver = Observer;
            P.Engine->FMeasureLevels = Measure;
            P.Engine->FEffects = Effects;
            P.ApplyMix(); // the program's mix over the copies' default one
        }
    } putBack{*this, observer, measure, Engine->FEffects};
    Scratch.resize(static_cast<std::size_t>(mivoxm::kChunk * Engine->FOutputChannels));
    Engine->FMeasureLevels = false;
    Engine->FEffects = nullptr;
    // SongEnd is the copies' song-end record while they are made (as a seek uses it).
    TBuilding& b = Building;
    if (!Seeks.Serves(key)) {
        StandAtStart(*Engine, Start);
        SongEnd = {};
        SongEnd.Attach(m);
        m.FRowObserver = &SongEnd;
        DefaultMix();
        Seeks.Begin(*Engine, SongEnd, key);
    } else if (b.Engine == Engine.get() && b.Generation == Generation && b.Key == key && b.Copies == Seeks.Count() &&
               b.LastCopy == Seeks.Last().Frame) {
        Engine->Restore(b.State); // on from where the last step stopped
        SongEnd = b.Played;
        m.FRowObserver = &SongEnd;
    } else {
        Engine->Restore(Seeks.Last().State);
        Seeks.BackToLast();
        SongEnd = Seeks.Last().Played;
        m.FRowObserver = &SongEnd;
        DefaultMix();
    }
    b.Engine = nullptr;
    Seeks.Extend(*Engine, SongEnd, FramesToEnd(), Scratch, std::max<std::int64_t>(Frames, 1));
    if (!done()) {
        Engine->Save(b.State);
        b.Played = SongEnd;
        b.Engine = Engine.get();
        b.Generation = Generation;
        b.Key = key;
        b.Copies = Seeks.Count();
        b.LastCopy = Seeks.Last().Frame;
    }
    Ready = done() ? FramesToEnd() : Seeks.Last().Frame;
    return !done();
}

namespace mivoxm {

void TPlayObserver::RowStarted(const TMivoXMModule& Module)
{
    mivoxm_player& p = FPlayer;
    const bool ended = p.SongEnd.Ended();
    p.SongEnd.RowStarted(Module);
    if (!p.Recording)
        return;
    const TMivoXM& engine = *p.Engine;
    const auto frame = static_cast<int>(std::min<std::int64_t>(engine.FFramePosition - p.BlockStart, INT32_MAX));
    auto add = [&](int Type, int Channel, int Value) {
        if (p.EventCount < p.Events.size())
            p.Events[p.EventCount] = {Type, frame, Module.FPlayedOrder, Module.FPlayedRow, Channel, Value};
        ++p.EventCount;
    };
    if (!ended && p.SongEnd.Ended())
        add(MIVOXM_EVENT_END, -1, 0);
    add(MIVOXM_EVENT_ROW, -1, 0);
    const TMivoXMPattern& pattern = *Module.FPatterns[Module.FPattern];
    const std::int32_t channels = std::clamp(Module.FChannelCount, 0, 64);
    for (std::int32_t c = 0; c < channels; ++c) {
        const TMivoXMPatternNote cell = pattern.GetNote(Module.FPlayedRow, c);
        const int high = cell.Parameter >> 4, low = cell.Parameter & 15;
        switch (Module.FFormat) {
        case TMivoXMFormat::Mod:
        case TMivoXMFormat::Xm:
            if (cell.Effect == 0xE && high == 8)
                add(MIVOXM_EVENT_MARKER, c, low);
            break;
        case TMivoXMFormat::S3m:
            if (cell.Effect == 26)
                add(MIVOXM_EVENT_MARKER, c, cell.Parameter);
            else if (cell.Effect == 19 && high == 0 && low != 0)
                add(MIVOXM_EVENT_MARKER, c, low);
            break;
        case TMivoXMFormat::It:
            if (cell.Effect == 19 && high == 0 && low != 0)
                add(MIVOXM_EVENT_MARKER, c, low);
            break;
        default: break;
        }
    }
}

} // namespace mivoxm
