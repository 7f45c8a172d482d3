/*
 * Fills a 256-entry sine table of amplitude 64 once at static initialisation; AutoVibratoWave
 * wraps the position and reads that table or computes square and ramp values.
 */
#include "xm/playback/Waveforms.h"

#include <array>
#include <cmath>
#include <numbers>

namespace mivoxm {
namespace {

template <std::size_t N>
std::array<std::int32_t, N> SineTable(double Amplitude)
{
    std::array<std::int32_t, N> t{};
    for (std::size_t q = 0; q < N; ++q)
        t[q] = static_cast<std::int32_t>(std::trunc(Amplitude * std::sin(2.0 * std::numbers::pi * double(q) / double(N))));
    return t;
}

// Built before main, so the audio thread only reads them.
const std::array<std::int32_t, 256> kAutoSine = SineTable<256>(64.0);

} // namespace

std::int32_t AutoVibratoWave(std::int32_t Type, std::int32_t Position)
{
    // Masking wraps any position, negatives included, into 0..255.
    const std::int32_t q = Position & 255;
    switch (Type) {
    case 0: return kAutoSine[static_cast<std::size_t>(q)];
    case 1: return q < 128 ? 64 : -64;
    // At q=127 this gives (128-255)/2 = -63, then 64 at q=128.
    case 2: return (128 - ((q + 128) & 255)) / 2;
    // Mirrors the ramp above: q=127 gives 63, q=129 gives -63.
    case 3: return (128 - ((384 - q) & 255)) / 2;
    default: return 0;
    }
}

} // namespace mivoxm
