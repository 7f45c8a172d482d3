/*
 * Two sine tables of 256 steps are built once at start-up, one peaking at 127 and one at 64.
 * TrackerWave picks a table or formula by wave set and by the waveform's low two bits. The random
 * wave advances a caller-held state on each call.
 */
#include "xm/playback/TrackerWaves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mivoxm {
namespace {

std::array<std::int32_t, 256> Sine(double Amplitude)
{
    std::array<std::int32_t, 256> t{};
    for (std::size_t q = 0; q < t.size(); ++q)
        t[q] = static_cast<std::int32_t>(std::lround(Amplitude * std::sin(2.0 * std::numbers::pi * double(q) / 256.0)));
    return t;
}

// Built before main, so the audio thread only reads them.
const std::array<std::int32_t, 256> kSt3Sine = Sine(127.0);
const std::array<std::int32_t, 256> kItSine = Sine(64.0);

std::int32_t Random(std::uint32_t& State, std::int32_t Peak)
{
    State = State * 1664525u + 1013904223u;
    // Dropping the low 8 bits and taking a remainder of 2*Peak+1 gives -Peak..Peak.
    return static_cast<std::int32_t>((State >> 8) % static_cast<std::uint32_t>(2 * Peak + 1)) - Peak;
}

} // namespace

std::int32_t TrackerWave(TLfoWaves Waves, std::int32_t Waveform, std::int32_t Position, std::uint32_t& State)
{
    // Masking wraps any position, negative ones included: -1 reads as 255.
    const auto q = static_cast<std::size_t>(Position & 255);
    const std::int32_t p = Position & 255;
    if (Waves == TLfoWaves::Peak127) {
        switch (Waveform & 3) {
        case 0: return kSt3Sine[q];
        // p 0 gives 127; p 255 would give -128, so it is clamped to -127.
        case 1: return std::max(127 - p, -127);      // from the top down
        case 2: return p < 128 ? 127 : -127;
        default: return Random(State, 127);
        }
    }
    switch (Waveform & 3) {
    case 0: return kItSine[q];
    // p 255 gives 64 - 128 = -64.
    case 1: return 64 - (p + 1) / 2;                  // 64, 63, 63, 62, ... -64
    case 2: return p < 128 ? 64 : 0;                  // IT's square is one-sided
    default: return Random(State, 64);
    }
}

} // namespace mivoxm
