// The wave-output device the engine talks to: queued buffers with done flags.
//
// The engine opens the device without a callback and polls: it queues a buffer with
// Write; when the device has played it, the device sets kDone in the buffer's flags
// (from its own thread, hence atomic). Unprepare answers kStillPlaying while the device
// still owns the buffer. Devices must not block in Write or Unprepare; none of these
// calls may allocate on the engine's audio thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace mivoxm {

struct TWaveFormat {
    std::int32_t SampleRate = 44100;
    std::int32_t Channels = 2;        // 1 or 2, interleaved left then right
    std::int32_t BitsPerSample = 16;  // signed little-endian
    std::int32_t BlockAlign() const { return Channels * BitsPerSample / 8; }
    std::int32_t BytesPerSecond() const { return SampleRate * BlockAlign(); }
};

struct TWaveHeader {
    static constexpr std::uint32_t kDone = 1;
    std::int16_t* Data = nullptr;          // the engine's samples
    std::int32_t BufferLength = 0;         // bytes
    std::atomic<std::uint32_t> Flags{kDone};
};

class IWaveOut {
public:
    static constexpr int kOk = 0;
    static constexpr int kStillPlaying = 33;
    static constexpr int kFailed = 1;

    virtual ~IWaveOut() = default;
    virtual int Open(const TWaveFormat& Format) = 0;
    virtual int Prepare(TWaveHeader& Header) = 0;
    virtual int Write(TWaveHeader& Header) = 0;
    virtual int Unprepare(TWaveHeader& Header) = 0;
    virtual int Reset() = 0;  // stop; every queued buffer becomes done
    virtual int Close() = 0;
};

// A device that cannot be opened: every call fails. Used when the caller gives none, and
// for offline rendering, where the engine's FillBuffer is driven directly.
class TNoWaveOut final : public IWaveOut {
public:
    int Open(const TWaveFormat&) override { return kFailed; }
    int Prepare(TWaveHeader&) override { return kFailed; }
    int Write(TWaveHeader&) override { return kFailed; }
    int Unprepare(TWaveHeader&) override { return kFailed; }
    int Reset() override { return kFailed; }
    int Close() override { return kFailed; }
};

} // namespace mivoxm
