// The C interface: one player is one engine without a device, driven by its caller.
#include "mivoxm/mivoxm.h"

#include "xm/mixer/MivoXM.h"
#include "xm/module/ModuleFacts.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/mixer/SongEnd.h"

#include <algorithm>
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

} // namespace

struct mivoxm_player {
    std::unique_ptr<mivoxm::TMivoXM> Engine;
    mivoxm::TSongEnd SongEnd;
    std::vector<std::uint8_t> File; // the module's bytes, for the duration
    std::optional<double> Duration;
    bool Loaded = false;
    bool Ended = false;
    int Repeat = 0;
    int RepeatsLeft = 0;

    void Start()
    {
        Engine->Rewind();
        SongEnd = {};
        Engine->FModule->FRowObserver = &SongEnd;
        RepeatsLeft = Repeat;
        Ended = false;
    }
};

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
    case MIVOXM_E_NOT_A_MODULE: return "not a MOD, XM, S3M or IT module this library reads";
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
    player->Duration.reset();
    player->File.clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        if (size > static_cast<size_t>(INT32_MAX) || !player->Engine->FModule->LoadFromMemory(std::span(bytes, size)))
            return MIVOXM_E_NOT_A_MODULE;
        player->File.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        player->Engine->Clear();
        return MIVOXM_E_NO_MEMORY;
    }
    player->Loaded = true;
    player->Start();
    return MIVOXM_OK;
}

int mivoxm_load_file(mivoxm_player* player, const char* path)
{
    if (!player || !path)
        return MIVOXM_E_INVALID_ARGUMENT;
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return MIVOXM_E_FILE;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return MIVOXM_E_FILE;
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
    mivoxm::TMivoXM& engine = *player->Engine;
    const auto channels = static_cast<size_t>(engine.FOutputChannels);
    size_t done = 0;
    while (done < frames && !player->Ended) {
        const auto n = static_cast<std::int32_t>(std::min<size_t>(frames - done, kChunk));
        const std::int64_t start = engine.FFramePosition;
        engine.Render(out + done * channels, n);
        if (!player->SongEnd.Ended()) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (player->RepeatsLeft != 0) { // plays on through the end
            if (player->RepeatsLeft > 0)
                --player->RepeatsLeft;
            player->SongEnd.Restart();
            done += static_cast<size_t>(n);
            continue;
        }
        done += static_cast<size_t>(std::clamp<std::int64_t>(player->SongEnd.EndFrame() - start, 0, n));
        player->Ended = true;
    }
    return done;
}

int mivoxm_rewind(mivoxm_player* player)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!player->Loaded)
        return MIVOXM_E_NO_MODULE;
    player->Start();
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
    player->Start();
    player->Engine->FModule->FOrder = order;
    player->Engine->FModule->FRow = 0;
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
    if (!player->Duration) {
        const std::int32_t rate = player->Engine->FSampleRate;
        const auto frames =
            mivoxm::FramesToSongEnd(player->File, rate, static_cast<std::int64_t>(kLongestSong * rate));
        player->Duration = frames ? double(*frames) / rate : -1.0;
    }
    return *player->Duration;
}

const char* mivoxm_get_end_reason(const mivoxm_player* player)
{
    return player && player->Ended ? player->SongEnd.Reason().c_str() : "";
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
