// The formulas of the interpolation tables' coefficients. They are evaluated once, at build
// time, by InterpolationTablesGenerator.cpp, whose output InterpolationTables.cpp compiles
// in; the engine calls no maths function when it starts. The tests evaluate them again and
// compare with the compiled-in tables.
#pragma once

#include "xm/mixer/InterpolationTables.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace mivoxm::formulas {

// Four-point Catmull-Rom spline at fraction Row / 1024, tap 0..3 weighing frames I-1..I+2.
inline std::int32_t CubicSpline(int Row, int Tap)
{
    const double t = Row / 1024.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double c[TMivoXMCubicSpline::kTaps] = {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0,
                                                 -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2};
    return static_cast<std::int32_t>(std::lround(c[Tap] * kCubicScale));
}

// Eight-point Blackman-windowed sinc centred on frame I + Row / 4096, tap 0..7 weighing frames
// I-3..I+4 (the window spans 0..8, its middle on the position).
inline double WindowedSinc(int Row, int Tap)
{
    constexpr double pi = std::numbers::pi;
    const double x = Tap + 1 - Row / 4096.0;
    const double c = x - 4.0;
    double w = 1.0;
    if (std::fabs(c) >= 1e-12)
        w = std::sin(pi * c) / (pi * c);
    return w * (0.42 - 0.5 * std::cos(pi * x / 4.0) + 0.08 * std::cos(pi * x / 2.0));
}

// The windowed sinc's row scaled to sum to exactly kFirScale (a steady signal keeps its level at
// every fraction); the tap nearest the position takes the rounding's remainder.
inline std::int32_t WindowedFIR(int Row, int Tap)
{
    constexpr int taps = TMivoXMWindowedFIR::kTaps;
    double sum = 0.0;
    for (int t = 0; t < taps; ++t)
        sum += WindowedSinc(Row, t);
    std::int32_t row[taps];
    std::int32_t total = 0;
    for (int t = 0; t < taps; ++t) {
        row[t] = static_cast<std::int32_t>(std::lround(WindowedSinc(Row, t) / sum * kFirScale));
        total += row[t];
    }
    row[Row < TMivoXMWindowedFIR::kRows / 2 ? 3 : 4] += kFirScale - total;
    return row[Tap];
}

} // namespace mivoxm::formulas
