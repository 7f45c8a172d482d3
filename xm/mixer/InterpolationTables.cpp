#include "xm/mixer/InterpolationTables.h"

#include <cmath>
#include <numbers>

namespace mivoxm {

TMivoXMCubicSpline::TMivoXMCubicSpline()
{
    for (int i = 0; i < kRows; ++i) {
        const double t = i / 1024.0;
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double c[kTaps] = {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                                 0.5 * t3 - 0.5 * t2};
        for (int k = 0; k < kTaps; ++k)
            FTable[static_cast<std::size_t>(i * kTaps + k)] = static_cast<std::int32_t>(std::lround(c[k] * kCubicScale));
    }
}

TMivoXMWindowedFIR::TMivoXMWindowedFIR()
{
    constexpr double pi = std::numbers::pi;
    for (int i = 0; i < kRows; ++i) {
        const double r = i / 4096.0 - 0.5;
        for (int j = 0; j < kTaps; ++j) {
            const double x = j - r;
            const double c = x - 4.0;
            double w = 1.0;
            if (std::fabs(c) >= 1e-12)
                w = std::sin(pi * c) / (pi * c) * (0.42 - 0.5 * std::cos(pi * x / 4.0) + 0.08 * std::cos(pi * x / 2.0));
            FTable[static_cast<std::size_t>(i * kTaps + j)] = static_cast<std::int32_t>(std::lround(w * kFirScale));
        }
    }
}

} // namespace mivoxm
