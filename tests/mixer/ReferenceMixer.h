// A plain voice mixer, written for clarity rather than speed, that every specialised
// routine must match bit for bit.
#pragma once

#include <algorithm>

#include "xm/mixer/InterpolationTables.h"
#include "xm/mixer/VoiceMixer.h"

namespace testing_support {

// Kind 0 reads the nearest frame, 1 is linear, 2 the 4-tap cubic table and any higher value the
// 8-tap FIR table. Layout 0 is a one-channel sample and 1 an interleaved two-channel one. Filter 0
// is off, 1 and 2 use coefficients in 1/4096, and 3 and up the finer units.
struct MixProperties {
    int Kind, Layout, Ramp, Filter, Output; // Output: 0 mono, 1 stereo equal, 2 stereo distinct
};

inline std::int64_t Div(std::int64_t a, std::int64_t b) { return a / b; } // truncates toward zero
// Rounds toward minus infinity where Div truncates: FloorDiv(-3, 2) gives -3/2 = -1, then the
// remainder -1 with differing signs takes one more, giving -2.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The upper 32 bits of FPosition give the frame and the lower 32 the fraction. The kernels read
// from three frames before to four frames after that frame, so the data must hold valid frames
// around the stretch played.
inline void ReferenceMix(std::int32_t* Out, std::int32_t Count, mivoxm::TMivoXMVoice& ch, const MixProperties& p,
                         const std::int32_t* Table)
{
    const int C = p.Layout + 1;
    const std::int32_t* data = ch.FSample->FData;
    for (std::int32_t i = 0; i < Count; ++i) {
        const std::int64_t frame = ch.FPosition >> 32;
        const std::uint32_t fraction = static_cast<std::uint32_t>(ch.FPosition & 0xFFFFFFFF);
        std::int64_t side[2] = {0, 0};
        for (int s = 0; s < C; ++s) {
            auto d = [&](int k) { return std::int64_t{data[(frame + k) * C + s]}; };
            std::int64_t v = 0;
            switch (p.Kind) {
            case 0: v = d(0); break;
            // The fraction is cut to 16 bits. For d(0)=100, d(1)=200 and fraction 0x40000000:
            // 100*16384/65536 = 25, giving 125.
            case 1: v = d(0) + Div((d(1) - d(0)) * (fraction >> 16), 65536); break;
            case 2: {
                // Taking 10 bits of the fraction selects one of 1024 rows of four taps, in
                // 1/16384.
                const std::int32_t* c = Table + (fraction >> 22) * 4;
                v = Div(c[0] * d(-1) + c[1] * d(0) + c[2] * d(1) + c[3] * d(2), 16384);
                break;
            }
            default: {
                // Taking 12 bits of the fraction selects one of 4096 rows of eight taps. Each half
                // is halved on its own before the sum, and the routines must truncate the same
                // way.
                const std::int32_t* c = Table + (fraction >> 20) * 8;
                const std::int64_t a = c[0] * d(-3) + c[1] * d(-2) + c[2] * d(-1) + c[3] * d(0);
                const std::int64_t b = c[4] * d(1) + c[5] * d(2) + c[6] * d(3) + c[7] * d(4);
                v = Div(Div(a, 2) + Div(b, 2), 16384);
            }
            }
            side[s] = static_cast<std::int32_t>(v);
        }
        // A two-channel sample mixed to mono is averaged before the filter, so only one history
        // pair is used.
        if (p.Layout == 1 && p.Output == 0)
            side[0] = static_cast<std::int32_t>(Div(side[0] + side[1], 2));
        const int filtered = (p.Layout == 1 && p.Output != 0) ? 2 : 1;
        for (int s = 0; s < filtered && p.Filter != 0; ++s) {
            std::int32_t& y1 = ch.FFilterHistory[static_cast<std::size_t>(2 * s)];
            std::int32_t& y2 = ch.FFilterHistory[static_cast<std::size_t>(2 * s + 1)];
            if (p.Filter >= 3) {
                // Coefficients in 1/2^24, history in 1/2^14 of a sample unit, both rounded to
                // nearest; the output and the history within twice the 16-bit range.
                const std::int64_t unit = 16384;
                const std::int64_t x = std::clamp<std::int64_t>(side[s], -65536, 65535) * unit;
                std::int64_t y = FloorDiv(std::int64_t{ch.FFilterA0} * x + std::int64_t{ch.FFilterB0} * y1 +
                                              std::int64_t{ch.FFilterB1} * y2 + (1 << 23),
                                          1 << 24);
                y = std::clamp<std::int64_t>(y, -65536 * unit, 65535 * unit);
                y2 = y1;
                // Filter 3 keeps its output as history, and higher kinds keep the output less the
                // input.
                y1 = static_cast<std::int32_t>(p.Filter == 3 ? y : y - x);
                // Rounds back to sample units, halves upward.
                side[s] = FloorDiv(y + unit / 2, unit);
                continue;
            }
            const std::int32_t y = static_cast<std::int32_t>(
                Div(std::int64_t{ch.FFilterA0} * side[s] + std::int64_t{ch.FFilterB0} * y1 + std::int64_t{ch.FFilterB1} * y2, 4096));
            y2 = y1;
            y1 = p.Filter == 1 ? y : static_cast<std::int32_t>(y - side[s]);
            side[s] = y;
        }
        if (p.Layout == 0 || p.Output == 0)
            side[1] = side[0];
        std::int64_t gain[2];
        if (p.Ramp) {
            // The step is added before use. With a step of 65536, the first frame already plays at
            // gain 16.
            ch.FRampVolumeLeft += ch.FRampStepLeft;
            if (p.Output == 2)
                ch.FRampVolumeRight += ch.FRampStepRight;
            gain[0] = Div(ch.FRampVolumeLeft, 4096);
            gain[1] = p.Output == 2 ? Div(ch.FRampVolumeRight, 4096) : gain[0];
        } else {
            gain[0] = ch.FTargetVolumeLeft;
            gain[1] = p.Output == 2 ? ch.FTargetVolumeRight : ch.FTargetVolumeLeft;
        }
        if (p.Output == 0) {
            // The product is truncated to 32 bits before it is added.
            Out[i] = static_cast<std::int32_t>(std::int64_t{Out[i]} + static_cast<std::int32_t>(side[0] * gain[0]));
        } else {
            for (int s = 0; s < 2; ++s)
                Out[2 * i + s] = static_cast<std::int32_t>(std::int64_t{Out[2 * i + s]} + static_cast<std::int32_t>(side[s] * gain[s]));
        }
        ch.FPosition += ch.FStep;
    }
    // Output 1 advances only the left ramp, so the right ramp is brought level with it once the
    // stretch ends.
    if (p.Ramp && p.Output == 1)
        ch.FRampVolumeRight = ch.FRampVolumeLeft;
}

} // namespace testing_support
