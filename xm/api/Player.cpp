// The C interface: one player is one engine without a device, driven by its caller.
#include "mivoxm/mivoxm.h"

#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"
#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModuleFacts.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/mixer/SongEnd.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

static_assert(MIVOXM_INTERPOLATION_NONE == mivoxm::kInterpolationNone && MIVOXM_INTERPOLATION_LINEAR == mivoxm::kLinear &&
              MIVOXM_INTERPOLATION_CUBIC == mivoxm::kCubicSpline && MIVOXM_INTERPOLATION_SINC == mivoxm::kWindowedFIR);

constexpr std::int32_t kChunk = 4096; // frames one engine call renders at most
constexpr double kLongestSong = 3 * 3600.0;

// Snapshots of a straight play from the song's start, one every Interval frames, taken as
// far as seeks by time have needed them. They hold what the mixer computed (click removal
// and filter history follow the interpolated samples and the volumes), so they are good for
// the settings they were taken with: every setting that changes what the mixer computes,
// not only how it is converted, belongs in the key.
struct TSeekTable {
    struct TKey {
        std::uint8_t Interpolation;
        std::int32_t MasterVolume;
        bool operator==(const TKey&) const = default;
    };
    struct TEntry {
        mivoxm::TMivoXMSnapshot State;
        mivoxm::TSongEnd Played;
    };
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20; // the table's memory at most
    TKey Key{};
    std::int64_t Interval = 0;
    std::vector<TEntry> Entries; // Entries[i] at frame i * Interval
};

} // namespace

struct mivoxm_player {
    std::unique_ptr<mivoxm::TMivoXM> Engine;
    mivoxm::TSongEnd SongEnd;
    std::vector<std::uint8_t> File; // the module's bytes, for the duration
    std::optional<std::optional<std::int64_t>> EndFrame; // once known: the song's end, if within three hours
    bool Loaded = false;
    bool Ended = false;
    int Repeat = 0;
    int RepeatsLeft = 0;
    mivoxm::TMivoXMSnapshot Start; // the song's start as a load leaves it: rewinds and seeks start here
    TSeekTable Seeks;

    // Back to the song's start, the state a fresh load of the module has.
    void Restart()
    {
        Engine->Restore(Start);
        SongEnd = {};
        SongEnd.Attach(*Engine->FModule);
        Engine->FModule->FRowObserver = &SongEnd;
        RepeatsLeft = Repeat;
        Ended = false;
    }
    std::int64_t FramesToEnd() // the end frame, or the three hours' limit
    {
        const std::int32_t rate = Engine->FSampleRate;
        const auto limit = static_cast<std::int64_t>(kLongestSong * rate);
        if (!EndFrame)
            EndFrame = mivoxm::FramesToSongEnd(File, rate, limit);
        return EndFrame->value_or(limit);
    }
};

namespace {

// Renders as mivoxm_render_s16 does: up to each end of the song, where it stops, or plays
// on while repeats are left; the output does not depend on how many frames are asked at once.
size_t RenderFrames(mivoxm_player& Player, int16_t* Out, size_t Frames)
{
    mivoxm::TMivoXM& engine = *Player.Engine;
    const auto channels = static_cast<size_t>(engine.FOutputChannels);
    size_t done = 0;
    while (done < Frames) {
        if (Player.Ended) {
            if (Player.RepeatsLeft == 0)
                break;
            if (Player.RepeatsLeft > 0) // plays on through the end
                --Player.RepeatsLeft;
            Player.SongEnd.Restart();
            Player.Ended = false;
        }
        const auto n = static_cast<std::int32_t>(std::min<size_t>(Frames - done, kChunk));
        const std::int32_t got = engine.Render(Out + done * channels, n, true);
        done += static_cast<size_t>(got);
        Player.Ended = got < n; // stopped at the tick that ended the song
    }
    return done;
}

void Advance(mivoxm_player& Player, std::int64_t Frames)
{
    std::vector<std::int16_t> scratch(static_cast<std::size_t>(kChunk * Player.Engine->FOutputChannels));
    for (std::int64_t left = Frames; left > 0;) {
        const auto n = static_cast<size_t>(std::min<std::int64_t>(left, kChunk));
        const size_t got = RenderFrames(Player, scratch.data(), n);
        if (got == 0)
            break;
        left -= static_cast<std::int64_t>(got);
    }
}

// Plays to frame Frame of a straight play (at most the song's end): from the nearest
// snapshot before it, taking the snapshots missing on the way.
void SeekFrame(mivoxm_player& Player, std::int64_t Frame)
{
    TSeekTable& table = Player.Seeks;
    const TSeekTable::TKey key{Player.Engine->FInterpolation, Player.Engine->FModule->FMasterVolume};
    auto take = [&] {
        TSeekTable::TEntry& e = table.Entries.emplace_back();
        Player.Engine->Save(e.State);
        e.Played = Player.SongEnd;
    };
    if (table.Entries.empty() || !(table.Key == key)) {
        table.Entries.clear();
        table.Key = key;
        Player.Restart();
        take();
        const std::size_t bytes = sizeof(TSeekTable::TEntry) + Player.SongEnd.Bytes() +
                                  table.Entries[0].State.Channels.size() * sizeof(mivoxm::TMivoXMChannel);
        const auto most = static_cast<std::int64_t>(TSeekTable::kMaxBytes / bytes);
        table.Interval = std::max<std::int64_t>(2 * std::int64_t{Player.Engine->FSampleRate},
                                                Player.FramesToEnd() / std::max<std::int64_t>(most, 1) + 1);
    }
    auto index = static_cast<std::size_t>(Frame / table.Interval);
    const TSeekTable::TEntry& last = table.Entries.back();
    if (index >= table.Entries.size()) {
        Player.Engine->Restore(last.State);
        Player.SongEnd = last.Played;
        Player.Ended = false;
        while (table.Entries.size() <= index) {
            Advance(Player, table.Interval);
            take();
        }
    }
    const TSeekTable::TEntry& from = table.Entries[index];
    Player.Engine->Restore(from.State);
    Player.SongEnd = from.Played;
    Player.Engine->FModule->FRowObserver = &Player.SongEnd;
    Player.Ended = false;
    Player.RepeatsLeft = Player.Repeat;
    Advance(Player, Frame - Player.Engine->FFramePosition);
}

// A module file's bytes, refused from its size when it is larger than any module a load
// accepts (a device or a pipe: after reading one byte more than that).
int ReadFile(const char* Path, std::vector<std::uint8_t>& Bytes)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(Path, error) &&
        std::filesystem::file_size(Path, error) > static_cast<std::uintmax_t>(mivoxm::kMaxModuleFileBytes) && !error)
        return MIVOXM_E_NOT_A_MODULE;
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return MIVOXM_E_FILE;
    // In pieces, joined once all is read: a refused stream never holds more than the limit.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<std::vector<std::uint8_t>> pieces;
    std::size_t total = 0;
    while (in && total <= static_cast<std::size_t>(mivoxm::kMaxModuleFileBytes)) {
        std::vector<std::uint8_t>& piece = pieces.emplace_back(kPiece);
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(kPiece));
        piece.resize(static_cast<std::size_t>(in.gcount()));
        total += piece.size();
    }
    if (in.bad())
        return MIVOXM_E_FILE;
    if (total > static_cast<std::size_t>(mivoxm::kMaxModuleFileBytes))
        return MIVOXM_E_NOT_A_MODULE;
    Bytes.reserve(total);
    for (const auto& piece : pieces)
        Bytes.insert(Bytes.end(), piece.begin(), piece.end());
    return MIVOXM_OK;
}

} // namespace

extern "C" {

int mivoxm_version(void)
{
    return MIVOXM_VERSION_MAJOR * 10000 + MIVOXM_VERSION_MINOR * 100 + MIVOXM_VERSION_PATCH;
}

const char* mivoxm_error_string(int code)
{
    switch (code) {
    case MIVOXM_OK: return "no error";
    case MIVOXM_E_INVALID_ARGUMENT: return "invalid argument";
    case MIVOXM_E_NOT_A_MODULE: return "not a MOD or XM module this library reads";
    case MIVOXM_E_FILE: return "the file cannot be opened or read";
    case MIVOXM_E_NO_MEMORY: return "out of memory";
    case MIVOXM_E_NO_MODULE: return "no module loaded";
    default: return "unknown error";
    }
}

mivoxm_player* mivoxm_create(int sample_rate, int channels)
{
    if (sample_rate < 8000 || sample_rate > 192000 || (channels != 1 && channels != 2))
        return nullptr;
    try {
        auto player = std::make_unique<mivoxm_player>();
        player->Engine = std::make_unique<mivoxm::TMivoXM>(sample_rate, kChunk, channels == 2);
        return player.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void mivoxm_destroy(mivoxm_player* player)
{
    std::unique_ptr<mivoxm_player> owned(player);
}

int mivoxm_load_memory(mivoxm_player* player, const void* data, size_t size)
{
    if (!player || (!data && size > 0))
        return MIVOXM_E_INVALID_ARGUMENT;
    player->Loaded = false;
    player->EndFrame.reset();
    player->Seeks.Entries.clear();
    player->File.clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        if (size > static_cast<size_t>(mivoxm::kMaxModuleFileBytes) ||
            !player->Engine->FModule->LoadFromMemory(std::span(bytes, size)))
            return MIVOXM_E_NOT_A_MODULE;
        player->File.assign(bytes, bytes + size);
        player->Engine->Rewind();
        player->Engine->Save(player->Start);
    } catch (const std::bad_alloc&) {
        player->Engine->Clear();
        return MIVOXM_E_NO_MEMORY;
    }
    player->Loaded = true;
    player->Restart();
    return MIVOXM_OK;
}

int mivoxm_load_file(mivoxm_player* player, const char* path)
{
    if (!player || !path)
        return MIVOXM_E_INVALID_ARGUMENT;
    std::vector<std::uint8_t> bytes;
    try {
        if (const int status = ReadFile(path, bytes); status != MIVOXM_OK)
            return status;
    } catch (const std::bad_alloc&) {
        return MIVOXM_E_NO_MEMORY;
    } catch (const std::exception&) {
        return MIVOXM_E_FILE;
    }
    return mivoxm_load_memory(player, bytes.data(), bytes.size());
}

int mivoxm_set_interpolation(mivoxm_player* player, int kind)
{
    if (!player || kind < MIVOXM_INTERPOLATION_NONE || kind > MIVOXM_INTERPOLATION_SINC)
        return MIVOXM_E_INVALID_ARGUMENT;
    player->Engine->FInterpolation = static_cast<std::uint8_t>(kind);
    return MIVOXM_OK;
}

int mivoxm_set_clipping(mivoxm_player* player, int on)
{
    if (!player || (on != 0 && on != 1))
        return MIVOXM_E_INVALID_ARGUMENT;
    player->Engine->FClipping = on == 1;
    return MIVOXM_OK;
}

int mivoxm_set_repeat(mivoxm_player* player, int count)
{
    if (!player || count < -1)
        return MIVOXM_E_INVALID_ARGUMENT;
    player->Repeat = player->RepeatsLeft = count;
    return MIVOXM_OK;
}

size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames)
{
    if (!player || !out || !player->Loaded)
        return 0;
    return RenderFrames(*player, out, frames);
}

int mivoxm_rewind(mivoxm_player* player)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    player->Restart();
    return MIVOXM_OK;
}

int mivoxm_seek_order(mivoxm_player* player, int order)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    if (order < 0 || order >= player->Engine->FModule->FSongLength)
        return MIVOXM_E_INVALID_ARGUMENT;
    // The rows a straight play has played before it first comes to the order position count
    // as played, so that the song ends where that play ends; the time is that play's there.
    const std::int32_t rate = player->Engine->FSampleRate;
    mivoxm::TSongPrefix prefix;
    try {
        auto module = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
        module->Clear();
        if (!module->LoadFromMemory(player->File))
            return MIVOXM_E_NO_MEMORY; // it loaded before: only memory can fail it now
        prefix = mivoxm::PlayUntilOrder(*module, rate, static_cast<std::int64_t>(kLongestSong * rate), order);
    } catch (const std::bad_alloc&) {
        return MIVOXM_E_NO_MEMORY;
    }
    player->Restart();
    player->SongEnd = std::move(prefix.Played);
    mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    m.FOrder = m.FPlayedOrder = order;
    m.FRow = m.FPlayedRow = 0;
    player->Engine->FFramePosition = prefix.Frame.value_or(0);
    return MIVOXM_OK;
}

int mivoxm_get_position(const mivoxm_player* player, int* order, int* row)
{
    if (!player || !order || !row)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    *order = player->Engine->FModule->FPlayedOrder;
    *row = player->Engine->FModule->FPlayedRow;
    return MIVOXM_OK;
}

double mivoxm_get_duration(mivoxm_player* player)
{
    if (!player || !player->Loaded)
        return 0.0;
    player->FramesToEnd();
    return *player->EndFrame ? double(**player->EndFrame) / player->Engine->FSampleRate : -1.0;
}

const char* mivoxm_get_end_reason(const mivoxm_player* player)
{
    return player && player->Ended ? player->SongEnd.Reason() : "";
}

double mivoxm_get_position_seconds(const mivoxm_player* player)
{
    if (!player || !player->Loaded)
        return 0.0;
    return double(player->Engine->FFramePosition) / player->Engine->FSampleRate;
}

int mivoxm_seek_seconds(mivoxm_player* player, double seconds)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    if (!(seconds >= 0.0) || seconds > kLongestSong)
        return MIVOXM_E_INVALID_ARGUMENT;
    const auto frame = std::llround(seconds * player->Engine->FSampleRate);
    try {
        if (frame > player->FramesToEnd())
            return MIVOXM_E_INVALID_ARGUMENT;
        SeekFrame(*player, frame);
    } catch (const std::bad_alloc&) {
        player->Seeks.Entries.clear();
        player->Restart();
        return MIVOXM_E_NO_MEMORY;
    }
    return MIVOXM_OK;
}

int mivoxm_get_module_info(const mivoxm_player* player, mivoxm_module_info* info)
{
    if (!player || !info)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    const mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    const mivoxm::TModuleFacts facts = mivoxm::FactsOf(m);
    info->title = m.FName.c_str();
    info->format = facts.Format;
    info->channels = m.FChannelCount;
    info->patterns = facts.Patterns;
    info->instruments = facts.Instruments;
    info->samples = facts.Samples;
    info->song_length = m.FSongLength;
    return MIVOXM_OK;
}

int mivoxm_get_channel_state(const mivoxm_player* player, int channel, mivoxm_channel_state* state)
{
    if (!player || !state)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    const mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    if (channel < 0 || channel >= m.FChannelCount)
        return MIVOXM_E_INVALID_ARGUMENT;
    const mivoxm::TMivoXMChannel& c = *m.FChannels[static_cast<std::size_t>(channel)];
    state->note = c.FNote;
    state->instrument = c.FInstrumentNumber;
    state->volume = c.FVolume;
    state->final_volume = c.FActive ? c.FFinalVolume : 0;
    state->panning = c.FFinalPanning;
    state->active = c.FActive ? 1 : 0;
    return MIVOXM_OK;
}

} // extern "C"
