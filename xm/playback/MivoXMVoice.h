// TMivoXMVoice: what sounds. A sample and the position in it, the step and direction, the
// note's pitch and volumes as they reach the output, its envelopes, fade-out and
// auto-vibrato, the resonant filter's state, the volume ramps and click removal, the final
// volume and panning, and the level meter. Each tick Update derives the mixer's values from
// it; the mixer (xm/mixer/MixVoice.cpp) advances it.
//
// A playback channel (TMivoXMChannel) plays its note through the voice it is built on: the
// pattern and its effects set the voice's values, Update turns them into sound. When a
// new-note action lets a note go on in the background (xm/playback/Voices.cpp), the voice
// alone is copied into the module's pool of background voices (TMivoXMModule::FVoices), and
// plays on there with the values it had: period, volume, panning, channel volume, filter.
//
// A voice is a plain value: no heap objects, no strings, no virtual functions; copies are
// whole (snapshots, the hand-over to the pool). Its pointers name the module that owns it
// and the module's own sample and instrument, never anything it owns.
//
// Threads: as TMivoXMChannel (the audio thread writes under the engine lock; the show reads
// FVolume of the first channels without it, hence TSharedInt32).
#pragma once

#include "xm/module/MivoXMTypes.h"
#include "xm/playback/MivoXMEnvelopeHandler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace mivoxm {

// The program's volume for a channel as the song has it (TMivoXMVoice::FHostVolume).
inline constexpr std::int32_t kHostVolumeFull = 64;

class TMivoXMModule;
class TMivoXMSample;
class TMivoXMInstrument;

class TMivoXMVoice {
public:
    // The state of a voice at song start, for its module.
    explicit TMivoXMVoice(TMivoXMModule& Module) : FModule(&Module) {}

    void Update();       // derive the output values of this tick
    // Envelopes, fade-out and auto-vibrato, run by Update (Envelopes.cpp).
    void ProcessEnvelopes();
    void AutoVibrato();
    // Impulse Tracker's filter (TFilterModel::PerNoteFine, xm/playback/ItFilter.cpp): each
    // tick Update sets the coefficients from the cutoff, the filter envelope and the resonance.
    void UpdateFilter();
    // The final volume 0..4096 of IT's chain for note volume Volume (before the program's
    // master and host volumes).
    std::int32_t ImpulseVolume(std::int32_t Volume) const;
    // A change of pitch by Units of 1/768 octave as a delta on this tick's period, in either
    // period system.
    std::int32_t PitchUnitsToPeriodDelta(std::int32_t Units) const;

    void KeyOff();       // release the note: envelopes leave their sustain, fade-out starts
    void NoteCut();      // the voice stops at once (click removal takes its last level)
    void NoteFade();     // the fade-out starts (IT's instrument mode)
    // A background voice's tick: its envelopes, fade-out and auto-vibrato, no effects, at the
    // program's volume for its host channel (HostVolume, 0..64).
    void UpdateBackground(std::int32_t HostVolume);

    TMivoXMModule* FModule = nullptr;               // owner, not owned
    bool FActive = false;
    const TMivoXMSample* FSample = nullptr;         // not owned
    const TMivoXMInstrument* FInstrument = nullptr; // not owned

    // Position and step, advanced by the mixer.
    std::int64_t FIncrement = 0;  // 32.32 frames per output frame
    std::int64_t FStep = 0;       // 32.32, FIncrement negated while FBackward
    std::int64_t FPosition = 0;   // 32.32 position in the sample
    bool FBackward = false;
    std::int32_t FFrequency = 0;  // Hz
    std::int32_t FRate = 0;       // S3M and IT: the sounding sample's C2SPD / C5Speed

    // The note's pitch, volume and panning as the channel's effects leave them this tick.
    std::int32_t FPeriod = 0;
    std::int32_t FPeriodDelta = 0;
    TSharedInt32 FVolume;            // 0..64, read by the show without the lock
    std::int32_t FVolumeDelta = 0;
    std::int32_t FPanning = 0;
    std::int32_t FPanningDelta = 0;  // this tick's panbrello, on the 0..255 scale
    bool FSurround = false;
    // IT: the channel volume 0..64 (Mxx, Nxy), from the header's channel volume.
    std::int32_t FChannelVolume = 64;
    // The program's own say over the channel (the C interface's mute and channel volume),
    // kept across resets and rewinds: 0..64, 64 as the song has it, 0 silent. Update scales
    // the final volume by it, so a change is ramped like any volume change.
    std::int32_t FHostVolume = kHostVolumeFull;
    // IT: what a starting note draws (ImpulseNote.cpp): the pitch-pan separation and random
    // panning, 0..255 scale, and the random volume variation, percent of the sample's global volume.
    std::int32_t FPanOffset = 0;
    std::int32_t FVolumeSwing = 0;

    // Envelopes, fade-out, auto-vibrato.
    TMivoXMEnvelopeHandler FVolumeEnvelope;
    TMivoXMEnvelopeHandler FPanningEnvelope;
    TMivoXMEnvelopeHandler FPitchEnvelope; // IT: pitch, or the filter's cutoff when the envelope's filter flag is set
    std::int32_t FVolumeEnvelopeValue = 0;
    std::int32_t FPanningEnvelopeValue = 0;
    std::int32_t FPitchEnvelopeValue = 0; // -32..32 this tick (the pitch envelope, or in filter mode the cutoff's)
    std::int32_t FFadeout = 0;
    bool FFading = false;               // IT: the fade-out runs (note fade, note off, the volume envelope's end)
    bool FKeyOff = false;
    std::int32_t FAutoVibratoSweep = 0, FAutoVibratoPosition = 0;
    std::uint32_t FRandomState = 0; // the random waves' generator (a channel's is seeded by its index)

    // The resonant filter.
    std::int32_t FCutoff = 0;
    std::int32_t FResonance = 0;
    bool FFilterActive = false;
    std::int32_t FFilterMode = 0;
    std::int32_t FFilterA0 = 0, FFilterB0 = 0, FFilterB1 = 0;
    std::array<std::int32_t, 4> FFilterHistory{};

    // What Update derives for the mixer: the final volume and panning, the volume ramps and
    // click removal.
    std::int32_t FFinalVolume = 0;   // 0..4096
    std::int32_t FFinalPanning = 0;
    std::int32_t FDeclickLeft = 0, FDeclickRight = 0;
    std::int32_t FTargetVolumeLeft = 0, FTargetVolumeRight = 0;
    std::int32_t FRampVolumeLeft = 0, FRampVolumeRight = 0;
    std::int32_t FRampTargetLeft = 0, FRampTargetRight = 0;
    std::int32_t FRampStepLeft = 0, FRampStepRight = 0;
    std::int32_t FRampLength = 0;
    // The loudest value the voice added to the output over the engine's last Render, in
    // 16-bit units (0..32767), while the engine measures levels (TMivoXM::FMeasureLevels).
    std::int32_t FLevel = 0;

    // IT's new-note actions (xm/playback/Voices.cpp).
    std::int32_t FHost = -1;            // a background voice: the channel whose note it plays; -1 a channel's own
    std::int32_t FKeyNote = 0;          // the pattern note (0..119) that started the note

    // The volume ramps of this tick: from where they are to Left and Right (Right only in stereo)
    // over RampLength frames.
    void PlanVolumeRamps(std::int32_t Left, std::int32_t Right, bool Stereo, std::int32_t RampLength);
    // Pan (0..255) moved by a panning envelope's value (0..64, 32 the centre) within the room
    // the pan leaves on its nearer side.
    static std::int32_t EnvelopedPanning(std::int32_t Pan, std::int32_t EnvelopeValue)
    {
        return std::clamp(Pan + ((128 - std::abs(Pan - 128)) * (EnvelopeValue - 32)) / 32, 0, 255);
    }

protected:
    // The voice's click-removal offset goes to the module's, and its volume ramps restart from 0.
    void HandOverClickRemoval();
};

} // namespace mivoxm
