// Instruments, their samples and envelopes.
#pragma once

#include "xm/module/MivoXMLimits.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mivoxm {

struct TMivoXMEnvelopePoint {
    std::int32_t X = 0; // tick
    std::int32_t Y = 0; // value: volume 0..64; XM panning 0..64; IT panning and pitch -32..32
};

class TMivoXMEnvelope {
public:
    TMivoXMEnvelope() { Clear(); }
    TMivoXMEnvelope(const TMivoXMEnvelope&) = delete;
    TMivoXMEnvelope& operator=(const TMivoXMEnvelope&) = delete;
    virtual ~TMivoXMEnvelope() = default;

    void Clear();

    bool FEnabled = false;
    bool FLoop = false;
    bool FSustain = false;
    std::array<TMivoXMEnvelopePoint, kEnvelopePoints> FPoints{}; // ticks non-decreasing
    std::int32_t FCount = 0;       // points in use, as stored by the loader (may exceed the slots)
    std::int32_t FLoopStart = 0;   // point indexes, likewise as stored
    std::int32_t FLoopEnd = 0;
    std::int32_t FSustainPoint = 0;
    // IT: a sustain loop from FSustainPoint to FSustainEnd (XM: a point, FSustainEnd = FSustainPoint);
    // carry (the envelope goes on from where the last note left it) and, for the third
    // envelope, whether it moves the filter's cutoff instead of the pitch.
    std::int32_t FSustainEnd = 0;
    bool FCarry = false;
    bool FFilter = false;
};

class TMivoXMSample {
public:
    TMivoXMSample() { Clear(); }
    TMivoXMSample(const TMivoXMSample&) = delete;
    TMivoXMSample& operator=(const TMivoXMSample&) = delete;
    virtual ~TMivoXMSample() = default;

    // Frees the values and restores the defaults; FLength and FADPCM keep their values.
    void Clear();

    // The decoded values: FValues holds kGuardValues values before FData[0] and as many
    // after the last value; FData points at the first real value, or is null.
    std::int32_t* FData = nullptr;
    std::int32_t FLength = 0;       // frames once loaded
    std::int32_t FBits = 8;
    std::int32_t FChannels = 1;
    bool FADPCM = false;
    std::string FName;
    bool FLoop = false;
    bool FPingPong = false;
    std::int32_t FLoopStart = 0;    // frames
    std::int32_t FLoopLength = 0;   // frames
    std::int32_t FVolume = 64;      // as read, not clamped
    bool FHasPanning = true;
    std::int32_t FPanning = 128;
    std::int32_t FRelativeNote = 0;
    std::int32_t FFinetune = 0;     // 1/128 semitone

    // S3M and IT: the rate in Hz of the format's middle C (C2SPD, C5Speed), from which
    // FRelativeNote and FFinetune are derived; 0 for MOD and XM samples.
    std::int32_t FMiddleCRate = 0;
    std::int32_t FGlobalVolume = 64;       // IT: the sample's global volume 0..64
    bool FSustainLoop = false;             // IT: a loop played while the note is held
    bool FSustainPingPong = false;
    std::int32_t FSustainStart = 0;        // frames
    std::int32_t FSustainLength = 0;       // frames
    // IT: the sample's auto-vibrato (0 sine, 1 ramp down, 2 square, 3 random; speed,
    // depth and rate 0..64).
    std::int32_t FVibratoType = 0;
    std::int32_t FVibratoSpeed = 0;
    std::int32_t FVibratoDepth = 0;
    std::int32_t FVibratoRate = 0;

    std::vector<std::int32_t> FValues; // the allocation behind FData (see SampleData.h)
};

// IT: what happens to a note when a new one starts on its channel, and to an older note
// a new one duplicates.
enum class TMivoXMNewNoteAction : std::uint8_t { Cut, Continue, Off, Fade };
enum class TMivoXMDuplicateCheck : std::uint8_t { Off, Note, Sample, Instrument };
enum class TMivoXMDuplicateAction : std::uint8_t { Cut, Off, Fade };

// One key of an S3M or IT instrument's keyboard: the note it plays (0..119, the format's
// numbering) and the sample it plays (1-based into the module's sample bank, 0 none).
struct TMivoXMKey {
    std::uint8_t Note = 0;
    std::uint8_t Sample = 0;
    friend bool operator==(const TMivoXMKey&, const TMivoXMKey&) = default;
};

class TMivoXMInstrument {
public:
    TMivoXMInstrument() = default;
    TMivoXMInstrument(const TMivoXMInstrument&) = delete;
    TMivoXMInstrument& operator=(const TMivoXMInstrument&) = delete;
    virtual ~TMivoXMInstrument() = default;

    void Clear();

    std::string FName;
    std::array<std::unique_ptr<TMivoXMSample>, kMaxSamplesPerInstrument> FSamples;
    std::array<std::uint8_t, 96> FSampleMap{}; // sample slot for notes 1..96
    TMivoXMEnvelope FVolumeEnvelope;
    TMivoXMEnvelope FPanningEnvelope;
    // The fade-out: how much of a note's fade level (kFadeoutFull, full volume) goes each tick
    // once it fades; the readers put each format's figure on this scale.
    std::int32_t FFadeout = 0;
    std::int32_t FVibratoType = 0;
    std::int32_t FVibratoSweep = 0;
    std::int32_t FVibratoDepth = 0;
    std::int32_t FVibratoRate = 0;

    // S3M and IT: the samples live in the module's bank; the keyboard says which one each
    // key plays, and FKeySamples holds them for the engine's notes 1..96 (non-owning
    // pointers into the bank, set by the reader).
    std::array<TMivoXMKey, 120> FKeyboard{};
    std::array<const TMivoXMSample*, 96> FKeySamples{};
    bool FUsesBank = false;
    bool FAdlib = false; // S3M: an AdLib (OPL) instrument, kept silent

    // IT instruments.
    TMivoXMEnvelope FPitchEnvelope;        // pitch, or the filter's cutoff when FFilter
    TMivoXMNewNoteAction FNewNoteAction = TMivoXMNewNoteAction::Cut;
    TMivoXMDuplicateCheck FDuplicateCheck = TMivoXMDuplicateCheck::Off;
    TMivoXMDuplicateAction FDuplicateAction = TMivoXMDuplicateAction::Cut;
    std::int32_t FGlobalVolume = 128;      // 0..128
    std::int32_t FDefaultPanning = -1;     // 0..64, -1 for none
    std::int32_t FPitchPanSeparation = 0;  // -32..32
    std::int32_t FPitchPanCenter = 60;     // note 0..119
    std::int32_t FRandomVolume = 0;        // percent
    std::int32_t FRandomPanning = 0;       // 0..64
    std::int32_t FFilterCutoff = -1;       // 0..127, -1 for none
    std::int32_t FFilterResonance = -1;    // 0..127, -1 for none
    std::int32_t FMidiChannel = 0;
    std::int32_t FMidiProgram = 0;
    std::int32_t FMidiBank = 0;

    // The sample an instrument number alone names: a MOD instrument's one sample, the sample
    // every key of an S3M instrument (or IT sample) plays, an IT instrument's C-5's.
    const TMivoXMSample* NamedSample() const { return FUsesBank ? FKeySamples[48] : FSamples[0].get(); }
    // The note (0..119) an S3M or IT keyboard plays for Key (0..119): an IT keyboard may
    // transpose a key, its entry naming the note to play; a key without a sample plays itself.
    std::int32_t PlayedKey(std::int32_t Key) const
    {
        if (!FUsesBank || Key < 0 || Key >= static_cast<std::int32_t>(FKeyboard.size()))
            return Key;
        const TMivoXMKey& k = FKeyboard[static_cast<std::size_t>(Key)];
        return k.Sample == 0 ? Key : k.Note;
    }
    // The sample the engine's note 1..96 starts.
    const TMivoXMSample* SampleForNote(std::int32_t Note) const
    {
        const auto key = static_cast<std::size_t>(Note - 1);
        return FUsesBank ? FKeySamples[key] : FSamples[FSampleMap[key]].get();
    }
};

} // namespace mivoxm
