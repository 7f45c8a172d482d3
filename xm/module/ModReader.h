// What the MOD reader knows of the format that others use too: finetune nibbles and periods.
// The reader itself is in ModuleReaders.h.
#pragma once

#include <cstdint>

namespace mivoxm {

// The finetune, in 1/128 semitone, of a MOD finetune nibble 0..15: 0..7 up, 8..15 down, in
// sixteenths of a semitone (8 is -128, 15 is -16).
constexpr std::int32_t ModFinetuneOfNibble(std::int32_t Nibble) { return Nibble < 8 ? Nibble * 16 : (Nibble - 16) * 16; }
// Note 25..84 of a MOD period, 0 for none.
std::int32_t ModPeriodToNote(std::int32_t Period);

} // namespace mivoxm
