// The C interface's sound effects (since 1.2): effect voices beside the song, the PCM a program
// hands in, and the fade across a seek.
#include "mivoxm/mivoxm.h"

#include "xm/api/PlayerCalls.h"
#include "xm/api/PlayerState.h"
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/SampleData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

using mivoxm::Outcome;
using mivoxm::TEffectVoice;
using mivoxm::TEffectVoices;
using mivoxm::TMivoXMSample;

namespace {

// A mismatch between the public voice count and the voice table breaks the build.
static_assert(MIVOXM_SFX_MAX_VOICES == TEffectVoices::kMaxVoices);

// An id names one start on one voice: the start's serial (1..2^24, counted round) above the
// voice's index.
constexpr int kSlotBits = 6;
// The slot must fit in the low kSlotBits bits of an id.
static_assert(TEffectVoices::kMaxVoices <= 1 << kSlotBits);
constexpr std::uint32_t kSerials = 1u << 24;
// Caps on PCM handles and on frames per PCM.
constexpr std::size_t kMaxPcm = 65536;
// 2^24 frames fit the sample's int32 length, and even doubled for stereo they still fit.
constexpr std::size_t kMaxPcmFrames = std::size_t{1} << 24;

int VoiceId(const TEffectVoice& Effect, std::int32_t Slot)
{
    // The serial is folded into 1..2^24, so an id is never below 64. For example, serial 1 on slot
    // 3 gives (1 << 6) | 3 = 67, and serial 2^24 + 1 gives 67 again.
    return static_cast<int>((((Effect.Serial - 1) % kSerials + 1) << kSlotBits) | static_cast<std::uint32_t>(Slot));
}

// The voice an id names: its index, -1 for an id no voice of the player can have, -2 for one
// whose play has ended (or was replaced).
std::int32_t VoiceOf(const mivoxm_player& Player, int Id)
{
    const int slot = Id & ((1 << kSlotBits) - 1);
    // An id below 64 carries serial 0, which VoiceId never produces.
    if (Id < (1 << kSlotBits) || slot >= Player.Effects.Count())
        return -1;
    const TEffectVoice& e = Player.Effects.FVoices[static_cast<std::size_t>(slot)];
    // The voice is inactive, or its current start carries a later serial than the id.
    return e.Voice.FActive && VoiceId(e, slot) == Id ? slot : -2;
}

// Frames a second of Sample at Note (1..120), as the module's patterns play it: the format's
// reference note (C-5 in IT, C-4 in the others) at the sample's own rate.
double NoteFrequency(const mivoxm::TMivoXMModule& Module, const TMivoXMSample& Sample, int Note)
{
    // Without a stored rate, 1536 steps make an octave: 128 per relative note, one per finetune
    // step. Relative note 0 with finetune 0 gives 8363.
    const double rate = Sample.FMiddleCRate > 0
                            ? double(Sample.FMiddleCRate)
                            : 8363.0 * std::exp2((Sample.FRelativeNote * 128.0 + Sample.FFinetune) / 1536.0);
    const int reference = Module.FFormat == mivoxm::TMivoXMFormat::It ? 61 : 49;
    // Twelve notes make an octave. An XM sample at 8363 played at note 61 is 12 notes above 49,
    // giving 16726.
    return rate * std::exp2((Note - reference) / 12.0);
}

int Play(mivoxm_player& Player, const TMivoXMSample& Sample, const mivoxm::TMivoXMInstrument* Instrument,
         double Frequency, int Volume, int SampleVolume, int Panning, int InstrumentNumber, int InstrumentSample,
         int BankSample)
{
    const double hz = std::clamp(Frequency, 1.0, 16777216.0);
    // The frequency is clamped to 1..2^24 Hz first. The increment is the per-output-frame step in
    // kOneFrame units, so a frequency equal to the output rate steps one source frame per frame.
    const auto increment = static_cast<std::int64_t>(std::llround(hz * double(mivoxm::kOneFrame) / Player.Engine->FSampleRate));
    const std::int32_t slot =
        Player.Effects.Start(*Player.Engine->FModule, Sample, Instrument, increment, Volume, Panning, SampleVolume);
    TEffectVoice& e = Player.Effects.FVoices[static_cast<std::size_t>(slot)];
    // These fields are filled after Start picks the slot, so the new start's voice records where
    // its sample came from.
    e.Instrument = InstrumentNumber;
    e.InstrumentSample = InstrumentSample;
    e.BankSample = BankSample;
    return Outcome(&Player, VoiceId(e, slot));
}

// The checks every play makes: MIVOXM_OK or the error.
int Playable(const mivoxm_player* Player, int Volume, int Panning)
{
    // Volume must be in 0..64 and panning in 0..255.
    if (!Player || Volume < 0 || Volume > 64 || Panning < 0 || Panning > 255)
        return MIVOXM_E_INVALID_ARGUMENT;
    // With no voices allocated, every play fails with MIVOXM_E_NO_VOICES.
    return Player->Effects.Count() == 0 ? MIVOXM_E_NO_VOICES : MIVOXM_OK;
}

// The same for a play of the loaded module's instruments: a module must be loaded too.
int PlayableFromModule(const mivoxm_player* Player, int Volume, int Panning)
{
    if (const int status = Playable(Player, Volume, Panning); status != MIVOXM_OK)
        return status;
    return Player->Loaded ? MIVOXM_OK : MIVOXM_E_NO_MODULE;
}

// The module's instrument Number (1..255), or null.
const mivoxm::TMivoXMInstrument* ModuleInstrument(const mivoxm::TMivoXMModule& Module, int Number)
{
    // Numbers index FInstruments directly, and index 0 is never reached here.
    return Number >= 1 && Number <= 255 ? Module.FInstruments[static_cast<std::size_t>(Number)].get() : nullptr;
}

bool Audible(const TMivoXMSample* Sample)
{
    return Sample && Sample->FData && Sample->FLength > 0;
}

template <typename TValue>
int AddPcm(mivoxm_player* Player, const TValue* Data, size_t Frames, int Channels, int LoopStart)
{
    // LoopStart is -1 for no loop, or a frame inside the data.
    if (!Player || !Data || Frames == 0 || Frames > kMaxPcmFrames || (Channels != 1 && Channels != 2) ||
        LoopStart < -1 || (LoopStart >= 0 && static_cast<size_t>(LoopStart) >= Frames))
        return Outcome(Player, MIVOXM_E_INVALID_ARGUMENT);
    try {
        // The first handle freed by mivoxm_sfx_remove_pcm is reused before the list grows, so only
        // a full list of kMaxPcm live handles is refused.
        auto it = std::find(Player->Pcm.begin(), Player->Pcm.end(), nullptr);
        if (it == Player->Pcm.end() && Player->Pcm.size() >= kMaxPcm)
            return Outcome(Player, MIVOXM_E_NO_MEMORY);
        auto sample = std::make_unique<TMivoXMSample>();
        const auto frames = static_cast<std::int32_t>(Frames);
        sample->FChannels = Channels;
        sample->FLength = frames;
        sample->FBits = 16;
        mivoxm::SetDataLength(*sample, frames * Channels);
        for (std::size_t i = 0; i < Frames * static_cast<std::size_t>(Channels); ++i) {
            if constexpr (std::is_same_v<TValue, float>) {
                const float v = Data[i];
                // A NaN fails v == v and becomes 0. Other values are scaled, saturated and
                // rounded: 0.5 gives 16384, and 1.0 saturates to 32767.
                sample->FData[i] = v == v ? static_cast<std::int32_t>(std::lround(std::clamp(v * 32768.0f, -32768.0f, 32767.0f))) : 0;
            } else {
                sample->FData[i] = Data[i];
            }
        }
        sample->FLoop = LoopStart >= 0;
        sample->FLoopStart = std::max(LoopStart, 0);
        // The loop runs from LoopStart to the last frame. With 1000 frames and LoopStart 100, it
        // is 900 frames long.
        sample->FLoopLength = LoopStart >= 0 ? frames - LoopStart : 0;
        mivoxm::PrepareEnds(*sample);
        if (it == Player->Pcm.end()) {
            Player->Pcm.push_back(std::move(sample));
            it = Player->Pcm.end() - 1;
        } else {
            *it = std::move(sample);
        }
        // Handles are index + 1, so 0 is never a handle.
        return Outcome(Player, static_cast<int>(it - Player->Pcm.begin()) + 1);
    } catch (const std::bad_alloc&) {
        // A failed allocation frees the half-built sample through its unique_ptr and leaves the
        // list as it was, except for a push that did not complete.
        return Outcome(Player, MIVOXM_E_NO_MEMORY);
    }
}

// Runs F on the voice an id names, or on every voice for MIVOXM_SFX_ALL.
template <typename TFunction>
int OnVoices(mivoxm_player* Player, int Voice, TFunction F)
{
    if (!Player)
        return MIVOXM_E_INVALID_ARGUMENT;
    // All voices get F, whether playing or not.
    if (Voice == MIVOXM_SFX_ALL) {
        for (std::int32_t i = 0; i < Player->Effects.Count(); ++i)
            F(i);
        return Outcome(Player, MIVOXM_OK);
    }
    const std::int32_t slot = VoiceOf(*Player, Voice);
    if (slot == -1)
        return Outcome(Player, MIVOXM_E_INVALID_ARGUMENT);
    // An id whose play has ended (-2) is no error: F is not run and MIVOXM_OK is returned.
    if (slot >= 0)
        F(slot);
    return Outcome(Player, MIVOXM_OK);
}

} // namespace

extern "C" {

int mivoxm_set_seek_fade(mivoxm_player* player, int milliseconds)
{
    if (!player || milliseconds < 0 || milliseconds > 1000)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // Converted at the player's rate: 10 ms at 48000 gives 480 frames.
    player->SeekFade = static_cast<std::int32_t>(std::int64_t{milliseconds} * player->Rate / 1000);
    // A fade already under way is cut down to the new length.
    player->FadeLeft = std::min(player->FadeLeft, player->SeekFade);
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_sfx_set_voices(mivoxm_player* player, int count)
{
    if (!player || count < 0 || count > MIVOXM_SFX_MAX_VOICES)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    try {
        player->Effects.Allocate(count, *player->Engine->FModule);
    } catch (const std::bad_alloc&) {
        // After a failed allocation the player has no voices, and plays fail with
        // MIVOXM_E_NO_VOICES until a successful call.
        player->Effects.FVoices.clear();
        return Outcome(player, MIVOXM_E_NO_MEMORY);
    }
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_sfx_add_pcm_s16(mivoxm_player* player, const int16_t* data, size_t frames, int channels, int loop_start)
{
    return AddPcm(player, data, frames, channels, loop_start);
}

int mivoxm_sfx_add_pcm_float(mivoxm_player* player, const float* data, size_t frames, int channels, int loop_start)
{
    return AddPcm(player, data, frames, channels, loop_start);
}

int mivoxm_sfx_remove_pcm(mivoxm_player* player, int pcm)
{
    if (!player || pcm < 1 || static_cast<std::size_t>(pcm) > player->Pcm.size() || !player->Pcm[static_cast<std::size_t>(pcm - 1)])
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    auto& sample = player->Pcm[static_cast<std::size_t>(pcm - 1)];
    // The sample is handed to Drop before it is freed. The emptied slot can then be taken by the
    // next add.
    player->Effects.Drop(sample.get());
    sample.reset();
    return Outcome(player, MIVOXM_OK);
}

int mivoxm_sfx_play_pcm(mivoxm_player* player, int pcm, double frequency, int volume, int panning)
{
    if (const int status = Playable(player, volume, panning); status != MIVOXM_OK)
        return Outcome(player, status);
    // The range test is negated, so a NaN frequency is refused too.
    if (pcm < 1 || static_cast<std::size_t>(pcm) > player->Pcm.size() || !player->Pcm[static_cast<std::size_t>(pcm - 1)] ||
        !(frequency >= 1.0 && frequency <= 1e6))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Play(*player, *player->Pcm[static_cast<std::size_t>(pcm - 1)], nullptr, frequency, volume, 64, panning, 0, -1, -1);
}

int mivoxm_sfx_play_instrument(mivoxm_player* player, int instrument, int note, int volume, int panning)
{
    if (const int status = PlayableFromModule(player, volume, panning); status != MIVOXM_OK)
        return Outcome(player, status);
    const mivoxm::TMivoXMModule& m = player->Module();
    const mivoxm::TMivoXMInstrument* in = ModuleInstrument(m, instrument);
    // Without a bank, notes stop at 96.
    if (!in || note < 1 || note > (in->FUsesBank ? MIVOXM_NOTE_MAX : 96))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    const TMivoXMSample* sample = nullptr;
    int played = note, slot = -1, bank = -1;
    if (in->FUsesBank) {
        // Keyboard sample numbers are 1-based into FSampleBank. The note actually played comes
        // from PlayedKey, and 0 or an out-of-range number leaves no sample.
        const mivoxm::TMivoXMKey key = in->FKeyboard[static_cast<std::size_t>(note - 1)];
        if (key.Sample >= 1 && key.Sample <= m.FSampleBank.size()) {
            bank = key.Sample - 1;
            sample = m.FSampleBank[static_cast<std::size_t>(bank)].get();
            played = in->PlayedKey(note - 1) + 1;
        }
    } else {
        slot = in->FSampleMap[static_cast<std::size_t>(note - 1)];
        // Cast to size_t, a negative map entry becomes huge and fails this test.
        if (static_cast<std::size_t>(slot) < in->FSamples.size())
            sample = in->FSamples[static_cast<std::size_t>(slot)].get();
    }
    if (!Audible(sample))
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Play(*player, *sample, in, NoteFrequency(m, *sample, played), volume, sample->FVolume, panning, instrument,
                slot, bank);
}

int mivoxm_sfx_play_sample(mivoxm_player* player, int instrument, int sample, int note, int volume, int panning)
{
    if (const int status = PlayableFromModule(player, volume, panning); status != MIVOXM_OK)
        return Outcome(player, status);
    const mivoxm::TMivoXMModule& m = player->Module();
    const mivoxm::TMivoXMInstrument* in = ModuleInstrument(m, instrument);
    // Here sample is a 0-based index into the instrument's own samples, not a map lookup.
    const TMivoXMSample* s = in && sample >= 0 && static_cast<std::size_t>(sample) < in->FSamples.size()
                                 ? in->FSamples[static_cast<std::size_t>(sample)].get()
                                 : nullptr;
    if (!Audible(s) || note < 1 || note > MIVOXM_NOTE_MAX)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    return Play(*player, *s, nullptr, NoteFrequency(m, *s, note), volume, s->FVolume, panning, instrument, sample, -1);
}

int mivoxm_sfx_stop(mivoxm_player* player, int voice)
{
    return OnVoices(player, voice, [player](std::int32_t Slot) { player->Effects.Stop(Slot); });
}

int mivoxm_sfx_fade(mivoxm_player* player, int voice, int milliseconds)
{
    if (!player || milliseconds < 0 || milliseconds > 60000)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // 500 ms at 44100 gives 22050 frames. The 64-bit product cannot overflow for up to 60000 ms.
    const auto frames = static_cast<std::int32_t>(std::int64_t{milliseconds} * player->Engine->FSampleRate / 1000);
    return OnVoices(player, voice, [player, frames](std::int32_t Slot) { player->Effects.FadeOut(Slot, frames); });
}

int mivoxm_sfx_is_playing(const mivoxm_player* player, int voice)
{
    if (!player)
        return MIVOXM_E_INVALID_ARGUMENT;
    const std::int32_t slot = VoiceOf(*player, voice);
    if (slot == -1)
        return Outcome(player, MIVOXM_E_INVALID_ARGUMENT);
    // The status is recorded as success, but the call returns 1 or 0 rather than a status code.
    Outcome(player, MIVOXM_OK);
    return slot >= 0 ? 1 : 0;
}

} // extern "C"
