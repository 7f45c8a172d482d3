// The soundtrack's instruments, synthesised from code: 8-bit signed sample data with its
// loop, ready for a MOD sample header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace compose {

struct TSample {
    std::string Name;
    std::vector<std::int8_t> Data; // even length
    int Volume = 64;
    int LoopStart = 0;             // bytes, even
    int LoopLength = 0;            // bytes, even; 0 for a one-shot sound
};

// Tonal samples repeat every 32 bytes (64 for the bass), so that a note's name in the
// pattern is its real pitch (the bass sounds an octave below its name's octave + 1):
// played at C-4 a MOD sample runs at 8363 bytes a second, and 8363 / 32 is middle C.
TSample Bass();
TSample Lead();
TSample Pluck();
TSample Pad();
TSample Snare();
TSample HiHat();
TSample Kick();

} // namespace compose
