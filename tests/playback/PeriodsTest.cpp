#include "tests/support/ModuleBuilder.h"
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mivoxm;
using testing_support::Song;

TEST(Periods, TableAtFinetuneZero)
{
    struct Row {
        int N, Linear, LinearHz, Amiga, AmigaHz;
    } rows[] = {{1, 7616, 554, 25854, 553},     {24, 6144, 2091, 6848, 2090},    {36, 5376, 4182, 3424, 4181},
                {48, 4608, 8363, 1712, 8363},   {49, 4544, 8860, 1615, 8865},    {60, 3840, 16726, 856, 16726},
                {72, 3072, 33452, 428, 33452},  {96, 1536, 133808, 107, 133808}, {119, 64, 505192, 28, 511337},
                {132, 1, 534749, 13, 1101342}};
    Song linear(1, true), amiga(1, false);
    for (const Row& r : rows) {
        EXPECT_EQ(linear.M().NoteToPeriod(r.N, 0), r.Linear) << r.N;
        EXPECT_EQ(linear.M().PeriodToFrequency(r.Linear, 0), r.LinearHz) << r.N;
        EXPECT_EQ(amiga.M().NoteToPeriod(r.N, 0), r.Amiga) << r.N;
        EXPECT_EQ(amiga.M().PeriodToFrequency(r.Amiga, 0), r.AmigaHz) << r.N;
    }
}

TEST(Periods, FinetuneEdges)
{
    Song linear(1, true), amiga(1, false);
    EXPECT_EQ(linear.M().NoteToPeriod(48, -1), 4608);
    EXPECT_EQ(linear.M().NoteToPeriod(48, -128), 4672);
    EXPECT_EQ(linear.M().NoteToPeriod(48, 127), 4545);
    EXPECT_EQ(amiga.M().NoteToPeriod(48, -128), 1813);
    EXPECT_EQ(amiga.M().NoteToPeriod(48, 127), 1616);
    EXPECT_EQ(linear.M().NoteToPeriod(120, 0), 1);
    EXPECT_EQ(linear.M().NoteToPeriod(500, 0), 1);    // clamped to 132
    EXPECT_EQ(linear.M().NoteToPeriod(-5, 0), 7616);  // clamped to 1
}

TEST(Periods, PeriodToNote)
{
    Song linear(1, true);
    EXPECT_EQ(linear.M().PeriodToNote(4608, 0), 48);
    EXPECT_EQ(linear.M().PeriodToNote(4600, 0), 49); // the note at or just above the pitch
    EXPECT_EQ(linear.M().PeriodToNote(9000, 0), 1);
    EXPECT_EQ(linear.M().PeriodToNote(0, 0), 120);
}

TEST(Periods, AmigaDeltaAndSign)
{
    Song amiga(1, false);
    EXPECT_EQ(amiga.M().PeriodToFrequency(100, -100), 1);
    EXPECT_LT(amiga.M().PeriodToFrequency(100, -200), 0);
    EXPECT_LT(amiga.M().PeriodToFrequency(1712, 10), 8363); // a positive delta lowers the pitch
    Song linear(1, true);
    EXPECT_GT(linear.M().PeriodToFrequency(4608, 10), 8363); // ... and raises it in linear mode
}

TEST(Periods, IncrementAtTheOutputRate)
{
    Song song(1, true);
    song.Instrument(1);
    song.Set(0, 0, 0, {49, 1, 0, 0, 0});
    song.Start();
    song.Ticks(1);
    EXPECT_EQ(song.Ch(0).FFrequency, 8363);
    EXPECT_EQ(song.Ch(0).FIncrement >> 32, 0);
    EXPECT_EQ(song.Ch(0).FIncrement, (std::int64_t{8363} << 32) / 44100);
}

namespace {

// The frequency the mixer plays a channel at, from its increment.
double PlayedHz(const TMivoXMChannel& c) { return static_cast<double>(c.FIncrement) * 44100.0 / 4294967296.0; }

} // namespace

// A MOD plays at the PAL Amiga's clock: period 428 (C-2) sounds at 3546895 / 428 Hz.
TEST(Periods, ModPitchFromThePalClock)
{
    testing_support::ModBuilder b;
    b.Samples.push_back({std::vector<std::int8_t>(64, 40)});
    b.AddPattern();
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    Song s(4);
    ASSERT_TRUE(s.M().LoadFromMemory(b.Build()));
    s.Start();
    s.Ticks(1);
    EXPECT_EQ(s.Ch(0).FPeriod, 4 * 428);
    EXPECT_EQ(s.Ch(0).FFrequency, 8287);
    EXPECT_NEAR(PlayedHz(s.Ch(0)), 8287.0, 0.1);

    Song xm(1, false); // an XM in Amiga mode keeps FastTracker 2's pitch: C-4 at 8363 Hz
    xm.Instrument(1);
    xm.Set(0, 0, 0, {49, 1, 0, 0, 0});
    xm.Start();
    xm.Ticks(1);
    EXPECT_EQ(xm.Ch(0).FPeriod, 1712);
    EXPECT_EQ(xm.Ch(0).FFrequency, 8363);
}

// Slides with Amiga periods move in ProTracker's units (4 of ours), and in a MOD they stop at
// ProTracker's limits, periods 113 (B-3) and 856 (C-1). Cell notes: 49 is C-2 (428), 61 C-3
// (214), 72 B-3, 38 C#1 (808). Speed 6: a row slides on 5 ticks.
TEST(Periods, AmigaSlidesInProTrackerUnits)
{
    struct Case {
        const char* What;
        bool Mod;
        std::vector<TMivoXMPatternNote> Rows; // rows 0, 1, ... of channel 0
        int Ticks;                            // ticks played before the probe
        int Period;                           // ours, 4 x ProTracker's
        int Hz;
    } cases[] = {
        {"1xx: 5 x 0x10 units up from C-2", true, {{49, 1, 0, fx::PortamentoUp, 0x10}}, 6, 4 * (428 - 80), 14187580 / 1392},
        {"2xx: 5 x 0x10 units down from C-2", true, {{49, 1, 0, fx::PortamentoDown, 0x10}}, 6, 4 * (428 + 80),
         14187580 / 2032},
        {"E1x and E2x move y units once", true, {{49, 1, 0, fx::Extended, 0x13}, {0, 0, 0, fx::Extended, 0x21}}, 12,
         4 * (428 - 2), 14187580 / 1704},
        {"3xx glides C-2 to C-3 (214 units) in one row at 0x2B and lands on C-3", true,
         {{49, 1, 0, 0, 0}, {61, 0, 0, fx::TonePortamento, 0x2B}}, 12, 4 * 214, 16574},
        {"... and is 4 x 0x2B short of it a tick before", true, {{49, 1, 0, 0, 0}, {61, 0, 0, fx::TonePortamento, 0x2B}},
         11, 4 * (428 - 4 * 0x2B), 14187580 / 1024},
        {"a MOD's 1xx stops at B-3 (113)", true, {{72, 1, 0, fx::PortamentoUp, 0x20}}, 6, 4 * 113, 31388},
        {"a MOD's 2xx stops at C-1 (856)", true, {{38, 1, 0, fx::PortamentoDown, 0x20}}, 6, 4 * 856, 4143},
        {"an Amiga-mode XM's 1xx slides on past B-3", false, {{72, 1, 0, fx::PortamentoUp, 0x08}}, 6, 453 - 4 * 5 * 0x08,
         14317456 / 293},
    };
    for (const Case& c : cases) {
        Song s(1, false);
        s.M().FRules = c.Mod ? kModRules : kXmRules;
        s.Instrument(1);
        for (std::size_t r = 0; r < c.Rows.size(); ++r)
            s.Set(0, static_cast<int>(r), 0, c.Rows[r]);
        s.Start();
        s.Ticks(c.Ticks);
        EXPECT_EQ(s.Ch(0).FPeriod, c.Period) << c.What;
        EXPECT_EQ(s.Ch(0).FFrequency, c.Hz) << c.What;
    }
}
