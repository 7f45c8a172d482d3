/*
 * Builds three sine tables during static initialization and returns one value of a wave whose
 * position wraps at 256 a cycle. TLfoWaves picks the scale: Steps64Peak255 reads a 64-step table
 * at quarter resolution, while Peak127 and Peak64 read rounded 256-entry tables. Waveform 3 draws
 * from the caller's State instead of a table.
 */
#include "xm/playback/Lfo.h"

#include "xm/playback/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mivoxm {
namespace {

template <std::size_t N>
std::array<std::int32_t, N> Sine(double Amplitude, bool Round)
{
    std::array<std::int32_t, N> t{};
    for (std::size_t q = 0; q < N; ++q) {
        const double v = Amplitude * std::sin(2.0 * std::numbers::pi * double(q) / double(N));
        // Truncation moves each value toward zero, while rounding goes to the nearest integer.
        t[q] = Round ? static_cast<std::int32_t>(std::lround(v)) : static_cast<std::int32_t>(std::trunc(v));
    }
    return t;
}

// Built before main, so the audio thread only reads them.
const std::array<std::int32_t, 64> kSine255 = Sine<64>(256.0, false); // truncated; its peak is 255
const std::array<std::int32_t, 256> kSine127 = Sine<256>(127.0, true);
const std::array<std::int32_t, 256> kSine64 = Sine<256>(64.0, true);

} // namespace

std::int32_t LfoWave(TLfoWaves Waves, std::int32_t Waveform, std::int32_t Position, std::uint32_t& State)
{
    const std::int32_t p = Position & 255;
    switch (Waves) {
    case TLfoWaves::Steps64Peak255: {
        // Quarter resolution: p 130 gives step 32, which is the square's first negative step.
        const std::int32_t q = p >> 2;
        switch (Waveform & 3) {
        case 0: return kSine255[static_cast<std::size_t>(q)];
        case 1: return 255 - 4 * q;
        case 2: return q < 32 ? 255 : -255;
        default: return RandomValue(State, 127) + 127; // 0..254
        }
    }
    case TLfoWaves::Peak127:
        switch (Waveform & 3) {
        case 0: return kSine127[static_cast<std::size_t>(p)];
        // The clamp keeps p 255 (127 - 255 = -128) at -127.
        case 1: return std::max(127 - p, -127); // from the top down
        case 2: return p < 128 ? 127 : -127;
        default: return RandomValue(State, 127);
        }
    // Peak64 falls through to the switch below.
    case TLfoWaves::Peak64: break;
    }
    switch (Waveform & 3) {
    case 0: return kSine64[static_cast<std::size_t>(p)];
    case 1: return 64 - (p + 1) / 2; // 64, 63, 63, 62, ... -64
    case 2: return p < 128 ? 64 : 0; // one-sided
    default: return RandomValue(State, 64);
    }
}

} // namespace mivoxm
