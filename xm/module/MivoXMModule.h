// TMivoXMModule: a tracker module in memory (order list, patterns, instruments, samples,
// macro configuration) together with its playback position and the sequencer that
// walks it.
//
// Threads: loading and Clear happen while nothing plays. While the engine plays, the
// audio thread reads and writes the module under the engine lock; the show writes
// FMasterVolume from its main thread without the lock, hence TSharedInt32.
#pragma once

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMPattern.h"
#include "xm/module/MivoXMRules.h"
#include "xm/module/MivoXMStream.h"
#include "xm/module/MivoXMTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mivoxm {

class TMivoXM;
class TMivoXMChannel;
class TMivoXMVoice;

// Told of every new row the sequencer plays (on the thread that runs the sequencer, under
// the engine lock while the engine plays): for tools that follow the song. It must not
// block or allocate when the engine's audio thread plays.
class IMivoXMRowObserver {
public:
    virtual ~IMivoXMRowObserver() = default;
    virtual void RowStarted(const class TMivoXMModule& Module) = 0;
};

inline constexpr int kMidiConfigBytes = 4896;
inline constexpr int kMacroChars = 32;
inline constexpr int kGlobalMacros = 9;
inline constexpr int kParameterMacros = 16;
inline constexpr int kFixedMacros = 128;
inline constexpr int kParameterMacroBase = kGlobalMacros * kMacroChars;                    // 288
inline constexpr int kFixedMacroBase = kParameterMacroBase + kParameterMacros * kMacroChars; // 800
static_assert(kFixedMacroBase + kFixedMacros * kMacroChars == kMidiConfigBytes);

// The file format a module was read from, for listings; how the formats play differently is
// told by the module's FRules (MivoXMRules.h). S3M and IT cells keep their format's own codes
// (see MivoXMPattern.h).
// Numbered as the C interface numbers them (MIVOXM_FORMAT_...): a new format takes the next.
enum class TMivoXMFormat { None = 0, Mod = 1, Xm = 2, S3m = 3, It = 4 };

// How a channel starts, as the reader finds it in the file: MOD's channels alternate left and
// right, S3M and IT headers set each channel's; XM channels start centred, at full volume,
// enabled. The channels take them at every reset (TMivoXMChannel::Reset).
struct TMivoXMChannelSetting {
    std::int32_t Panning = 128;  // 0..255 (a mono song centres every channel whatever it says)
    std::int32_t Volume = 64;    // IT's channel volume 0..64
    bool Surround = false;       // IT: panned to surround
    bool Disabled = false;       // muted: its notes are not heard, its effects still act
    bool Adlib = false;          // S3M: an AdLib (OPL) channel, silent here
    std::string Name;            // XM: the channel's name (CNAM), for listings
};

// Everything of the module itself that changes while its song plays (its channels hold the
// rest): the sequencer's position and counters, speed, tempo, global volume, the pending
// jump and the click-removal offsets. One value, so that a snapshot copies it whole and
// Clear puts back a freshly made one: a playback field of the module belongs here, never
// in TMivoXMModule, or snapshots and restarts would miss it.
struct TMivoXMPlayState {
    // What the last new row was, for tools that follow the song: the position played, and
    // how play got there.
    enum class TArrival { Start, Next, Jump, Loop, Wrap };
    std::int32_t FPlayedOrder = 0;
    std::int32_t FPlayedRow = 0;
    TArrival FArrival = TArrival::Start;

    std::int32_t FGlobalVolume = 64;
    std::int32_t FTick = 0;
    std::int32_t FRowRepeat = 0;
    // S3M and IT: ticks S6x adds to each repetition of the row, and whether an SEx has set the
    // row's repetitions (the first one on a row counts).
    std::int32_t FFineDelay = 0;
    bool FRowDelaySet = false;
    std::uint8_t FSpeed = 6;
    std::uint8_t FTempo = 125;
    std::int32_t FJumpOrder = 0;
    std::int32_t FJumpRow = 0;
    bool FJumpPending = false;
    bool FJumpIsLoop = false;        // the pending jump is a pattern loop's (not a B or D)
    // The row the next pattern starts at when play reaches this one's end (E60 under the rule
    // LoopStartBeginsNextPattern; else 0).
    std::int32_t FNextPatternRow = 0;
    std::int32_t FOrder = 0;
    std::int32_t FRow = 0;
    std::uint8_t FPattern = 0;
    std::int32_t FDeclickLeft = 0;
    std::int32_t FDeclickRight = 0;
    std::int32_t FTickSamples = 0;
    // The background voices that have sounded since the song started: FVoices[0] up to this
    // (the later ones are all free).
    std::int32_t FVoicesInUse = 0;

protected:
    bool FSilent = false;
    TArrival FNextArrival = TArrival::Start;
};

class TMivoXMModule : public TMivoXMPlayState {
public:
    // The owner calls Clear before first use. Engine may be null (sequencing without output).
    explicit TMivoXMModule(TMivoXM* Engine);
    TMivoXMModule(const TMivoXMModule&) = delete;
    TMivoXMModule& operator=(const TMivoXMModule&) = delete;
    virtual ~TMivoXMModule();

    void Clear();
    void ResetMidiConfig();
    // Slot is a byte index / 32 into FMidiConfig: 0..8 global, 9..24 parametered, 25.. fixed.
    void SetMidiMacro(std::int32_t Slot, std::string_view Text);
    std::string_view Macro(std::int32_t Slot) const; // up to 32 characters, without zeros

    bool LoadFromMemory(const void* Data, std::int32_t Size);
    bool LoadFromMemory(std::span<const std::uint8_t> Data);
    // After a load that answered false: why, when a reader knew the format but not a part of
    // it ("an S3M sample packed in a way this engine does not read"); nullptr otherwise.
    const char* FRefusal = nullptr;
    // Loads the resource Name of type ResType from Instance, any table of a program's
    // embedded files whose Find(Name, ResType) answers an optional span of its bytes; false
    // (the module untouched) when it has none.
    template <typename TInstance>
    bool LoadFromResource(const TInstance& Instance, std::string_view Name, std::string_view ResType)
    {
        const auto bytes = Instance.Find(Name, ResType);
        if (!bytes || bytes->empty())
            return false;
        return LoadFromMemory(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    }

    // Playback.
    void Reset();
    void Tick();
    std::int32_t NoteToPeriod(std::int32_t Note, std::int32_t Finetune) const;
    std::int32_t PeriodToNote(std::int32_t Period, std::int32_t Finetune) const;
    std::int32_t PeriodToFrequency(std::int32_t Period, std::int32_t Delta) const;
    // S3M and IT (TMivoXMRules::Pitch): the period of the format's note 0..119 (C-5 = 60 in IT,
    // C-4 = 48 in S3M) for a sample of middle-C rate Rate, and the frequency of a period.
    std::int32_t RateNotePeriod(std::int32_t Note, std::int32_t Rate) const;
    std::int32_t RateFrequency(std::int32_t Period, std::int32_t Delta, std::int32_t Rate) const;
    std::int32_t CutoffToFrequency(std::int32_t Cutoff, std::int32_t Modifier) const;
    // A jump when the row ends (B, D, E6): to an order position and a row, each -1 where the
    // effect names none; an earlier jump on the row, or else the next position and row 0,
    // fills what is left open.
    void RequestJump(std::int32_t Order, std::int32_t Row, bool Loop);
    std::int32_t OutputChannels() const { return FOutputChannels; }
    // The sequencer found no playable row: every reachable order position names a pattern
    // without rows. The song is then silent until the module changes.
    bool Silent() const { return FSilent; }
    // Whether the next tick starts a new row (not a further tick or repetition of this one).
    bool NextTickStartsRow() const;
    // The order position and row being played at the frame where the next tick starts: the
    // row that tick starts when it starts one, else the row playing now.
    void UpcomingPosition(std::int32_t& Order, std::int32_t& Row) const;
    // The channels that play: the song's, at most FChannels' size.
    std::int32_t PlayedChannels() const;
    // The background voices the song may use: with new-note actions, as many as the channels
    // past the song's; none without.
    std::int32_t VoicePoolSize() const;
    // A background voice for a note that goes on: a free one of the pool, else the quietest,
    // which is cut for it; null when the song's channels leave no pool.
    TMivoXMVoice* BackgroundVoice();
    // Every background voice stops at once (song start, a return to the first order).
    void StopBackgroundVoices();

    IMivoXMRowObserver* FRowObserver = nullptr; // not owned

    TMivoXM* FEngine = nullptr;
    std::string FName;
    std::string FMessage;
    TMivoXMFormat FFormat = TMivoXMFormat::None;
    TMivoXMRules FRules = kXmRules; // set by the reader of the module's format
    std::array<std::unique_ptr<TMivoXMInstrument>, 256> FInstruments; // 1..255; slot 0 unused
    // S3M and IT: the samples, shared by the instruments' keyboards (sample k at k - 1).
    std::vector<std::unique_ptr<TMivoXMSample>> FSampleBank;
    std::array<TMivoXMChannelSetting, 256> FChannelSettings{}; // one for each of FChannels
    std::array<std::unique_ptr<TMivoXMChannel>, 256> FChannels;
    // The pool of background voices (Voices.cpp), made with the module: the song's channels
    // and the pool together are at most FChannels' size.
    std::vector<TMivoXMVoice> FVoices;
    // The channels playback has reached since the last Clear (the song's; more when a song
    // had more channels before it changed): only they can differ from freshly made ones, so
    // Clear and Reset need not touch the others.
    std::int32_t FChannelsTouched = 0;
    std::array<std::unique_ptr<TMivoXMPattern>, kMaxPatterns> FPatterns;
    std::array<std::uint8_t, kOrderEntries> FOrders{};
    std::int32_t FInitialGlobalVolume = 64; // what a return to the first order restores (0..FRules.GlobalVolumeMax)
    TSharedInt32 FMasterVolume{128}; // 0..256, written by the show without the lock
    // The program's tempo and pitch factors, 16.16 (65536 as the song has it, 16384..262144):
    // settings, not playing state. The tempo factor divides every tick's length, the pitch
    // factor multiplies every voice's frequency, from the next tick on.
    static constexpr std::int32_t kUnitFactor = 65536;
    std::int32_t FTempoFactor = kUnitFactor;
    std::int32_t FPitchFactor = kUnitFactor;
    std::uint8_t FInitialSpeed = 6;
    std::uint8_t FInitialTempo = 125;
    std::int32_t FSampleRate = 0;     // told by the engine, like the output channels
    std::int32_t FOutputChannels = 2; // 1 or 2
    std::int32_t FSongLength = 0;
    std::int32_t FRestartPosition = 0;
    bool FLinearSlides = true;
    bool FExtendedFilterRange = false;
    // S3M and IT header facts.
    std::int32_t FCreatedWith = 0;         // Cwt/v
    std::int32_t FCompatibleWith = 0;      // IT: Cmwt
    std::int32_t FHeaderGlobalVolume = 0;  // as stored: S3M 0..64, IT 0..128
    std::int32_t FMixingVolume = 0;        // S3M master volume 0..127, IT mixing volume 0..128
    std::int32_t FPanSeparation = 128;     // IT: 0..128
    bool FStereo = true;                   // S3M/IT: stereo (else every channel centred)
    bool FInstrumentMode = false;          // IT: instruments (else the samples are played directly)
    bool FOldEffects = false;              // IT: "Old effects"
    bool FCompatibleGxx = false;           // IT: "Compatible Gxx"
    bool FAmigaLimits = false;             // S3M: periods kept to the Amiga's range
    bool FFastVolumeSlides = false;        // S3M: volume slides on the first tick too
    bool FSignedSamples = false;           // S3M: samples stored signed (Ffi 1)
    std::int32_t FChannelCount = 0;
    bool FLoaded = false;
    std::array<char, kMidiConfigBytes> FMidiConfig{};
    bool FMidiConfigLoaded = false;
    std::int32_t FVolumeRampSamples = 128;

private:
    bool FindPlayableRow();
    bool LocatePlayableRow(std::int32_t& Order, std::int32_t& Row, bool& Wrapped, bool& WrappedToStart) const;
};

} // namespace mivoxm
