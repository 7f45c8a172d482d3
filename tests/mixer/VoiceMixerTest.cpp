#include "tests/mixer/ReferenceMixer.h"
#include "tests/support/Song.h"
#include "xm/mixer/InterpolationFormulas.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <random>

using namespace mivoxm;
using testing_support::MixProperties;

TEST(InterpolationTables, TellingRows)
{
    const TMivoXMCubicSpline cubic;
    const int cubicRows[][5] = {{0, 0, 16384, 0, 0},       {1, -8, 16384, 8, 0},         {256, -1152, 14208, 3712, -384},
                                {512, -1024, 9216, 9216, -1024}, {768, -384, 3712, 14208, -1152}, {1023, 0, 8, 16384, -8}};
    for (const auto& r : cubicRows)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(cubic.Row(r[0])[k], r[k + 1]) << "cubic row " << r[0];
    for (int i = 0; i < TMivoXMCubicSpline::kRows; ++i) {
        const std::int32_t* c = cubic.Row(i);
        EXPECT_LE(c[0], 0);
        EXPECT_LE(c[3], 0);
        EXPECT_NEAR(c[0] + c[1] + c[2] + c[3], 16384, 1);
    }
    // The windowed sinc is centred on the position (row 0 passes frame I through, row 2048 weighs
    // frames I and I+1 alike), each row sums to exactly 32768 (a steady value keeps its level at
    // every fraction), and row 4096 - r is row r mirrored.
    const TMivoXMWindowedFIR fir;
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(fir.Row(0)[k], k == 3 ? 32768 : 0) << "FIR row 0 tap " << k;
    EXPECT_NEAR(fir.Row(2048)[3], fir.Row(2048)[4], 1);
    EXPECT_GT(fir.Row(2048)[3], 16384);
    for (int i = 0; i < TMivoXMWindowedFIR::kRows; ++i) {
        int sum = 0;
        for (int k = 0; k < 8; ++k)
            sum += fir.Row(i)[k];
        EXPECT_EQ(sum, 32768) << "FIR row " << i;
        if (i > 0 && i < 2048) {
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(fir.Row(4096 - i)[7 - k], fir.Row(i)[k]) << "FIR row " << i << " tap " << k;
        }
    }
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR(fir.Row(4095)[k], fir.Row(0)[k - 1], 16); // one 4096th of a frame apart
}

TEST(InterpolationTables, CompiledInAsTheFormulasGiveThem)
{
    const TMivoXMCubicSpline cubic;
    for (int r = 0; r < TMivoXMCubicSpline::kRows; ++r)
        for (int k = 0; k < TMivoXMCubicSpline::kTaps; ++k)
            ASSERT_EQ(cubic.Row(r)[k], formulas::CubicSpline(r, k)) << "cubic row " << r << " tap " << k;
    const TMivoXMWindowedFIR fir;
    for (int r = 0; r < TMivoXMWindowedFIR::kRows; ++r)
        for (int k = 0; k < TMivoXMWindowedFIR::kTaps; ++k)
            ASSERT_EQ(fir.Row(r)[k], formulas::WindowedFIR(r, k)) << "FIR row " << r << " tap " << k;
}

namespace {

// A sample's values: random over the whole 16-bit range, or alternating between its ends
// (the largest differences and sums every interpolation can meet).
std::vector<std::int32_t> TestValues(bool Extremes)
{
    std::mt19937 random(7);
    std::vector<std::int32_t> values(1200);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Extremes ? (i / 2 % 2 == 0 ? 32767 : -32768) : static_cast<std::int32_t>(random() % 65536) - 32768;
    return values;
}

// One stretch a routine mixes: where it starts, its step and how many frames.
struct TStretch {
    std::int64_t Position, Step;
    std::int32_t Count;
    bool Extremes;
};
constexpr TStretch kStretches[] = {
    {10 * kOneFrame + 0x12345678, kOneFrame * 3 / 7 + 12345, 101, false},   // slow, an odd count: whole and partial passes
    {150 * kOneFrame + 0x9abcdef0, -(kOneFrame * 5 / 9 + 777), 64, false}, // backward (a ping-pong loop's way back)
    {3 * kOneFrame + 0x40000000, kOneFrame * 27 / 10 + 1, 37, true},        // faster than the sample, extreme values
    {-kOneFrame / 3, kOneFrame / 7, 5, true},                               // from before frame 0, fewer than eight frames
    {20 * kOneFrame, kOneFrame, 1, false},                                  // a single frame
};

} // namespace

// Every routine of both sets against the plain reference mixer, for every kind of voice and
// stretches that start, step and end in every way the mixer uses them.
TEST(VoiceMixers, EveryRoutineMatchesTheReference)
{
    TMivoXMCubicSpline cubic;
    TMivoXMWindowedFIR fir;
    testing_support::Song song(1);
    std::vector<const TMixerTables*> sets{&PortableMixers};
    if (SimdMixersUsable())
        sets.push_back(&SimdMixers);
    for (const TStretch& stretch : kStretches)
    for (const TMixerTables* set : sets)
    for (int kind = 0; kind < voice::kKinds; ++kind)
        for (int layout = 0; layout < 2; ++layout)
            for (int ramp = 0; ramp < 2; ++ramp)
                for (int filter = 0; filter < voice::kFilters; ++filter)
                    for (int output = 0; output < 3; ++output) {
                        const std::vector<std::int32_t> values = TestValues(stretch.Extremes);
                        TMivoXMSample sample;
                        sample.FChannels = layout + 1;
                        SetDataLength(sample, static_cast<std::int32_t>(values.size()));
                        std::copy(values.begin(), values.end(), sample.FData);
                        sample.FLength = static_cast<std::int32_t>(values.size()) / (layout + 1);
                        PrepareEnds(sample);
                        TMivoXMChannel& a = song.Ch(0);
                        a.FSample = &sample;
                        a.FPosition = stretch.Position;
                        a.FStep = stretch.Step;
                        a.FRampVolumeLeft = 1000 * 4096;
                        a.FRampVolumeRight = 300 * 4096;
                        a.FRampStepLeft = 4096 * 3;
                        a.FRampStepRight = -4096 * 2;
                        a.FTargetVolumeLeft = 1777;
                        a.FTargetVolumeRight = 555;
                        if (filter < 3) {
                            a.FFilterA0 = 619, a.FFilterB0 = 4639, a.FFilterB1 = -1162;
                            a.FFilterHistory = {100, -50, 20, 7};
                        } else { // the fine filter's units: cutoff 0x30, resonance 0x70
                            a.FFilterA0 = 92583, a.FFilterB0 = 33342914, a.FFilterB1 = -16658281;
                            a.FFilterHistory = {100 << 14, -50 << 14, 20 << 14, 7 << 14};
                        }
                        TMivoXMChannel& b = song.Ch(1);
                        b.FSample = &sample;
                        b.FPosition = a.FPosition, b.FStep = a.FStep;
                        b.FRampVolumeLeft = a.FRampVolumeLeft, b.FRampVolumeRight = a.FRampVolumeRight;
                        b.FRampStepLeft = a.FRampStepLeft, b.FRampStepRight = a.FRampStepRight;
                        b.FTargetVolumeLeft = a.FTargetVolumeLeft, b.FTargetVolumeRight = a.FTargetVolumeRight;
                        b.FFilterA0 = a.FFilterA0, b.FFilterB0 = a.FFilterB0, b.FFilterB1 = a.FFilterB1;
                        b.FFilterHistory = a.FFilterHistory;

                        const std::int32_t* table = kind == 2 ? cubic.Rows() : kind == 3 ? fir.Rows() : nullptr;
                        const int width = output == 0 ? 1 : 2;
                        std::vector<std::int32_t> fast(static_cast<std::size_t>(stretch.Count * width), 3), slow(fast);
                        const TMixRoutine routine =
                            output == 0 ? set->Mono[voice::MonoIndex(kind, layout, ramp, filter)]
                                        : set->Stereo[voice::StereoIndex(kind, layout, ramp, filter, output - 1)];
                        routine(fast.data(), stretch.Count, a, table);
                        testing_support::ReferenceMix(slow.data(), stretch.Count, b, {kind, layout, ramp, filter, output}, table);
 const std::string what = std::string(set == &SimdMixers ? "simd " : "") + "kind " + std::to_string(kind) + " layout " + std::to_string(layout) +
                                                 " ramp " + std::to_string(ramp) + " filter " + std::to_string(filter) +
                                                 " output " + std::to_string(output) +
                                                 " stretch " + std::to_string(&stretch - kStretches);
                        EXPECT_EQ(fast, slow) << what;
                        EXPECT_EQ(a.FPosition, b.FPosition) << what;
                        EXPECT_EQ(a.FRampVolumeLeft, b.FRampVolumeLeft) << what;
                        if (output != 0) {
                            EXPECT_EQ(a.FRampVolumeRight, b.FRampVolumeRight) << what;
                        }
                        if (filter != 0) {
                            EXPECT_EQ(a.FFilterHistory, b.FFilterHistory) << what;
                        }
                    }
}
