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
    std::int32_t Y = 0; // value 0..64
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

    std::vector<std::int32_t> FValues; // the allocation behind FData (see SampleData.h)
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
    std::int32_t FFadeout = 0;
    std::int32_t FVibratoType = 0;
    std::int32_t FVibratoSweep = 0;
    std::int32_t FVibratoDepth = 0;
    std::int32_t FVibratoRate = 0;
};

} // namespace mivoxm
