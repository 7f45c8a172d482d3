// The interpolations the mixer offers, with the names the tools and the show use for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mivoxm {

enum TMivoXMInterpolation : std::uint8_t { kInterpolationNone = 0, kLinear = 1, kCubicSpline = 2, kWindowedFIR = 3 };

struct TInterpolationName {
    TMivoXMInterpolation Kind;
    std::string_view Name;
};
inline constexpr std::array<TInterpolationName, 4> kInterpolations{
    {{kInterpolationNone, "none"}, {kLinear, "linear"}, {kCubicSpline, "cubic"}, {kWindowedFIR, "sinc"}}};

constexpr std::optional<TMivoXMInterpolation> InterpolationNamed(std::string_view Name)
{
    for (const TInterpolationName& i : kInterpolations)
        if (i.Name == Name)
            return i.Kind;
    return std::nullopt;
}

} // namespace mivoxm
