// Conversions from floating point to the engine's integers that are defined for every
// input: out-of-range values saturate and NaN becomes 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace mivoxm {

inline std::int32_t SaturateToInt32(double Value)
{
    if (!(Value == Value))
        return 0;
    if (Value >= 2147483647.0)
        return INT32_MAX;
    if (Value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(Value);
}

// Round to nearest, halves to even.
inline std::int32_t RoundHalfEven(double Value)
{
    return SaturateToInt32(std::nearbyint(Value));
}

// Slides and retrigger changes move values that are clamped only while a channel sounds; on a
// silent channel they stop at +-2^30 instead of overflowing.
inline constexpr std::int64_t kSlideLimit = std::int64_t{1} << 30;
inline std::int32_t SaturateSlide(std::int64_t Value)
{
    return static_cast<std::int32_t>(Value < -kSlideLimit ? -kSlideLimit : Value > kSlideLimit ? kSlideLimit : Value);
}

inline std::int32_t TruncToInt32(double Value)
{
    return SaturateToInt32(std::trunc(Value));
}

} // namespace mivoxm
