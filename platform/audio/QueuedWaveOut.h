// The common part of our wave-output devices: buffers queued by the engine's audio thread
// and consumed, in order, by the device's own thread, which sets each buffer's done flag
// when it has taken all of its bytes.
//
// Threads: Prepare, Write and Unprepare are called by the engine's audio thread and never
// block or allocate (Write pushes onto a single-producer ring). Consume runs on the device's
// thread. Reset and Close are called by the engine's owner after its thread has ended.
#pragma once

#include "xm/mixer/WaveOut.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zorvik {

class TQueuedWaveOut : public mivoxm::IWaveOut {
public:
    int Prepare(mivoxm::TWaveHeader&) override { return kOk; }
    int Write(mivoxm::TWaveHeader& Header) override;
    int Unprepare(mivoxm::TWaveHeader& Header) override;
    int Reset() override;

protected:
    // Takes up to Bytes bytes of queued sound in order, copying them to Destination unless
    // it is null; answers the number taken. Marks each buffer done once fully taken.
    std::size_t Consume(std::uint8_t* Destination, std::size_t Bytes);
    bool Empty() const { return FHead.load(std::memory_order_acquire) == FTail.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t kSlots = 8; // more than the engine ever queues
    std::array<mivoxm::TWaveHeader*, kSlots> FRing{};
    std::atomic<std::size_t> FHead{0}; // next to consume
    std::atomic<std::size_t> FTail{0}; // next free
    std::size_t FOffset = 0;           // bytes of the head buffer already taken
    std::mutex FConsumerLock;          // the device thread and Reset
};

// Opens the sound device through SDL; when none can be opened, plays silently at
// real-time pace instead, so everything timed by the music keeps its timing.
std::unique_ptr<mivoxm::IWaveOut> CreateWaveOut();

// The silent substitute alone (used when no device can be opened, and by tests).
std::unique_ptr<mivoxm::IWaveOut> CreateSilentWaveOut();

} // namespace zorvik
