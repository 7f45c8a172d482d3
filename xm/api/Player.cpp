// The C interface's calls of 1.0 and 1.1: one player is one engine without a device,
// driven by its caller (xm/api/PlayerState.h).
#include "mivoxm/mivoxm.h"

#include "xm/api/ModuleText.h"
#include "xm/api/PlayerState.h"
#include "xm/api/PlayerCalls.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"
#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModuleFacts.h"
#include "xm/module/ModuleFormats.h"
#include "xm/module/ModuleProbe.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/mixer/SongEnd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

using mivoxm::kChunk;
using mivoxm::kLongestSong;

namespace {

// The calls below pass interpolation kinds and note values straight between the interface and the
// engine, so the build fails if the two sets of values ever differ.
static_assert(MIVOXM_INTERPOLATION_NONE == mivoxm::kInterpolationNone && MIVOXM_INTERPOLATION_LINEAR == mivoxm::kLinear &&
              MIVOXM_INTERPOLATION_CUBIC == mivoxm::kCubicSpline && MIVOXM_INTERPOLATION_SINC == mivoxm::kWindowedFIR);
static_assert(MIVOXM_NOTE_FADE == mivoxm::kNoteFade && MIVOXM_NOTE_CUT == mivoxm::kNoteCut &&
              MIVOXM_NOTE_OFF == mivoxm::kNoteOff);

// A cell's or channel's note as the interface gives it: the same values in every format.
int NoteValue(const mivoxm::TMivoXMModule& Module, int Note)
{
    // Only formats other than S3M and IT turn kKeyOffNote into MIVOXM_NOTE_OFF. In every format, a
    // value outside 0..MIVOXM_NOTE_MAX and the fade, cut and off values comes out as
    // MIVOXM_NOTE_NONE.
    const bool tracker = Module.FFormat == mivoxm::TMivoXMFormat::S3m || Module.FFormat == mivoxm::TMivoXMFormat::It;
    if (!tracker && Note == mivoxm::kKeyOffNote)
        return MIVOXM_NOTE_OFF;
    return (Note >= 0 && Note <= MIVOXM_NOTE_MAX) || Note == MIVOXM_NOTE_FADE || Note == MIVOXM_NOTE_CUT ||
                   Note == MIVOXM_NOTE_OFF
               ? Note
               : MIVOXM_NOTE_NONE;
}

// Puts the events of the render call that just ended in order (end, loop, row, markers at
// one frame) and drops those past its last frame, the song's end excepted. Insertion sort: the
// list is nearly in order, and nothing is allocated.
void FinishEvents(mivoxm_player& Player, std::size_t Frames)
{
    // EventCount keeps counting past the list's end, so only the first Events.size() entries
    // exist, and the ones that did not fit stay counted in the result: with 64 slots, 70 counted
    // and 60 kept, the count becomes 66.
    const std::size_t kept = std::min(Player.EventCount, Player.Events.size());
    // At one frame the song's end comes first, then a loop, then a row, then any other type.
    auto rank = [](const mivoxm_event& e) {
        return e.type == MIVOXM_EVENT_END ? 0 : e.type == MIVOXM_EVENT_LOOP ? 1 : e.type == MIVOXM_EVENT_ROW ? 2 : 3;
    };
    auto before = [&](const mivoxm_event& a, const mivoxm_event& b) {
        return a.frame != b.frame ? a.frame < b.frame : rank(a) < rank(b);
    };
    std::size_t n = 0;
    for (std::size_t i = 0; i < kept; ++i) {
        const mivoxm_event e = Player.Events[i];
        // An event at or past the call's last rendered frame is dropped; only the song's end is
        // kept wherever it lies.
        if (e.type != MIVOXM_EVENT_END && static_cast<std::size_t>(e.frame) >= Frames)
            continue;
        // Shifts the kept events that sort after e up one slot. j never exceeds i, and e already
        // holds entry i, so only entries that were already read are overwritten.
        std::size_t j = n++;
        for (; j > 0 && before(e, Player.Events[j - 1]); --j)
            Player.Events[j] = Player.Events[j - 1];
        Player.Events[j] = e;
    }
    Player.EventCount = n + (Player.EventCount - kept);
}

// The fade across a seek: over its first frames the output goes over in a straight line from
// the last frame given before the seek to what is played now (frame k of n: (held (n - k) + new
// k) / n), so the waveform does not jump. Then remembers the last frame given.
template <typename TSample>
void FadeAfterSeek(mivoxm_player& Player, TSample* Out, std::size_t Frames)
{
    if (Frames == 0)
        return;
    const auto channels = static_cast<std::size_t>(Player.OutputChannels);
    constexpr bool kFloat = std::is_same_v<TSample, float>;
    // FadeLeft counts down across render calls, so a fade longer than one call goes on in the
    // next. n is the whole fade and k the frames of it already given: with n = 4, the first frame
    // is all held value and the second is (3 held + 1 new) / 4.
    for (std::size_t i = 0; i < Frames && Player.FadeLeft > 0; ++i, --Player.FadeLeft) {
        const std::int64_t n = Player.SeekFade, k = n - Player.FadeLeft;
        for (std::size_t c = 0; c < channels; ++c) {
            TSample& v = Out[i * channels + c];
            if constexpr (kFloat) {
                const double held = Player.LastFrame[c] / 32768.0;
                v = static_cast<float>((held * double(n - k) + double(v) * double(k)) / double(n));
            } else {
                // The held frame is on the 16-bit scale; it is rounded and clamped to int16, and
                // the mix is done in 64 bits so the products cannot overflow.
                const auto held = static_cast<std::int64_t>(std::llround(std::clamp(Player.LastFrame[c], -32768.0, 32767.0)));
                v = static_cast<std::int16_t>((held * (n - k) + std::int64_t{v} * k) / n);
            }
        }
    }
    // For both types the call's last frame is stored on the 16-bit scale (a float is multiplied by
    // 32768); a later fade starts from this value.
    for (std::size_t c = 0; c < channels; ++c) {
        const double v = static_cast<double>(Out[(Frames - 1) * channels + c]);
        Player.LastFrame[c] = kFloat ? v * 32768.0 : v;
    }
    // Marks that a last frame exists to fade from; mivoxm_load_memory clears it again.
    Player.Rendered = true;
}

} // namespace

namespace mivoxm {

int Outcome(const mivoxm_player* Player, int Code)
{
    // Only a present player records the code; with a null player the code is just answered.
    if (Player)
        Player->LastError = Code;
    return Code;
}

int Usable(const mivoxm_player* Player)
{
    // A null player answers MIVOXM_E_INVALID_ARGUMENT before anything asks about a module.
    return !Player ? MIVOXM_E_INVALID_ARGUMENT : !Player->Loaded ? MIVOXM_E_NO_MODULE : MIVOXM_OK;
}

// The rendering loop of both sample types: chunks of at most kChunk frames, the song's end,
// the repeats and the events.
template <typename TSample>
size_t RenderFrames(mivoxm_player& Player, TSample* Out, size_t Frames)
{
    TMivoXM& engine = *Player.Engine;
    const auto channels = static_cast<size_t>(engine.FOutputChannels);
    // The event count starts from zero on each call, and BlockStart is the engine frame at which
    // this call began.
    Player.EventCount = 0;
    Player.BlockStart = engine.FFramePosition;
    Player.Recording = true;
    size_t done = 0;
    while (done < Frames) {
        // Ended carries over from the chunk, or the earlier call, whose render stopped short. With
        // RepeatsLeft 0 the loop breaks and the call returns fewer frames than asked; a negative
        // count, from mivoxm_set_repeat(-1), repeats without end.
        if (Player.Ended) {
            if (Player.RepeatsLeft == 0)
                break;
            if (Player.RepeatsLeft > 0) // plays on through the end
                --Player.RepeatsLeft;
            // Each repeat restarts the song-end tracking and is reported as a loop event at the
            // frame within this call where it begins. The count rises even when the list is full,
            // so FinishEvents keeps the overflow counted.
            Player.SongEnd.Restart();
            Player.Ended = false;
            ++Player.Loops;
            Player.LoopAt = engine.FFramePosition;
            if (Player.EventCount < Player.Events.size())
                Player.Events[Player.EventCount] = {MIVOXM_EVENT_LOOP, static_cast<int>(done), engine.FModule->FPlayedOrder,
                                                    engine.FModule->FPlayedRow, -1, Player.Loops};
            ++Player.EventCount;
        }
        // Renders at most kChunk frames a pass. With RepeatsLeft 1, the first short pass sets
        // Ended, the next pass lowers the count to 0 and goes on, and the second end breaks the
        // loop.
        const auto n = static_cast<std::int32_t>(std::min<size_t>(Frames - done, kChunk));
        const std::int32_t got = engine.Render(Out + done * channels, n, true);
        done += static_cast<size_t>(got);
        Player.Ended = got < n; // stopped at the tick that ended the song
    }
    Player.Recording = false;
    FinishEvents(Player, done);
    // The events are put in order first; the fade then changes only samples, and only over the
    // frames actually given.
    FadeAfterSeek(Player, Out, done);
    return done;
}

// RenderFrames is declared in PlayerCalls.h and defined here, so both sample types the interface
// renders are instantiated here.
template size_t RenderFrames<std::int16_t>(mivoxm_player&, std::int16_t*, size_t);
template size_t RenderFrames<float>(mivoxm_player&, float*, size_t);

} // namespace mivoxm

using mivoxm::Outcome;
using mivoxm::Usable;

namespace {

// The calls that render: the checks, then RenderFrames.
template <typename TSample>
size_t RenderChecked(mivoxm_player* player, TSample* out, size_t frames)
{
    // A null out is refused only when there is a player to record it on; with a null player,
    // Usable answers the invalid argument.
    if (const int status = !out && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0;
    }
    // Clears any earlier error, so a successful render reads back MIVOXM_OK.
    player->LastError = MIVOXM_OK;
    return mivoxm::RenderFrames(*player, out, frames);
}

// A module file's bytes, refused from its size when it is larger than any module a load
// accepts (a device or a pipe: after reading one byte more than that).
int ReadFile(const char* Path, std::vector<std::uint8_t>& Bytes)
{
    std::error_code error;
    // A regular file is checked by its size before any reading. If the size cannot be found, error
    // is set and the read goes ahead. Devices and pipes have no size and are read until they end
    // or pass the limit.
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
    // Stops once the total passes the limit, at most one piece past it. A short read sets end of
    // file and ends the loop as well.
    while (in && total <= static_cast<std::size_t>(mivoxm::kMaxModuleFileBytes)) {
        std::vector<std::uint8_t>& piece = pieces.emplace_back(kPiece);
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(kPiece));
        piece.resize(static_cast<std::size_t>(in.gcount()));
        total += piece.size();
    }
    // Only a failed read is a file error: reaching the end sets the fail bit, and that is
    // expected.
    if (in.bad())
        return MIVOXM_E_FILE;
    // A stream past the limit gets the same answer as a regular file that is too large.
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
    // Minor and patch take two decimal digits each: major 1, minor 1, patch 0 gives 10100.
    return MIVOXM_VERSION_MAJOR * 10000 + MIVOXM_VERSION_MINOR * 100 + MIVOXM_VERSION_PATCH;
}

const char* mivoxm_error_string(int code)
{
    switch (code) {
    case MIVOXM_OK: return "no error";
    case MIVOXM_E_INVALID_ARGUMENT: return "invalid argument";
    case MIVOXM_E_NOT_A_MODULE: {
        // The text is built once, on first use, and kept for the program's life, so the pointer
        // stays valid like the literals returned by the other cases.
        static const std::string text = "not a " + mivoxm::FormatNamesInWords() + " module this library reads";
        return text.c_str();
    }
    case MIVOXM_E_FILE: return "the file cannot be opened or read";
    case MIVOXM_E_NO_MEMORY: return "out of memory";
    case MIVOXM_E_NO_MODULE: return "no module loaded";
    case MIVOXM_E_NOT_PLAYED: return "the song never plays that position";
    case MIVOXM_E_NO_VOICES: return "no sound-effect voices (mivoxm_sfx_set_voices makes them)";
    default: return "unknown error";
    }
}

mivoxm_player* mivoxm_create(int sample_rate, int channels)
{
    // The same as mivoxm_create2 but without reporting why creation failed; a null result is the
    // only sign of failure.
    return mivoxm_create2(sample_rate, channels, nullptr);
}

void mivoxm_destroy(mivoxm_player* player)
{
    // Taking ownership deletes the player and everything it owns; deleting a null player does
    // nothing.
    std::unique_ptr<mivoxm_player> owned(player);
}

int mivoxm_load_memory(mivoxm_player* player, const void* data, size_t size)
{
    // A null data pointer is accepted only together with size 0.
    if (!player || (!data && size > 0))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The old song is dropped before the new one is read, so a failed load leaves no module loaded
    // rather than the previous one.
    player->Loaded = false;
    player->Effects.Drop(nullptr); // the effects that play the module's samples end with it
    player->Rendered = false;      // a new song: nothing to fade from
    player->FadeLeft = 0;
    player->Subsongs.reset();
    player->Rows.reset();
    player->Seeks.Clear();
    player->Text = {};
    player->EventCount = 0;
    {
        std::lock_guard lock(player->Handoff); // what mivoxm_prepare_seeking reads
        // Generation is bumped together with clearing the file, the prepared state and the subsong
        // choice, all under Handoff, so whatever is read under that lock changes as one.
        ++player->Generation;
        player->File.reset();
        player->Prepared.reset();
        player->Subsong = player->StartOrder = 0;
        player->Wanted.Subsong = 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        // The size limit is checked before parsing. The bytes are copied into a shared const
        // vector only after the module has accepted them.
        if (size > static_cast<size_t>(mivoxm::kMaxModuleFileBytes) ||
            !player->Engine->FModule->LoadFromMemory(std::span(bytes, size)))
            return Outcome(player, MIVOXM_E_NOT_A_MODULE);
        auto file = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + size);
        player->Text = mivoxm::TextOf(player->Module());
        // The engine's state at the song's start is saved into Start right after the rewind.
        player->Engine->Rewind();
        player->Engine->Save(player->Start);
        std::lock_guard lock(player->Handoff);
        player->File = std::move(file);
    } catch (const std::bad_alloc&) {
        // Running out of memory partway clears the engine's module, and Loaded stays false.
        player->Engine->Clear();
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
    // Only a song that loaded fully is marked Loaded; after that its channels are unmuted and
    // playback is restarted.
    player->Loaded = true;
    player->UnmuteAll();
    player->Restart();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_load_file(mivoxm_player* player, const char* path)
{
    if (!player || !path)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    std::vector<std::uint8_t> bytes;
    try {
        // ReadFile's own answer is returned unchanged. Exceptions thrown while reading become out
        // of memory, or a file error for any other kind.
        if (const int status = ReadFile(path, bytes); status != MIVOXM_OK)
            return Outcome(player, status);
    } catch (const std::bad_alloc&) {
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    } catch (const std::exception&) {
        return Outcome(player, MIVOXM_E_FILE);
    }
    // mivoxm_load_memory makes its own copy of the bytes, so this buffer can go when the call
    // returns.
    return mivoxm_load_memory(player, bytes.data(), bytes.size());
}

int mivoxm_set_interpolation(mivoxm_player* player, int kind)
{
    // The range check is valid because of the static_assert above: the interface's kinds are the
    // engine's values.
    if (!player || kind < MIVOXM_INTERPOLATION_NONE || kind > MIVOXM_INTERPOLATION_SINC)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    player->Engine->FInterpolation = static_cast<std::uint8_t>(kind);
    player->UpdateWanted();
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
    // Repeat keeps the setting and RepeatsLeft counts down in RenderFrames: -1 repeats without
    // end, 0 stops at the first end, and 3 plays the song four times in all.
    player->Repeat = player->RepeatsLeft = count;
    return Outcome(player, MIVOXM_OK);
}

size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames)
{
    return RenderChecked(player, out, frames);
}

int mivoxm_rewind(mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    player->Restart();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_seek_order(mivoxm_player* player, int order)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (order < 0 || order >= player->Module().FSongLength)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Outcome(player, mivoxm::SeekToRow(*player, order, -1));
}

int mivoxm_get_position(const mivoxm_player* player, int* order, int* row)
{
    if (!player || !order || !row)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    if (!player->Loaded)
        return Outcome(player, MIVOXM_E_NO_MODULE);
    // At a tick's first frame, before the tick ran: the row it starts, if it starts one.
    if (player->Engine->FTickRemaining == 0)
        player->Module().UpcomingPosition(*order, *row);
    else
        *order = player->Module().FPlayedOrder, *row = player->Module().FPlayedRow;
    return Outcome(player, MIVOXM_OK);
}

double mivoxm_get_duration(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0.0;
    }
    try {
        // SubsongRows can throw bad_alloc, which is answered as out of memory. With no end frame
        // the duration is -1.0; EndFrame 88200 at 44100 Hz gives 2.0.
        const auto& end = player->SubsongRows().EndFrame;
        Outcome(player, MIVOXM_OK);
        return end ? double(*end) / player->Engine->FSampleRate : -1.0;
    } catch (const std::bad_alloc&) {
        Outcome(player, MIVOXM_E_NO_MEMORY);
        return 0.0;
    }
}

const char* mivoxm_get_end_reason(const mivoxm_player* player)
{
    Outcome(player, player ? MIVOXM_OK : MIVOXM_E_INVALID_ARGUMENT);
    // The answer is "" while the song has not ended, or when there is no player; otherwise it is
    // SongEnd's reason.
    return player && player->Ended ? player->SongEnd.Reason() : "";
}

int mivoxm_get_module_info(const mivoxm_player* player, mivoxm_module_info* info)
{
    if (!player || !info)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    if (!player->Loaded)
        return Outcome(player, MIVOXM_E_NO_MODULE);
    const mivoxm::TMivoXMModule& m = *player->Engine->FModule;
    const mivoxm::TModuleFacts facts = mivoxm::FactsOf(m);
    // title points into the player's text and stays valid until the next load replaces that text.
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
    state->note = NoteValue(m, c.FNote);
    state->instrument = c.FInstrumentNumber;
    state->volume = c.FVolume;
    // A channel that is not playing reports a final volume of 0, whatever value it last computed.
    state->final_volume = c.FActive ? c.FFinalVolume : 0;
    state->panning = c.FFinalPanning;
    state->active = c.FActive ? 1 : 0;
    return Outcome(player, MIVOXM_OK);
}

/* ---- Since 1.1 ---- */

double mivoxm_get_position_seconds(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return 0.0;
    }
    Outcome(player, MIVOXM_OK);
    // The engine's frame position divided by the rate: 66150 frames at 44100 Hz give 1.5 seconds.
    return double(player->Engine->FFramePosition) / player->Engine->FSampleRate;
}

int mivoxm_seek_seconds(mivoxm_player* player, double seconds)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    // !(seconds >= 0.0) also refuses NaN. At 44100 Hz, 1.5 seconds becomes frame 66150.
    if (!(seconds >= 0.0) || seconds > kLongestSong)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Outcome(player, mivoxm::SeekToFrame(*player, std::llround(seconds * player->Engine->FSampleRate)));
}

mivoxm_player* mivoxm_create2(int sample_rate, int channels, int* error)
{
    auto answer = [error](int Code) {
        if (error)
            *error = Code;
    };
    // Only rates from 8000 to 192000 Hz, and only mono or stereo, are accepted; anything else
    // creates no player.
    if (sample_rate < 8000 || sample_rate > 192000 || (channels != 1 && channels != 2)) {
        answer(MIVOXM_E_INVALID_ARGUMENT);
        return nullptr;
    }
    try {
        auto player = std::make_unique<mivoxm_player>();
        player->Engine = std::make_unique<mivoxm::TMivoXM>(sample_rate, kChunk, channels == 2);
        player->Rate = sample_rate;
        player->OutputChannels = channels;
        // Scratch holds kChunk frames in every output channel.
        player->Scratch.resize(static_cast<std::size_t>(kChunk * channels));
        player->Engine->FMeasureLevels = true; // levels are measured unless the program says not to
        // The engine reaches the sound effects through this pointer; both live in the player, so
        // the pointer stays valid as long as the engine does.
        player->Engine->FEffects = &player->Effects;
        answer(MIVOXM_OK);
        // The player is released only after every part is made, so a throw above frees whatever
        // was already built.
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
    // A null player answers the invalid argument without recording anything.
    return player ? player->LastError : MIVOXM_E_INVALID_ARGUMENT;
}

int mivoxm_probe(const void* data, size_t size)
{
    // Null data with size 0 answers no format rather than an error.
    if (!data && size > 0)
        return MIVOXM_E_INVALID_ARGUMENT;
    if (!data)
        return MIVOXM_FORMAT_NONE;
    return static_cast<int>(mivoxm::ProbeModule(std::span(static_cast<const std::uint8_t*>(data), size)));
}

// The interface numbers its formats as the engine does.
static_assert(static_cast<int>(mivoxm::TMivoXMFormat::None) == MIVOXM_FORMAT_NONE);
static_assert(static_cast<int>(mivoxm::TMivoXMFormat::Mod) == MIVOXM_FORMAT_MOD);
static_assert(static_cast<int>(mivoxm::TMivoXMFormat::Xm) == MIVOXM_FORMAT_XM);
static_assert(static_cast<int>(mivoxm::TMivoXMFormat::S3m) == MIVOXM_FORMAT_S3M);
static_assert(static_cast<int>(mivoxm::TMivoXMFormat::It) == MIVOXM_FORMAT_IT);

const char* mivoxm_format_name(int format)
{
    for (const auto& f : mivoxm::ModuleFormats())
        if (static_cast<int>(f.Format) == format)
            return f.Name;
    // A format number with no entry has no name, so the answer is nullptr.
    return nullptr;
}

size_t mivoxm_render_float(mivoxm_player* player, float* out, size_t frames)
{
    return RenderChecked(player, out, frames);
}

int mivoxm_set_gain_millibel(mivoxm_player* player, int millibel)
{
    if (!player || millibel < MIVOXM_GAIN_MIN || millibel > MIVOXM_GAIN_MAX)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The engine's master volume: 128 is unit gain, in steps of 1/128 of it (0..256).
    const double master = std::round(128.0 * std::pow(10.0, millibel / 2000.0));
    player->Master = static_cast<std::int32_t>(std::clamp(master, 0.0, 256.0));
    // The value is kept on the player and also set on the module the engine plays.
    player->Engine->FModule->FMasterVolume = player->Master;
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
    // As in RenderChecked, a null out pointer is refused only when there is a player; with no
    // player, Usable answers.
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
    // The flag is stored per channel on the player, then ApplyChannel is called for that one
    // channel.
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
    // With level measuring turned off, every channel reads 0.
    if (!player->Engine->FMeasureLevels)
        return 0;
    // The channel's own voice, and the background voices its earlier notes go on in.
    const mivoxm::TMivoXMModule& m = player->Module();
    int level = player->Channel(channel).FLevel;
    // Only voices in use are scanned; the answer is the loudest of the channel's own level and
    // those of its background voices.
    for (std::int32_t v = 0; v < m.FVoicesInUse; ++v) {
        const mivoxm::TMivoXMVoice& voice = m.FVoices[static_cast<std::size_t>(v)];
        if (voice.FHost == channel)
            level = std::max(level, voice.FLevel);
    }
    return level;
}

const char* mivoxm_get_message(const mivoxm_player* player)
{
    if (const int status = Usable(player); status != MIVOXM_OK) {
        Outcome(player, status);
        return nullptr;
    }
    Outcome(player, MIVOXM_OK);
    // The pointer stays valid until the next load resets the player's text.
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
    // An instrument slot the module lacks answers an empty name, not an error.
    return player->Text.Instruments[static_cast<std::size_t>(instrument)].c_str();
}

int mivoxm_get_sample_count(const mivoxm_player* player, int instrument)
{
    if (const int status = Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    if (instrument < 1 || instrument > 255)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    Outcome(player, MIVOXM_OK);
    // Counts up to the last present sample, so empty sample slots before it are counted too.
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
    // Any index below kMaxPatterns is accepted, whether or not the order list uses that pattern.
    return player->Module().FPatterns[static_cast<std::size_t>(pattern)]->FRows;
}

int mivoxm_get_pattern_cell(const mivoxm_player* player, int pattern, int row, int channel, mivoxm_pattern_cell* cell)
{
    if (const int status = !cell && player ? MIVOXM_E_INVALID_ARGUMENT : Usable(player); status != MIVOXM_OK)
        return Outcome(player, status);
    const mivoxm::TMivoXMModule& m = player->Module();
    // struct_size must be at least this build's size, so a smaller struct from the caller is
    // refused before any field is written.
    if (cell->struct_size < sizeof(mivoxm_pattern_cell) || pattern < 0 || pattern >= mivoxm::kMaxPatterns ||
        channel < 0 || channel >= m.FChannelCount || row < 0 ||
        row >= m.FPatterns[static_cast<std::size_t>(pattern)]->FRows)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    const mivoxm::TMivoXMPatternNote note = m.FPatterns[static_cast<std::size_t>(pattern)]->GetNote(row, channel);
    // The note goes through NoteValue so it reads the same in every format; the other fields are
    // passed on as stored.
    cell->note = NoteValue(m, note.Note);
    cell->instrument = note.Instrument;
    cell->volume = note.Volume;
    cell->effect = note.Effect;
    cell->parameter = note.Parameter;
    return Outcome(player, MIVOXM_OK);
}

} // extern "C"
