// Words and units of the MivoXM engine, defined once.
//
//  sample    one value of one side of a sound, on a 16-bit scale held in 32 bits
//  frame     one sample per channel of a sound (mono: 1 value, stereo: left then right)
//  tick      the sequencer's time step; output frames per tick = rate * 640 / (tempo * 256)
//  row       one line of a pattern; it lasts `speed` ticks
//  period    pitch as a number that grows as the pitch falls (linear or Amiga units)
//  32.32     a signed 64-bit value whose high 32 bits are whole frames, low 32 the fraction
#pragma once

#include <atomic>
#include <cstdint>

namespace mivoxm {

inline constexpr int kFractionBits = 32;                        // 32.32 positions and steps
inline constexpr std::int64_t kOneFrame = std::int64_t{1} << kFractionBits;
inline constexpr int kUnitVolume = 2048;                         // final volume passing a sample at unit gain
// The output level: the mixed sum reaches the 16-bit output at kOutputLevelNumerator / 2^kOutputLevelShift
// (3/8, 8.5 dB below a voice at full volume), applied once to the sum so every voice mixes at full precision.
inline constexpr int kOutputLevelNumerator = 3;
inline constexpr int kOutputLevelShift = 3;
inline constexpr int kOutputShift = 14; // kUnitVolume << kOutputLevelShift == 2^kOutputShift
static_assert(kUnitVolume << kOutputLevelShift == 1 << kOutputShift);

// A mixed value as a 16-bit output value before it saturates: V x 3/8 / kUnitVolume, rounded
// toward zero (exact for every 32-bit V; at most 3 x 2^17 in magnitude).
constexpr std::int32_t OutputValue(std::int32_t V)
{
    return static_cast<std::int32_t>(std::int64_t{V} * kOutputLevelNumerator / (std::int64_t{1} << kOutputShift));
}
inline constexpr int kRampScale = 4096;                          // ramp volumes and filter coefficients
inline constexpr int kFineFilterCoefficientBits = 24;            // the fine filter's coefficients, 1/2^24
inline constexpr int kFineFilterHistoryBits = 14;                // and its history, 1/2^14 of a sample unit
inline constexpr int kCubicScale = 16384;                        // cubic-spline coefficients
inline constexpr int kFirScale = 32768;                          // windowed-FIR coefficients
inline constexpr int kFadeoutFull = 65536;                       // fade-out level of a note not yet released
inline constexpr int kGuardValues = 8;                           // values kept before and after sample data

// Adds two 32-bit values with two's-complement wrap-around instead of undefined overflow.
constexpr std::int32_t WrapAdd(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

constexpr std::int32_t WrapSub(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// A 32-bit value that one thread writes while another reads it without the engine lock
// (the show's light bars, the master volume). Relaxed atomics: each access is whole and
// race-free, and costs the same as a plain aligned access on the machines we run on.
class TSharedInt32 {
public:
    constexpr TSharedInt32(std::int32_t Value = 0) noexcept : FValue(Value) {}
    // Copies read and write the value whole, like every other access: a snapshot of the
    // playing state copies these with the rest.
    TSharedInt32(const TSharedInt32& Other) noexcept : FValue(Other.Get()) {}
    TSharedInt32& operator=(const TSharedInt32& Other) noexcept { return *this = Other.Get(); }

    operator std::int32_t() const noexcept { return FValue.load(std::memory_order_relaxed); }
    std::int32_t Get() const noexcept { return FValue.load(std::memory_order_relaxed); }
    TSharedInt32& operator=(std::int32_t Value) noexcept
    {
        FValue.store(Value, std::memory_order_relaxed);
        return *this;
    }
    // Read-modify-write helpers for the audio thread, the only writer of channel values.
    TSharedInt32& operator+=(std::int32_t Delta) noexcept { return *this = WrapAdd(Get(), Delta); }
    TSharedInt32& operator-=(std::int32_t Delta) noexcept { return *this = WrapSub(Get(), Delta); }

private:
    std::atomic<std::int32_t> FValue;
};

} // namespace mivoxm
