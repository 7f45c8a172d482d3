// Voice boundaries, ramps and the end of voices, through MixChannel.
#include "tests/support/EngineAccess.h"
#include "tests/support/ModuleBuilder.h"
#include "tests/support/Song.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace mivoxm;

namespace {

struct Voice {
    TMivoXM Engine{44100, 20000, false}; // room for the longest stretch of these tests
    TMivoXMSample Sample;
    TMivoXMChannel& Ch = *Engine.FModule->FChannels[0];

    explicit Voice(std::vector<std::int32_t> Values, std::int64_t Step = kOneFrame)
    {
        Engine.FInterpolation = 0;
        SetDataLength(Sample, static_cast<std::int32_t>(Values.size()));
        std::copy(Values.begin(), Values.end(), Sample.FData);
        Sample.FLength = static_cast<std::int32_t>(Values.size());
        Ch.FSample = &Sample;
        Ch.FActive = true;
        Ch.FIncrement = Step;
        Ch.FTargetVolumeLeft = 2048;
        Ch.FRampVolumeLeft = 2048 * 4096;
        Ch.FRampTargetLeft = 2048 * 4096;
        TMivoXMTestAccess::StartMixing(Engine);
        std::fill(Engine.FMixBuffer.begin(), Engine.FMixBuffer.end(), 0);
    }
    void Loop(int Start, int Length, bool PingPong)
    {
        Sample.FLoop = true;
        Sample.FPingPong = PingPong;
        Sample.FLoopStart = Start;
        Sample.FLoopLength = Length;
    }
    std::vector<std::int32_t> Mix(int Frames)
    {
        TMivoXMTestAccess::MixVoice(Engine, Ch, 0, Frames);
        return {Engine.FMixBuffer.begin(), Engine.FMixBuffer.begin() + Frames};
    }
};

} // namespace

TEST(MixChannel, UnloopedSampleEndsAndHandsItsLevelToClickRemoval)
{
    Voice v({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    auto out = v.Mix(12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], (i + 1) * 2048);
    EXPECT_EQ(out[10], 0);
    EXPECT_FALSE(v.Ch.FActive);
    // Click removal takes the last level over from the frame after the voice's last one,
    // and lets it decay by 1/256 a frame; the frames the voice filled stay as they are.
    TMivoXMTestAccess::ApplyDeclick(v.Engine, 0, 12);
    out.assign(v.Engine.FMixBuffer.begin(), v.Engine.FMixBuffer.begin() + 12);
    EXPECT_EQ(out[9], 10 * 2048);
    EXPECT_EQ(out[10], 20480);
    EXPECT_EQ(out[11], 20480 - 80);
    EXPECT_EQ(v.Engine.FModule->FDeclickLeft, 20400 - 79);
}

TEST(MixChannel, ForwardLoopFromTheStartIsSmoothAcrossItsEnd)
{
    // A sine looped over exactly two periods from frame 0: played across the loop end, every
    // interpolation must bend the wave about as gently as the same sine unlooped.
    auto sine = [](int n) {
        std::vector<std::int32_t> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::lround(20000 * std::sin(6.283185307179586 * i / 32)));
        return v;
    };
    auto sharpest = [&](int Length, bool Looped, std::uint8_t Kind) {
        Voice v(sine(Length), kOneFrame * 7 / 10);
        v.Engine.FInterpolation = Kind;
        if (Looped)
            v.Loop(0, Length, false);
        PrepareEnds(v.Sample);
        const auto out = v.Mix(4000);
        std::int64_t most = 0;
        for (std::size_t i = 100; i + 1 < out.size(); ++i)
            most = std::max<std::int64_t>(most, std::abs(std::int64_t{out[i + 1]} - 2 * std::int64_t{out[i]} + out[i - 1]));
        return most;
    };
    for (std::uint8_t kind : {kLinear, kCubicSpline, kWindowedFIR}) {
        const std::int64_t unlooped = sharpest(64 * 100, false, kind);
        // Reading a flat copy past the end instead of the loop's start makes it 10 to 20
        // times sharper; the cubic spline still reads one flat frame before the start.
        EXPECT_LT(sharpest(64, true, kind), unlooped * 2) << "interpolation " << int{kind};
    }
}

TEST(MixChannel, LoopFromFrameZeroIsAsSharpAsTheSameLoopLaterInTheSample)
{
    // A cosine of period 32, two periods looped, played for 20 passes through the loop: from
    // frame 0, and from frame 32 of a sample that holds another period before the loop. The
    // data around the loop is the same in both, except that before frame 0 there is none, so
    // what the kernels read there is the guard frames: the loop's end (forward) or the loop
    // read backwards (ping-pong), and nothing else gives the same wave. 32 frames after the
    // loop are real data in both, so the ping-pong turn at the end is the same too.
    auto cosine = [](int n) {
        std::vector<std::int32_t> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::lround(20000 * std::cos(6.283185307179586 * i / 32)));
        return v;
    };
    struct Played {
        std::vector<std::int32_t> Out;
        std::int64_t Sharpest = 0; // the largest second difference: a click or a buzz shows here
    };
    auto play = [&](int LoopStart, bool PingPong, std::uint8_t Kind) {
        Voice v(cosine(LoopStart + 64 + 32), kOneFrame * 7 / 10);
        v.Engine.FInterpolation = Kind;
        v.Loop(LoopStart, 64, PingPong);
        PrepareEnds(v.Sample);
        v.Ch.FPosition = std::int64_t{LoopStart} * kOneFrame;
        Played p{v.Mix(64 * 20 * 10 / 7), 0};
        for (std::size_t i = 1; i + 1 < p.Out.size(); ++i)
            p.Sharpest = std::max<std::int64_t>(p.Sharpest, std::abs(std::int64_t{p.Out[i + 1]} - 2 * std::int64_t{p.Out[i]} + p.Out[i - 1]));
        return p;
    };
    for (bool pingPong : {false, true})
        for (std::uint8_t kind : {kInterpolationNone, kLinear, kCubicSpline, kWindowedFIR}) {
            const Played fromZero = play(0, pingPong, kind), later = play(32, pingPong, kind);
            const std::string what = std::string(pingPong ? "ping-pong" : "forward") + ", interpolation " + std::to_string(kind);
            EXPECT_EQ(fromZero.Sharpest, later.Sharpest) << what;
            EXPECT_EQ(fromZero.Out, later.Out) << what;
        }
}

TEST(MixChannel, ForwardLoopShorterThanTheStepKeepsSounding)
{
    Voice v(std::vector<std::int32_t>(8, 1000), kOneFrame * 53 / 10);
    v.Loop(4, 2, false);
    PrepareEnds(v.Sample);
    for (int pass = 0; pass < 3; ++pass)
        v.Mix(15000); // a second in all
    EXPECT_TRUE(v.Ch.FActive);
    EXPECT_EQ(v.Engine.FMixBuffer[14999], 3 * 1000 * 2048);
    EXPECT_GE(v.Ch.FPosition, 4 * kOneFrame);
    EXPECT_LT(v.Ch.FPosition, 6 * kOneFrame + v.Ch.FIncrement);
}

TEST(MixChannel, ZeroOrNegativeStepEndsTheVoice)
{
    for (std::int64_t step : {std::int64_t{0}, -kOneFrame}) {
        Voice v({1, 2, 3}, step);
        v.Mix(4);
        EXPECT_FALSE(v.Ch.FActive);
    }
}

TEST(MixChannel, LoopBoundaries)
{
    struct Case {
        const char* What;
        bool PingPong, Backward;
        std::int64_t Position, Expected;
        bool ExpectBackward;
    } cases[] = {
        {"forward wraps", false, false, 8 * kOneFrame + kOneFrame / 4, 4 * kOneFrame + kOneFrame / 4, false},
        {"ping-pong reflects at the end", true, false, 8 * kOneFrame + kOneFrame / 4, 7 * kOneFrame + 3 * kOneFrame / 4, true},
        {"ping-pong reflects at the start", true, true, 3 * kOneFrame + 3 * kOneFrame / 4, 4 * kOneFrame + kOneFrame / 4, false},
        {"ping-pong reflected past the loop's middle restarts at its start", true, true, kOneFrame / 2, 4 * kOneFrame, false},
    };
    for (const Case& c : cases) {
        Voice v(std::vector<std::int32_t>(12, 100), kOneFrame / 16); // slow: the stretch stays near the boundary
        v.Loop(4, 4, c.PingPong);
        v.Ch.FPosition = c.Position;
        v.Ch.FBackward = c.Backward;
        v.Mix(1);
        const std::int64_t step = c.ExpectBackward ? -kOneFrame / 16 : kOneFrame / 16;
        EXPECT_EQ(v.Ch.FPosition - step, c.Expected) << c.What;
        EXPECT_EQ(v.Ch.FBackward, c.ExpectBackward) << c.What;
    }
}

// A ping-pong loop of L frames played at a step that never lands on its ends: there and
// back takes 2L frames of the sample where it turns at its end (XM), 2L - 1 where the end
// frame is not played twice (IT: PingPongEndPlayedOnce).
TEST(MixChannel, PingPongPassLengthFollowsTheRules)
{
    constexpr std::int64_t kStep = kOneFrame * 3101 / 10000;
    constexpr int kFrames = 100000;
    for (const TMivoXMRules& rules : {kXmRules, kItRules}) {
        Voice v(std::vector<std::int32_t>(32, 100), kStep);
        v.Engine.FModule->FRules = rules;
        v.Loop(8, 16, true);
        v.Ch.FPosition = 8 * kOneFrame;
        int turns = 0;
        for (int i = 0; i < kFrames; ++i) {
            const bool backward = v.Ch.FBackward;
            v.Mix(1);
            turns += backward && !v.Ch.FBackward ? 1 : 0;
        }
        const double pass = rules.PingPongEndPlayedOnce ? 31.0 : 32.0;
        EXPECT_NEAR(turns, kFrames * 0.3101 / pass, 1.5) << (rules.PingPongEndPlayedOnce ? "IT" : "XM");
    }
}

TEST(MixChannel, PingPongWithAStepBeyondTheLoopContinuesFromTheLastFrame)
{
    Voice v(std::vector<std::int32_t>(12, 100), 5 * kOneFrame);
    v.Loop(4, 2, true);
    v.Ch.FPosition = 9 * kOneFrame + kOneFrame / 2; // reflected: 6 - 3.5 = 2.5, outside the loop
    v.Mix(1);
    EXPECT_TRUE(v.Ch.FBackward);
    EXPECT_EQ(v.Ch.FPosition + 5 * kOneFrame, 11 * kOneFrame + kOneFrame / 2);
}

TEST(MixChannel, StretchCap)
{
    // With nothing else to stop it, a stretch covers at most 16384 div (step + 1) frames;
    // the voice's position after one pass of the cap shows where the stretch ended.
    for (auto [step, cap] : {std::pair{kOneFrame / 2, 16384}, {kOneFrame * 16 / 5, 4096}}) {
        Voice v(std::vector<std::int32_t>(70000, 0), step);
        v.Ch.FRampVolumeLeft = 0;
        v.Ch.FRampTargetLeft = 0;
        v.Ch.FFilterActive = true; // not silent: goes through the routine
        v.Ch.FFilterA0 = 4096;
        v.Ch.FRampStepLeft = 1;
        v.Ch.FRampLength = cap + 10;
        v.Mix(cap + 10);
        // Two stretches: the first ends at the cap, the second at the ramp's end.
        EXPECT_EQ(v.Ch.FRampLength, 0);
        EXPECT_EQ(v.Ch.FPosition, std::int64_t{cap + 10} * step);
    }
}

TEST(MixChannel, RampFadesInThenGoesConstant)
{
    Voice v(std::vector<std::int32_t>(300, 1000));
    v.Ch.FRampVolumeLeft = 0;
    v.Ch.FRampTargetLeft = 2048 * 4096;
    v.Ch.FRampStepLeft = 65536;
    v.Ch.FRampLength = 128;
    const auto out = v.Mix(200);
    EXPECT_EQ(out[0], 1000 * 16);
    EXPECT_EQ(out[127], 1000 * 2048);
    EXPECT_EQ(out[199], 1000 * 2048);
    EXPECT_EQ(v.Ch.FRampLength, 0);
    EXPECT_EQ(v.Ch.FRampStepLeft, 0);
}

TEST(MixChannel, RampToSilenceAfterFadeoutEndsWithoutClick)
{
    Voice v(std::vector<std::int32_t>(300, 1000));
    v.Ch.FFadeout = 0;
    v.Ch.FRampTargetLeft = 0;
    v.Ch.FRampStepLeft = -2048 * 4096 / 64;
    v.Ch.FRampLength = 64;
    v.Mix(100);
    EXPECT_FALSE(v.Ch.FActive);
    EXPECT_EQ(v.Engine.FModule->FDeclickLeft, 0);
}

TEST(MixChannel, EveryInterpolationPlaysAtOneLevelAndCentre)
{
    // A constant sample keeps its value through every interpolation, at the output rate and
    // beside it; a ramp of 100 a frame read at frame 100.25 gives 10025 (a kernel centred half
    // a frame off would give 50 more).
    for (int kind : {kInterpolationNone, kLinear, kCubicSpline, kWindowedFIR}) {
        for (std::int64_t step : {kOneFrame, kOneFrame + 4096, kOneFrame * 3 / 2}) {
            Voice v(std::vector<std::int32_t>(2000, 10000), step);
            v.Engine.FInterpolation = kind;
            PrepareEnds(v.Sample);
            v.Ch.FPosition = 100 * kOneFrame;
            EXPECT_NEAR(v.Mix(100)[50], 10000 * 2048, 2 * 2048) << "kind " << kind << " step " << step;
        }
        if (kind == kInterpolationNone)
            continue;
        std::vector<std::int32_t> ramp(400);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<std::int32_t>(i) * 100;
        Voice r(ramp, kOneFrame / 2);
        r.Engine.FInterpolation = kind;
        PrepareEnds(r.Sample);
        r.Ch.FPosition = 100 * kOneFrame + kOneFrame / 4;
        EXPECT_NEAR(r.Mix(1)[0], 10025 * 2048, 5 * 2048) << "kind " << kind;
    }
}

TEST(MixChannel, SampleWithoutDataIsSilenced)
{
    Voice v({1, 2, 3});
    v.Sample.FLength = 1000; // more frames than the buffer holds
    v.Mix(4);
    EXPECT_FALSE(v.Ch.FActive);
    EXPECT_EQ(v.Engine.FMixBuffer[0], 0);
}

// A voice whose volume envelope is at 0 goes on while a later point, its loop or a held
// sustain point can raise it again: a swell from 0 sounds once it rises. Each case plays one
// note of a looped tone for 24 ticks, a tick a buffer; the table gives the ticks on which the
// render is silent (peak 0) and whether the voice is still there at the end.
TEST(MixChannel, VoicesUnderAVolumeEnvelopeAtZeroEndOnlyWhenNothingCanRaiseIt)
{
    struct Case {
        const char* What;
        std::vector<std::pair<int, int>> Points;
        bool Loop;                       // from point 0 to point 1
        std::vector<int> VolumeEnvelope; // its value on ticks 0, 2, 4, ... 22
        bool SoundsAtTheEnd;
    };
    const std::vector<Case> cases{
        {"a swell from 0: (0,0) (10,64)", {{0, 0}, {10, 64}}, false, {0, 12, 25, 38, 51, 64, 64, 64, 64, 64, 64, 64}, true},
        {"a dip to 0 and back: (0,64) (4,0) (8,0) (12,64)", {{0, 64}, {4, 0}, {8, 0}, {12, 64}}, false,
         {64, 32, 0, 0, 0, 32, 64, 64, 64, 64, 64, 64}, true},
        {"a loop that rises from 0: (0,0) (6,64), loop 0..1", {{0, 0}, {6, 64}}, true,
         {0, 21, 42, 0, 21, 42, 0, 21, 42, 0, 21, 42}, true},
        {"a fall to 0 for good: (0,64) (4,0)", {{0, 64}, {4, 0}}, false, {64, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        testing_support::XmBuilder b;
        b.Channels = 1;
        b.AddPattern(64);
        testing_support::XmInstrument in;
        testing_support::XmSample tone;
        for (int i = 0; i < 64; ++i)
            tone.Values.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 6.283185307 / 32)));
        tone.Bits16 = true;
        tone.LoopType = 1;
        tone.LoopLength = 128; // bytes: the whole sample
        in.Samples.push_back(tone);
        in.Volume.Points = c.Points;
        in.Volume.Type = c.Loop ? 5 : 1;
        in.Volume.LoopEnd = 1;
        b.Instruments.push_back(in);
        b.Cell(0, 0, 0) = {49, 1, 0, 0, 0};
        TMivoXM engine(44100, 882, false); // 882 frames: one tick at tempo 125
        engine.FInterpolation = 0;
        ASSERT_TRUE(engine.FModule->LoadFromMemory(b.Build())) << c.What;
        engine.Rewind();
        std::vector<std::int16_t> block(882);
        std::vector<int> envelope, peaks;
        for (int tick = 0; tick < 24; ++tick) {
            engine.FillBuffer(block.data());
            int peak = 0;
            for (std::int16_t v : block)
                peak = std::max(peak, std::abs(int{v}));
            peaks.push_back(peak);
            if (tick % 2 == 0)
                envelope.push_back(engine.FModule->FChannels[0]->FVolumeEnvelopeValue);
        }
        EXPECT_EQ(envelope, c.VolumeEnvelope) << c.What;
        EXPECT_EQ(engine.FModule->FChannels[0]->FActive, c.SoundsAtTheEnd) << c.What;
        EXPECT_EQ(peaks.back() > 1000, c.SoundsAtTheEnd) << c.What;
    }
}

TEST(MixChannel, ASustainLoopPlaysWhileTheKeyIsHeldThenTheLoop)
{
    // Values 1..16; sustain loop over frames 2..5, loop over 8..11.
    std::vector<std::int32_t> values(16);
    for (int i = 0; i < 16; ++i)
        values[static_cast<std::size_t>(i)] = i + 1;
    Voice v(values);
    v.Loop(8, 4, false);
    v.Sample.FSustainLoop = true;
    v.Sample.FSustainStart = 2;
    v.Sample.FSustainLength = 4;
    auto levels = [](const std::vector<std::int32_t>& Out) {
        std::vector<std::int32_t> l;
        for (std::int32_t x : Out)
            l.push_back(x / 2048);
        return l;
    };
    EXPECT_EQ(levels(v.Mix(12)), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3, 4}));
    std::fill(v.Engine.FMixBuffer.begin(), v.Engine.FMixBuffer.end(), 0);
    v.Ch.FKeyOff = true; // note off: on out of the sustain loop into the loop
    EXPECT_EQ(levels(v.Mix(12)), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 9, 10, 11, 12}));
}

TEST(MixChannel, ASustainLoopAfterTheLoopIsLeftIntoTheLoop)
{
    // Sustain loop over frames 10..13, loop over 2..5: released before frame 12, the voice
    // goes on at the same place in the loop (12 - 6 + 2 = 8, and again: frame 4).
    std::vector<std::int32_t> values(16);
    for (int i = 0; i < 16; ++i)
        values[static_cast<std::size_t>(i)] = i + 1;
    Voice v(values);
    v.Loop(2, 4, false);
    v.Sample.FSustainLoop = true;
    v.Sample.FSustainStart = 10;
    v.Sample.FSustainLength = 4;
    v.Ch.FPosition = 10 * kOneFrame;
    v.Mix(6); // 10 11 12 13 10 11
    std::fill(v.Engine.FMixBuffer.begin(), v.Engine.FMixBuffer.end(), 0);
    v.Ch.FKeyOff = true;
    const auto out = v.Mix(4);
    EXPECT_EQ(out[0] / 2048, 5) << "frame 4";
    EXPECT_EQ(out[1] / 2048, 6);
    EXPECT_EQ(out[2] / 2048, 3) << "the loop's start";
}
