// The C interface: one player is one engine without a device, driven by its caller.
#include "mivoxm/mivoxm.h"

#include "xm/api/ModuleText.h"
#include "xm/mixer/MivoXM.h"
#include "xm/module/ModuleFacts.h"
#include "xm/module/ModuleProbe.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/mixer/SongEnd.h"

#include <algorithm>
#include <array>
#include <cmath>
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

    // Since 1.1.
    mutable int LastError = MIVOXM_OK; // the outcome of the last call on this player
    mivoxm::TModuleText Text;          // the loaded module's words in UTF-8
    // The program's mute and volume of each channel, as the mixer applies them; a load
    // starts with every channel unmuted at 64.
    std::array<bool, 256> Muted{};
    std::array<int, 256> Volumes{};

    const mivoxm::TMivoXMModule& Module() const { return *Engine->FModule; }
    mivoxm::TMivoXMChannel& Channel(int Index) const { return *Engine->FModule->FChannels[static_cast<std::size_t>(Index)]; }
    void ApplyChannel(int Index) const
    {
        const auto i = static_cast<std::size_t>(Index);
        Channel(Index).FHostVolume = Muted[i] ? 0 : Volumes[i];
    }
    void UnmuteAll()
    {
        Muted.fill(false);
        Volumes.fill(64);
        for (int c = 0; c < static_cast<int>(Muted.size()); ++c)
            ApplyChannel(c);
    }
};

namespace {

// Records a call's outcome for mivoxm_get_last_error and answers it.
int Outcome(const mivoxm_player* Player, int Code)
{
    if (Player)
        Player->LastError = Code;
    return Code;
}

// The check every call that needs a module makes first: MIVOXM_OK, or the error it answers.
int Usable(const mivoxm_player* Player)
{
    return !Player ? MIVOXM_E_INVALID_ARGUMENT : !Player->Loaded ? MIVOXM_E_NO_MODULE : MIVOXM_OK;
}

// The rendering loop of both sample types: chunks of at most kChunk frames, the song's end
// and the repeats.
template <typename TSample>
size_t RenderFrames(mivoxm_player* player, TSample* out, size_t frames)
{
    if (const int status = !out && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0;
    }
    player->LastError = MIVOXM_OK;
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
    case MIVOXM_E_NOT_A_MODULE: return "not a MOD, XM, S3M or IT module this library reads";
    case MIVOXM_E_FILE: return "the file cannot be opened or read";
    case MIVOXM_E_NO_MEMORY: return "out of memory";
    case MIVOXM_E_NO_MODULE: return "no module loaded";
    default: return "unknown error";
    }
}

mivoxm_player* mivoxm_create(int sample_rate, int channels)
{
    return mivoxm_create2(sample_rate, channels, nullptr);
}

void mivoxm_destroy(mivoxm_player* player)
{
    std::unique_ptr<mivoxm_player> owned(player);
}

int mivoxm_load_memory(mivoxm_player* player, const void* data, size_t size)
{
    if (!player || (!data && size > 0))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Loaded = false;
    player->Duration.reset();
    player->File.clear();
    player->Text = {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        if (size > static_cast<size_t>(INT32_MAX) || !player->Engine->FModule->LoadFromMemory(std::span(bytes, size)))
            return Outcome(player, MIVOXM_E_NOT_A_MODULE);
        player->File.assign(bytes, bytes + size);
        player->Text = mivoxm::TextOf(player->Module());
    } catch (const std::bad_alloc&) {
        player->Engine->Clear();
        player->File.clear();
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
    player->Loaded = true;
    player->UnmuteAll();
    player->Start();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_load_file(mivoxm_player* player, const char* path)
{
    if (!player || !path)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Outcome(player, MIVOXM_E_FILE);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return Outcome(player, MIVOXM_E_FILE);
    } catch (const std::bad_alloc&) {
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    } catch (const std::exception&) {
        return Outcome(player, MIVOXM_E_FILE);
    }
    return mivoxm_load_memory(player, bytes.data(), bytes.size());
}

int mivoxm_set_interpolation(mivoxm_player* player, int kind)
{
    if (!player || kind < MIVOXM_INTERPOLATION_NONE || kind > MIVOXM_INTERPOLATION_SINC)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Engine->FInterpolation = static_cast<std::uint8_t>(kind);
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_clipping(mivoxm_player* player, int on)
{
    if (!player || (on != 0 && on != 1))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Engine->FClipping = on == 1;
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_repeat(mivoxm_player* player, int count)
{
    if (!player || count < -1)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Repeat = player->RepeatsLeft = count;
    return Outcome(player, MIVOXM_OK);
}

size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames)
{
    return RenderFrames(player, out, frames);
}

int mivoxm_rewind(mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    player->Start();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_seek_order(mivoxm_player* player, int order)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (order < 0 || order >= player->Engine->FModule->FSongLength)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Start();
    player->Engine->FModule->FOrder = order;
    player->Engine->FModule->FRow = 0;
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_get_position(const mivoxm_player* player, int* order, int* row)
{
    if (!player || !order || !row)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    if (!player->Loaded)
        return Outcome(player, MIVOXM_E_NO_MODULE);
    *order = player->Engine->FModule->FPlayedOrder;
    *row = player->Engine->FModule->FPlayedRow;
    return Outcome(player, MIVOXM_OK);
}

double mivoxm_get_duration(mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0.0;
    }
    player->LastError = MIVOXM_OK;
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
    Outcome(player, player ? MIVOXM_OK : MIVOXM_E_INVALID_ARGUMENT);
    return player && player->Ended ? player->SongEnd.Reason().c_str() : "";
}

int mivoxm_get_module_info(const mivoxm_player* player, mivoxm_module_info* info)
{
    if (!player || !info)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    if (!player->Loaded)
        return Outcome(player, MIVOXM_E_NO_MODULE);
    const mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    const mivoxm::TModuleFacts facts = mivoxm::FactsOf(m);
    info->title = player->Text.Title.c_str();
    info->format = facts.Format;
    info->channels = m.FChannelCount;
    info->patterns = facts.Patterns;
    info->instruments = facts.Instruments;
    info->samples = facts.Samples;
    info->song_length = m.FSongLength;
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_get_channel_state(const mivoxm_player* player, int channel, mivoxm_channel_state* state)
{
    if (!player || !state)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    if (!player->Loaded)
        return Outcome(player, MIVOXM_E_NO_MODULE);
    const mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    if (channel < 0 || channel >= m.FChannelCount)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    const mivoxm::TMivoXMChannel& c = *m.FChannels[static_cast<std::size_t>(channel)];
    state->note = c.FNote;
    state->instrument = c.FInstrumentNumber;
    state->volume = c.FVolume;
    state->final_volume = c.FActive ? c.FFinalVolume : 0;
    state->panning = c.FFinalPanning;
    state->active = c.FActive ? 1 : 0;
    return Outcome(player, MIVOXM_OK);
}

/* ---- Since 1.1 ---- */

mivoxm_player* mivoxm_create2(int sample_rate, int channels, int* error)
{
    auto answer = [error](int Code) {
        if (error)
            *error = Code;
    };
    if (sample_rate < 8000 || sample_rate > 192000 || (channels != 1 && channels != 2)) {
        answer(MIVOXM_E_INVALID_ARGUMENT);
        return nullptr;
    }
    try {
        auto player = std::make_unique<mivoxm_player>();
        player->Engine = std::make_unique<mivoxm::TMivoXM>(sample_rate, kChunk, channels == 2);
        answer(MIVOXM_OK);
        return player.release();
    } catch (const std::bad_alloc&) {
        answer(MIVOXM_E_NO_MEMORY);
    } catch (const std::exception&) {
        answer(MIVOXM_E_NO_MEMORY); // the engine's parts could not be set up: only memory can fail there
    }
    return nullptr;
}

int mivoxm_get_last_error(const mivoxm_player* player)
{
    return player ? player->LastError : MIVOXM_E_INVALID_ARGUMENT;
}

int mivoxm_probe(const void* data, size_t size)
{
    if (!data && size > 0)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!data)
        return MIVOXM_FORMAT_NONE;
    switch (mivoxm::ProbeModule(std::span(static_cast<const std::uint8_t*>(data), size))) {
    case mivoxm::TMivoXMFormat::Mod: return MIVOXM_FORMAT_MOD;
    case mivoxm::TMivoXMFormat::Xm: return MIVOXM_FORMAT_XM;
    default: return MIVOXM_FORMAT_NONE;
    }
}

size_t mivoxm_render_float(mivoxm_player* player, float* out, size_t frames)
{
    return RenderFrames(player, out, frames);
}

int mivoxm_set_gain_millibel(mivoxm_player* player, int millibel)
{
    if (!player || millibel < MIVOXM_GAIN_MIN || millibel > MIVOXM_GAIN_MAX)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The engine's master volume: 128 is unit gain, in steps of 1/128 of it (0..256).
    const double master = std::round(128.0 * std::pow(10.0, millibel / 2000.0));
    player->Engine->FModule->FMasterVolume = static_cast<std::int32_t>(std::clamp(master, 0.0, 256.0));
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_stereo_separation(mivoxm_player* player, int percent)
{
    if (!player || percent < 0 || percent > 200)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Engine->FStereoSeparation = percent;
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_get_speed_tempo(const mivoxm_player* player, int* speed, int* tempo)
{
    if (const int status = (!speed || !tempo) && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    *speed = player->Module().FSpeed;
    *tempo = player->Module().FTempo;
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_channel_mute(mivoxm_player* player, int channel, int mute)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (channel < 0 || channel >= player->Module().FChannelCount || (mute != 0 && mute != 1))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Muted[static_cast<std::size_t>(channel)] = mute == 1;
    player->ApplyChannel(channel);
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_set_channel_volume(mivoxm_player* player, int channel, int volume)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (channel < 0 || channel >= player->Module().FChannelCount || volume < 0 || volume > 64)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Volumes[static_cast<std::size_t>(channel)] = volume;
    player->ApplyChannel(channel);
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_get_channel_level(const mivoxm_player* player, int channel)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (channel < 0 || channel >= player->Module().FChannelCount)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    Outcome(player, MIVOXM_OK);
    // Measuring costs every render some time: it starts with the first question.
    if (!player->Engine->FMeasureLevels) {
        player->Engine->FMeasureLevels = true;
        return 0;
    }
    return player->Channel(channel).FLevel;
}

const char* mivoxm_get_message(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return nullptr;
    }
    Outcome(player, MIVOXM_OK);
    return player->Text.Message.c_str();
}

const char* mivoxm_get_instrument_name(const mivoxm_player* player, int instrument)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return nullptr;
    }
    if (instrument < 1 || instrument > 255) {
        Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
        return nullptr;
    }
    Outcome(player, MIVOXM_OK);
    return player->Text.Instruments[static_cast<std::size_t>(instrument)].c_str();
}

int mivoxm_get_sample_count(const mivoxm_player* player, int instrument)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (instrument < 1 || instrument > 255)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    Outcome(player, MIVOXM_OK);
    return static_cast<int>(player->Text.Samples[static_cast<std::size_t>(instrument)].size());
}

const char* mivoxm_get_sample_name(const mivoxm_player* player, int instrument, int sample)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return nullptr;
    }
    if (instrument < 1 || instrument > 255 || sample < 0 ||
        static_cast<size_t>(sample) >= player->Text.Samples[static_cast<std::size_t>(instrument)].size()) {
        Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
        return nullptr;
    }
    Outcome(player, MIVOXM_OK);
    return player->Text.Samples[static_cast<std::size_t>(instrument)][static_cast<std::size_t>(sample)].c_str();
}

int mivoxm_get_order(const mivoxm_player* player, int position)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (position < 0 || position >= player->Module().FSongLength)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    Outcome(player, MIVOXM_OK);
    return player->Module().FOrders[static_cast<std::size_t>(position)];
}

int mivoxm_get_pattern_rows(const mivoxm_player* player, int pattern)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (pattern < 0 || pattern >= mivoxm::kMaxPatterns)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    Outcome(player, MIVOXM_OK);
    return player->Module().FPatterns[static_cast<std::size_t>(pattern)]->FRows;
}

int mivoxm_get_pattern_cell(const mivoxm_player* player, int pattern, int row, int channel, mivoxm_pattern_cell* cell)
{
    if (const int status = !cell && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    const mivoxm::TMivoXMModule& m = player->Module();
    if (cell->struct_size < sizeof(mivoxm_pattern_cell) || pattern < 0 || pattern >= mivoxm::kMaxPatterns ||
        channel < 0 || channel >= m.FChannelCount || row < 0 ||
        row >= m.FPatterns[static_cast<std::size_t>(pattern)]->FRows)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    const mivoxm::TMivoXMPatternNote note = m.FPatterns[static_cast<std::size_t>(pattern)]->GetNote(row, channel);
    cell->note = note.Note;
    cell->instrument = note.Instrument;
    cell->volume = note.Volume;
    cell->effect = note.Effect;
    cell->parameter = note.Parameter;
    return Outcome(player, MIVOXM_OK);
}

} // extern "C"
