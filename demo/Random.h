// The show's random numbers: 0..n-1 from a 32-bit Mersenne Twister, the same on every
// platform. std::uniform_int_distribution is not: its algorithm is the library's own, and the
// browser build's (LLVM's libc++) differs from the desktop's (GCC's libstdc++), so a seed would
// build another city there. This is the multiply-and-shift with rejection that libstdc++ uses
// for a generator of exactly 32 bits, so the desktop's cities stay as they were.
#pragma once

#include <cstdint>
#include <random>

namespace zorvik::demo {

inline int UniformBelow(std::mt19937& Generator, int n) // n >= 1
{
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(Generator())} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range; // 2^32 mod range: the biased values
        while (low < threshold) {
            product = std::uint64_t{static_cast<std::uint32_t>(Generator())} * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32);
}

} // namespace zorvik::demo
