#include "tests/support/Song.h"

#include <gtest/gtest.h>

using testing_support::Song;

TEST(Periods, TableAtFinetuneZero)
{
    struct Row {
        int N, Linear, LinearHz, Amiga, AmigaHz;
    } rows[] = {{1, 7616, 554, 27392, 553},     {24, 6144, 2091, 7255, 2091},   {36, 5376, 4182, 3627, 4183},
                {48, 4608, 8363, 1813, 8369},   {49, 4544, 8860, 1712, 8863},   {60, 3840, 16726, 906, 16747},
                {72, 3072, 33452, 453, 33495},  {96, 1536, 133808, 113, 134278}, {119, 64, 505192, 30, 505781},
                {132, 1, 534749, 14, 1083818}};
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
    EXPECT_EQ(amiga.M().NoteToPeriod(48, -128), 1921);
    EXPECT_EQ(amiga.M().NoteToPeriod(48, 127), 1712);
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
    EXPECT_LT(amiga.M().PeriodToFrequency(1712, 10), 8863); // a positive delta lowers the pitch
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
