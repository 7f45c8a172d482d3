// Wave tables of the instrument auto-vibrato (vibrato, tremolo and panbrello: Lfo.h).
#pragma once

#include <cstdint>

namespace mivoxm {

// Auto-vibrato, position 0..255: 0 sine (-64..64), 1 square, 2 ramp down, 3 ramp up.
std::int32_t AutoVibratoWave(std::int32_t Type, std::int32_t Position);

} // namespace mivoxm
