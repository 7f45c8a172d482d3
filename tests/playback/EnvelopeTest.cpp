#include "tests/support/Song.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivoxm;

namespace {

// Steps an envelope handler for n ticks, releasing the key before tick `ReleaseAt`.
std::vector<int> StepValues(TMivoXMEnvelope& e, int n, int ReleaseAt = -1, int StartAt = 0)
{
    TMivoXMEnvelopeHandler h;
    h.FEnvelope = &e;
    h.FHeld = true;
    h.SetPosition(StartAt);
    std::vector<int> out;
    for (int t = 0; t < n; ++t) {
        if (t == ReleaseAt)
            h.FHeld = false;
        out.push_back(h.Step());
    }
    return out;
}

void Points(TMivoXMEnvelope& e, std::vector<std::pair<int, int>> p)
{
    e.FEnabled = true;
    e.FCount = static_cast<int>(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        e.FPoints[i] = {p[i].first, p[i].second};
}

} // namespace

TEST(Envelope, LinearSegmentTruncates)
{
    TMivoXMEnvelope e;
    Points(e, {{0, 64}, {10, 0}});
    EXPECT_EQ(StepValues(e, 13), (std::vector<int>{64, 58, 52, 45, 39, 32, 26, 20, 13, 7, 0, 0, 0}));
}

TEST(Envelope, SustainHoldsUntilRelease)
{
    TMivoXMEnvelope e;
    Points(e, {{0, 0}, {4, 64}, {8, 32}});
    e.FSustain = true;
    e.FSustainPoint = 1;
    EXPECT_EQ(StepValues(e, 8), (std::vector<int>{0, 16, 32, 48, 64, 64, 64, 64}));
    EXPECT_EQ(StepValues(e, 11, 6), (std::vector<int>{0, 16, 32, 48, 64, 64, 64, 56, 48, 40, 32}));
}

TEST(Envelope, LoopNeverAnswersTheLoopEnd)
{
    TMivoXMEnvelope e;
    Points(e, {{0, 0}, {2, 64}});
    e.FLoop = true;
    e.FLoopStart = 0;
    e.FLoopEnd = 1;
    EXPECT_EQ(StepValues(e, 6), (std::vector<int>{0, 32, 0, 32, 0, 32}));
}

TEST(Envelope, EqualTicksStopAndLatePositionsHoldTheLastValue)
{
    TMivoXMEnvelope e;
    Points(e, {{0, 10}, {3, 20}, {3, 50}, {6, 0}});
    EXPECT_EQ(StepValues(e, 6), (std::vector<int>{10, 13, 16, 20, 20, 20}));
    TMivoXMEnvelope f;
    Points(f, {{0, 10}, {5, 40}});
    EXPECT_EQ(StepValues(f, 2, -1, 50), (std::vector<int>{40, 40}));
}

TEST(Envelope, PositionsOutsideTheSegmentStayBetweenItsValues)
{
    TMivoXMEnvelope e;
    Points(e, {{100, 10}, {110, 50}}); // position 0 lies 100 ticks before the first point
    for (int v : StepValues(e, 5)) {
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 50);
    }
    TMivoXMEnvelope damaged; // a point that goes back in time
    Points(damaged, {{0, 0}, {1000, 64}, {3, 30}});
    for (int v : StepValues(damaged, 1, -1, 2000))
        EXPECT_EQ(v, 30);
}

TEST(Envelope, UnplayableCountsAreNotStepped)
{
    TMivoXMEnvelope e;
    Points(e, {{0, 10}});
    e.FCount = 200; // as a file may store it
    TMivoXMEnvelopeHandler h;
    h.FEnvelope = &e;
    EXPECT_FALSE(h.Playable());
    e.FCount = 0;
    EXPECT_FALSE(h.Playable());
    h.SetPosition(3); // and setting a position reads no point beyond the slots
    EXPECT_EQ(h.FPoint, 0);
}

TEST(Envelope, FadeoutRunsAfterAKeyOffWithOrWithoutAVolumeEnvelope)
{
    testing_support::Song song(1);
    TMivoXMInstrument& in = song.Instrument(1);
    in.FFadeout = 2 * 4096;
    song.Set(0, 0, 0, {49, 1, 0, 0, 0});
    song.Set(0, 1, 0, {97, 0, 0, 0, 0});
    song.Start();
    song.Ticks(12);
    // No envelope: the key-off silences the note at once, and the fade-out runs (a later
    // volume would be heard fading).
    EXPECT_EQ(song.Ch(0).FFadeout, 65536 - 6 * 8192);
    EXPECT_EQ(song.Ch(0).FVolume, 0);
    EXPECT_EQ(song.Ch(0).FFinalVolume, 0);

    Points(in.FVolumeEnvelope, {{0, 64}});
    song.Start();
    song.Ticks(6); // row 0
    song.Ticks(1); // key-off row: first fade step
    EXPECT_EQ(song.Ch(0).FFadeout, 65536 - 8192);
    song.Ticks(7);
    EXPECT_EQ(song.Ch(0).FFadeout, 0);
    EXPECT_EQ(song.Ch(0).FFinalVolume, 0);
}

TEST(AutoVibrato, SweepGrowsToFullDepth)
{
    testing_support::Song song(1);
    TMivoXMInstrument& in = song.Instrument(1);
    in.FVibratoType = 1; // square: +64 for the first half
    in.FVibratoDepth = 8;
    in.FVibratoSweep = 4;
    in.FVibratoRate = 0;
    song.Set(0, 0, 0, {49, 1, 0, 0, 0});
    song.Start();
    std::vector<int> deltas;
    for (int t = 0; t < 6; ++t) {
        song.Ticks(1);
        deltas.push_back(song.Ch(0).FPeriodDelta);
    }
    EXPECT_EQ(deltas, (std::vector<int>{0, -2, -4, -6, -8, -8})); // lower first: negative with linear periods
}

TEST(AutoVibrato, Waves)
{
    // Table values of the four wave types at a few positions (Amiga periods: the delta is the value).
    testing_support::Song song(1, false);
    TMivoXMInstrument& in = song.Instrument(1);
    in.FVibratoDepth = 64;
    struct Case {
        int Type, Position, Delta;
    } cases[] = {{0, 64, 64}, {0, 192, -64}, {1, 200, -64}, {2, 0, 0}, {2, 127, -63}, {2, 128, 64}, {3, 128, 64}, {3, 129, -63}};
    for (const Case& c : cases) {
        in.FVibratoType = c.Type;
        TMivoXMChannel& ch = song.Ch(0);
        ch.FInstrument = &in;
        ch.FPeriodDelta = 0;
        ch.FAutoVibratoPosition = c.Position;
        ch.AutoVibrato();
        EXPECT_EQ(ch.FPeriodDelta, c.Delta) << c.Type << " " << c.Position;
    }
}

TEST(Envelope, AHeldSustainLoopCanRaiseAVoiceAtZeroAgain)
{
    // IT stepping: a sustain loop over points 1..3 that passes 0 on its way back to 64.
    TMivoXMEnvelope e;
    Points(e, {{0, 0}, {2, 64}, {4, 0}, {6, 0}, {8, 0}});
    e.FSustain = true;
    e.FSustainPoint = 1;
    e.FSustainEnd = 3;
    TMivoXMEnvelopeHandler h;
    h.FEnvelope = &e;
    h.FHeld = true;
    h.SetPosition(0);
    for (int t = 0; t < 6; ++t)
        h.StepImpulse();
    EXPECT_EQ(h.StepImpulse(), 0); // position 6, point 3
    EXPECT_FALSE(h.StaysAtZero()) << "the held loop goes back to 64";
    h.FHeld = false;
    EXPECT_TRUE(h.StaysAtZero());
}
