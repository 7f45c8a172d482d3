// Wave tables of vibrato, tremolo and the instrument auto-vibrato.
#pragma once

#include <cstdint>

namespace mivoxm {

// Vibrato and tremolo, position 0..63: 0 sine (-256..256), 1 ramp, 2 square; 3, random,
// is drawn by the caller. Only the low two bits of the waveform code count.
std::int32_t EffectWave(std::int32_t Waveform, std::int32_t Position);
// Auto-vibrato, position 0..255: 0 sine (-64..64), 1 square, 2 ramp down, 3 ramp up.
std::int32_t AutoVibratoWave(std::int32_t Type, std::int32_t Position);

} // namespace mivoxm
