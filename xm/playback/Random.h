// The channels' random generator: the random LFO wave, panbrello's random values and IT's
// random volume and panning variations all draw from it. Deterministic (a linear congruential
// generator seeded by the channel's index), so renders repeat exactly.
#pragma once

#include <cstdint>

namespace mivoxm {

// A value -Peak..Peak (Peak >= 0), the state moved on by one draw.
inline std::int32_t RandomValue(std::uint32_t& State, std::int32_t Peak)
{
    State = State * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((State >> 8) % static_cast<std::uint32_t>(2 * Peak + 1)) - Peak;
}

} // namespace mivoxm
