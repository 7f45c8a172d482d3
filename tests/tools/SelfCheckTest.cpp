// The figures of tools/tracker-cases on modules built to pass or fail their self-check.
#include "tests/support/ModuleBuilder.h"
#include "tools/selfcheck/SelfCheck.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mivoxm::selfcheck;
using testing_support::ModBuilder;

namespace {

std::vector<std::int8_t> Inverted(std::vector<std::int8_t> Data)
{
    for (auto& v : Data)
        v = static_cast<std::int8_t>(-v);
    return Data;
}

// Channel 0 (left) plays sample 1 at C-2; channel 1 (right) plays RightSample at RightPeriod.
testing_support::Bytes LeftAndRight(int RightSample, int RightPeriod)
{
    ModBuilder b;
    b.AddPattern();
    const auto wave = testing_support::Sine8(64, 16);
    b.Samples.push_back({wave, 0, 64, 0, 32});
    b.Samples.push_back({Inverted(wave), 0, 64, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    if (RightSample != 0)
        b.Cell(0, 0, 1) = {RightPeriod, RightSample, 0, 0};
    return b.Build();
}

TOutcome Check(TCheck Check, const testing_support::Bytes& Module, double Reference = 0.0)
{
    return Judge(Check, Reference, RenderModule(Module, 1.0));
}

} // namespace

TEST(SelfCheck, SidesThatMatchPassAndSidesThatDifferFail)
{
    struct Case {
        const char* What;
        TCheck Check;
        int RightSample, RightPeriod;
        TVerdict Verdict;
    } cases[] = {
        {"the same note on both sides", TCheck::Equal, 1, 428, TVerdict::Pass},
        {"an octave apart", TCheck::Equal, 1, 214, TVerdict::Fail},
        {"the left side alone", TCheck::Equal, 0, 0, TVerdict::Fail},
        {"the inverted recording cancels", TCheck::Opposite, 2, 428, TVerdict::Pass},
        {"an equal recording does not cancel", TCheck::Opposite, 1, 428, TVerdict::Fail},
    };
    for (const auto& c : cases) {
        const TOutcome o = Check(c.Check, LeftAndRight(c.RightSample, c.RightPeriod));
        EXPECT_EQ(o.Verdict, c.Verdict) << c.What << ": figure " << o.Figure;
    }
    // The figures themselves: nothing left over where the sides match, half the energy where
    // one side is silent, all of it where an equal pair should have cancelled (the MOD's hard
    // right pan is 255 of 256, a residual of a few millionths).
    EXPECT_NEAR(Check(TCheck::Equal, LeftAndRight(1, 428)).Figure, 0.0, 1e-4);
    EXPECT_NEAR(Check(TCheck::Equal, LeftAndRight(0, 0)).Figure, 0.5, 1e-4);
    EXPECT_NEAR(Check(TCheck::Opposite, LeftAndRight(1, 428)).Figure, 1.0, 1e-4);
}

TEST(SelfCheck, TheReferenceWidensThePassingResidual)
{
    // Left alone leaves half the energy over: it fails against a reference of 0.2 and
    // passes against one of 0.3 (the bound is twice the reference).
    const auto lonely = LeftAndRight(0, 0);
    EXPECT_EQ(Check(TCheck::Equal, lonely, 0.2).Verdict, TVerdict::Fail);
    EXPECT_EQ(Check(TCheck::Equal, lonely, 0.3).Verdict, TVerdict::Pass);
}

TEST(SelfCheck, QuietSilenceAndListening)
{
    ModBuilder silent;
    silent.AddPattern();
    silent.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 32});
    const TOutcome quiet = Check(TCheck::Quiet, silent.Build());
    EXPECT_EQ(quiet.Verdict, TVerdict::Pass);
    EXPECT_TRUE(std::isinf(quiet.Figure));

    const TOutcome loud = Check(TCheck::Quiet, LeftAndRight(1, 428));
    EXPECT_EQ(loud.Verdict, TVerdict::Fail);
    EXPECT_GT(loud.Figure, -30.0);

    // A render that plays nothing proves nothing for a comparison of the sides.
    const TOutcome nothing = Check(TCheck::Equal, silent.Build());
    EXPECT_EQ(nothing.Verdict, TVerdict::Fail);
    EXPECT_TRUE(nothing.Silent);
    EXPECT_FALSE(Check(TCheck::Equal, LeftAndRight(1, 428)).Silent);
    EXPECT_EQ(Check(TCheck::Listen, LeftAndRight(1, 214)).Verdict, TVerdict::Listen);
    const testing_support::Bytes junk(400, 0x5A);
    EXPECT_EQ(Check(TCheck::Equal, junk).Verdict, TVerdict::Unloadable);
}
