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
    const TMivoXMWindowedFIR fir;
    const int firRows[][9] = {{0, -44, 718, -3858, 19578, 19578, -3858, 718, -44},
                              {1024, -7, 299, -1870, 8520, 29038, -3937, 815, -79},
                              {2048, 0, 0, 0, 0, 32768, 0, 0, 0},
                              {3072, 6, -79, 815, -3937, 29038, 8520, -1870, 299}};
    for (const auto& r : firRows)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(fir.Row(r[0])[k], r[k + 1]) << "FIR row " << r[0] << " tap " << k;
    for (int i = 0; i < TMivoXMWindowedFIR::kRows; ++i) {
        int sum = 0;
        for (int k = 0; k < 8; ++k)
            sum += fir.Row(i)[k];
        EXPECT_GE(sum, 32766);
        EXPECT_LE(sum, 32867);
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

TEST(VoiceMixers, EveryRoutineMatchesTheReference)
{
    TMivoXMCubicSpline cubic;
    TMivoXMWindowedFIR fir;
    std::mt19937 random(7);
    testing_support::Song song(1);
    std::vector<std::int32_t> values(400);
    for (auto& v : values)
        v = static_cast<std::int32_t>(random() % 65536) - 32768;
    std::vector<const TMixerTables*> sets{&PortableMixers};
    if (SimdMixersUsable())
        sets.push_back(&SimdMixers);
    for (const TMixerTables* set : sets)
    for (int kind = 0; kind < voice::kKinds; ++kind)
        for (int layout = 0; layout < 2; ++layout)
            for (int ramp = 0; ramp < 2; ++ramp)
                for (int filter = 0; filter < 3; ++filter)
                    for (int output = 0; output < 3; ++output) {
                        TMivoXMSample sample;
                        sample.FChannels = layout + 1;
                        SetDataLength(sample, static_cast<std::int32_t>(values.size()));
                        std::copy(values.begin(), values.end(), sample.FData);
                        sample.FLength = static_cast<std::int32_t>(values.size()) / (layout + 1);
                        PrepareEnds(sample);
                        TMivoXMChannel& a = song.Ch(0);
                        a.FSample = &sample;
                        a.FPosition = 10 * kOneFrame + 0x12345678;
                        a.FStep = kOneFrame * 3 / 7 + 12345;
                        a.FRampVolumeLeft = 1000 * 4096;
                        a.FRampVolumeRight = 300 * 4096;
                        a.FRampStepLeft = 4096 * 3;
                        a.FRampStepRight = -4096 * 2;
                        a.FTargetVolumeLeft = 1777;
                        a.FTargetVolumeRight = 555;
                        a.FFilterA0 = 619, a.FFilterB0 = 4639, a.FFilterB1 = -1162;
                        a.FFilterHistory = {100, -50, 20, 7};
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
                        std::vector<std::int32_t> fast(101 * width, 3), slow(101 * width, 3); // odd: pairs and a single frame
                        const TMixRoutine routine =
                            output == 0 ? set->Mono[static_cast<std::size_t>(kind * 12 + layout * 6 + ramp * 3 + filter)]
                                        : set->Stereo[static_cast<std::size_t>(kind * 24 + layout * 12 + ramp * 6 + filter * 2 + (output - 1))];
                        routine(fast.data(), 101, a, table);
                        testing_support::ReferenceMix(slow.data(), 101, b, {kind, layout, ramp, filter, output}, table);
 const std::string what = std::string(set == &SimdMixers ? "simd " : "") + "kind " + std::to_string(kind) + " layout " + std::to_string(layout) +
                                                 " ramp " + std::to_string(ramp) + " filter " + std::to_string(filter) +
                                                 " output " + std::to_string(output);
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
