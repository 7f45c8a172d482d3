// Writes a four-channel "M.K." module: 31 sample headers, the order list, the patterns
// and the sample data.
#pragma once

#include "tools/compose/Samples.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace compose {

struct TCell {
    int Note = 0;       // 0 none, else the MOD period table's index + 1 (1 = C-2 ... 60 = B-6)
    int Instrument = 0; // 1..31
    int Effect = 0;     // 0x0..0xF
    int Parameter = 0;  // 0x00..0xFF
};

constexpr int kChannels = 4;
constexpr int kRows = 64;

using TPattern = std::array<std::array<TCell, kChannels>, kRows>;

struct TModule {
    std::string Title;
    std::array<TSample, 31> Samples; // slot k - 1 is instrument k; empty ones stay silent
    std::vector<TPattern> Patterns;
    std::vector<int> Orders;
    int Restart = 0;
};

std::vector<std::uint8_t> WriteMod(const TModule& Module);

} // namespace compose
