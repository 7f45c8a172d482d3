// Coefficient tables that let the voice mixers interpolate with integer arithmetic only.
// Computed at build time (InterpolationFormulas.h, InterpolationTablesGenerator.cpp) and
// compiled in: an object of these classes costs nothing to make.
#pragma once

#include "xm/module/MivoXMTypes.h"

#include <array>
#include <cstdint>

namespace mivoxm {

// Four-point Catmull-Rom spline: 1024 rows weighing frames I-1..I+2, scaled by 16384.
class TMivoXMCubicSpline {
public:
    static constexpr int kRows = 1024;
    static constexpr int kTaps = 4;
    static constexpr int kRowShift = 22; // row = fraction >> 22
    TMivoXMCubicSpline() = default;
    virtual ~TMivoXMCubicSpline() = default;
    const std::int32_t* Rows() const;
    const std::int32_t* Row(int Index) const { return Rows() + Index * kTaps; }
};

// Eight-point Blackman-windowed sinc: 4096 rows weighing frames I-3..I+4, scaled by 32768,
// centred half a frame after I (row 0 is the midpoint of frames I and I+1).
class TMivoXMWindowedFIR {
public:
    static constexpr int kRows = 4096;
    static constexpr int kTaps = 8;
    static constexpr int kRowShift = 20; // row = fraction >> 20
    TMivoXMWindowedFIR() = default;
    virtual ~TMivoXMWindowedFIR() = default;
    const std::int32_t* Rows() const;
    const std::int32_t* Row(int Index) const { return Rows() + Index * kTaps; }
};

} // namespace mivoxm
