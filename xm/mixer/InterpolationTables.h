// Coefficient tables that let the voice mixers interpolate with integer arithmetic only.
// Built once when the engine is created; read-only afterwards.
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
    TMivoXMCubicSpline();
    virtual ~TMivoXMCubicSpline() = default;
    const std::int32_t* Rows() const { return FTable.data(); }
    const std::int32_t* Row(int Index) const { return FTable.data() + Index * kTaps; }

private:
    std::array<std::int32_t, kRows * kTaps> FTable{};
};

// Eight-point Blackman-windowed sinc: 4096 rows weighing frames I-3..I+4, scaled by 32768,
// centred half a frame after I (row 0 is the midpoint of frames I and I+1).
class TMivoXMWindowedFIR {
public:
    static constexpr int kRows = 4096;
    static constexpr int kTaps = 8;
    static constexpr int kRowShift = 20; // row = fraction >> 20
    TMivoXMWindowedFIR();
    virtual ~TMivoXMWindowedFIR() = default;
    const std::int32_t* Rows() const { return FTable.data(); }
    const std::int32_t* Row(int Index) const { return FTable.data() + Index * kTaps; }

private:
    std::array<std::int32_t, kRows * kTaps> FTable{};
};

} // namespace mivoxm
