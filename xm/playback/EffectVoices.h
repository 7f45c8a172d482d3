// TEffectVoices: sound effects, voices a program starts beside the song and mixes with it
// (the C interface's mivoxm_sfx_... calls). Each is a TMivoXMVoice, mixed by the engine's
// own voice mixer after the song's voices (TMivoXM::FEffects), with its own tick clock: every
// 1/50 s from its start (a tracker's tick at 125 BPM), its envelopes step and its volumes and
// panning are planned for the mixer, as a song voice's are at the song's ticks. Nothing the
// song does reaches them: not its speed, tempo or tempo and pitch factors, not its global
// volume or the program's gain, not seeks or rewinds (they are no part of the song's state or
// its snapshots).
//
// The voices are made once (Allocate); starting, stopping and mixing them allocates nothing.
// Their pointers name the module (its rules, rate and click removal) and the sample and
// instrument they play, never anything they own: the owner keeps those alive while a voice
// plays them, and points the voices at another copy of the module with Repoint.
#pragma once

#include "xm/playback/MivoXMVoice.h"

#include <cstdint>
#include <vector>

namespace mivoxm {

class TMivoXMModule;
class TMivoXMSample;
class TMivoXMInstrument;

struct TEffectVoice {
    explicit TEffectVoice(TMivoXMModule& Module) : Voice(Module) {}

    TMivoXMVoice Voice;
    std::uint32_t Serial = 0;       // the start that put it there (ids name a start, not a slot)
    std::uint64_t Started = 0;      // the order of starts: the oldest is taken when none is free
    std::int32_t TickRemaining = 0; // frames to its next tick (0: one is due before the next frame)
    std::int32_t Volume = 64;       // the program's, 0..64
    std::int32_t Panning = 128;     // the program's, 0 left .. 255 right
    std::int32_t SampleVolume = 64; // the sample's own default volume, 0..64 (64 for handed-in PCM)
    std::int32_t Fade = kFadeoutFull; // the program's fade: kFadeoutFull, down to 0
    std::int32_t FadeStep = 0;        // taken from Fade each tick while it fades; 0 none
    // What it plays, so that Repoint finds it in another copy of the module: instrument 1..255
    // (0 none) and the sample's place, in the instrument's samples or in the module's bank
    // (-1 when not there); both -1 for a sample of the owner's (handed-in PCM).
    std::int32_t Instrument = 0;
    std::int32_t InstrumentSample = -1;
    std::int32_t BankSample = -1;
};

class TEffectVoices {
public:
    // Count voices (0..kMaxVoices) for Module, all silent; the ones before are dropped.
    void Allocate(std::int32_t Count, TMivoXMModule& Module);
    std::int32_t Count() const { return static_cast<std::int32_t>(FVoices.size()); }

    // Starts Sample (of Instrument, which brings its envelopes and fade-out, or of none) on a
    // free voice, else on the one started longest ago (cut, its last level to click removal):
    // Increment 32.32 sample frames an output frame, Volume 0..64, Panning 0..255, SampleVolume
    // 0..64. Answers the voice's index; Count() must be above 0.
    std::int32_t Start(TMivoXMModule& Module, const TMivoXMSample& Sample, const TMivoXMInstrument* Instrument,
                       std::int64_t Increment, std::int32_t Volume, std::int32_t Panning, std::int32_t SampleVolume);
    // Ends voice Index within the module's volume ramp (a few milliseconds, no click).
    void Stop(std::int32_t Index);
    // Fades voice Index linearly to silence over Frames output frames (at least one tick), then ends it.
    void FadeOut(std::int32_t Index, std::int32_t Frames);
    // Ends at once, without ramps or click removal, every voice that plays Sample (its data is
    // about to go), or every voice that plays the module's samples (Sample null: a new load).
    void Drop(const TMivoXMSample* Sample);
    // Points every voice at Module, another copy of the same module file (the samples and
    // instruments found again by their numbers).
    void Repoint(TMivoXMModule& Module);

    // The voice's tick: its envelopes step, the fade goes on, and the mixer's volumes and
    // ramps are planned for the next TickLength() frames.
    void Tick(TEffectVoice& Effect) const;
    std::int32_t TickLength(const TMivoXMModule& Module) const;

    static constexpr std::int32_t kMaxVoices = 64;
    std::vector<TEffectVoice> FVoices;

private:
    std::uint32_t FSerial = 0;
    std::uint64_t FStarts = 0;
};

} // namespace mivoxm
