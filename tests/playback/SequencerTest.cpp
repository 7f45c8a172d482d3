/*
 * Tests how the sequencer walks through orders and rows: jumps, breaks, loops, speed and tempo,
 * row delays, the wrap at the song's end, and song lengths that cannot play. Rows() reads
 * FPlayedOrder and FPlayedRow on every tick where FTick is 0, so each pair marks the start of one
 * row. ThreePatterns() plays orders 0, 1 and 2 at speed 1, so every tick starts a row. Tests that
 * change cells after Start still see those cells, because a row's cells are read when the row
 * plays; a new initial speed only takes effect after another Start.
 */
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace mivoxm;
using testing_support::Song;

namespace {

// The (order, row) of each new row over the next n ticks.
std::vector<std::pair<int, int>> Rows(Song& s, int Ticks)
{
    std::vector<std::pair<int, int>> rows;
    for (int t = 0; t < Ticks; ++t) {
        s.Ticks(1);
        // A tick whose FTick is 0 has just started a row.
        if (s.M().FTick == 0)
            rows.emplace_back(s.M().FPlayedOrder, s.M().FPlayedRow);
    }
    return rows;
}

Song ThreePatterns(int Rows = 4)
{
    Song s(2);
    for (int p = 0; p < 3; ++p)
        s.Pattern(p, Rows);
    // Pattern p plays at order p, so each order's index matches its pattern here.
    s.Orders({0, 1, 2});
    // Speed 1 makes each tick a row. Start is called here, so a caller that changes the initial
    // speed afterwards must call Start again.
    s.M().FInitialSpeed = 1;
    s.Start();
    return s;
}

using R = std::vector<std::pair<int, int>>;

} // namespace

TEST(Sequencer, FirstTickPlaysRowZero)
{
    Song s(1);
    s.Set(0, 0, 0, {49, 0, 0, 0, 0});
    s.Start();
    s.Ticks(1);
    EXPECT_EQ(s.M().FTick, 0);
    EXPECT_EQ(s.Ch(0).FNote, 49);
    // On tick 0 the row's note has already been read into the channel.
    EXPECT_EQ(s.M().FRow, 1); // already names the next row
}

TEST(Sequencer, PatternsWithoutRowsAreSkipped)
{
    Song s = ThreePatterns(2);
    // Pattern 1 is given 0 rows, so order 1 is skipped and play goes from order 0 straight to
    // order 2.
    s.M().FPatterns[1]->SetSize(0, 2);
    EXPECT_EQ(Rows(s, 4), (R{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));
}

TEST(Sequencer, WrapToZeroRestoresSongState)
{
    Song s = ThreePatterns(1);
    // Set after Start, yet the wrap to order 0 still resets the tempo to 100. The wrap reads the
    // initial values afresh.
    s.M().FInitialTempo = 100;
    s.Ticks(1);
    s.M().FGlobalVolume = 10;
    s.M().FTempo = 200;
    s.Ch(0).FInstrument = s.M().FInstruments[1].get();
    s.Ch(0).FPanning = 3;
    // The wrap also resets global volume to 64 and each channel's panning to its channel setting.
    s.Ticks(3); // orders 1, 2, then the wrap to 0
    EXPECT_EQ(s.M().FPlayedOrder, 0);
    EXPECT_EQ(s.M().FGlobalVolume, 64);
    EXPECT_EQ(s.M().FTempo, 100);
    EXPECT_EQ(s.Ch(0).FPanning, s.M().FChannelSettings[0].Panning);

    Song r = ThreePatterns(1);
    // When the song wraps to a restart position other than 0, it keeps the song state: the global
    // volume stays 10.
    r.M().FRestartPosition = 1;
    r.Ticks(1);
    r.M().FGlobalVolume = 10;
    r.Ticks(3);
    EXPECT_EQ(r.M().FPlayedOrder, 1);
    EXPECT_EQ(r.M().FGlobalVolume, 10);
}

TEST(Sequencer, Jumps)
{
    struct Case {
        const char* What;
        std::vector<std::pair<int, TMivoXMPatternNote>> Row1; // channel, cell on order 0 row 1
        R Expected;
    } cases[] = {
        {"break to row 2", {{0, {0, 0, 0, fx::PatternBreak, 0x02}}}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"break is decimal", {{0, {0, 0, 0, fx::PatternBreak, 0x10}}}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"break past the end", {{0, {0, 0, 0, fx::PatternBreak, 0x07}}}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"position jump", {{1, {0, 0, 0, fx::PositionJump, 2}}}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"jump then break", {{0, {0, 0, 0, fx::PositionJump, 2}}, {1, {0, 0, 0, fx::PatternBreak, 3}}}, {{0, 0}, {0, 1}, {2, 3}, {0, 0}}},
        // A jump to the right of a break drops the break's row (ProTracker and FastTracker 2).
        {"break then jump", {{0, {0, 0, 0, fx::PatternBreak, 3}}, {1, {0, 0, 0, fx::PositionJump, 2}}}, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"jump past the song", {{0, {0, 0, 0, fx::PositionJump, 9}}}, {{0, 0}, {0, 1}, {0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        Song s = ThreePatterns(4);
        // Each case puts its cells on order 0, row 1. Breaks take decimal rows, and a target row
        // past the end goes to row 0 of the order after the next.
        for (const auto& [channel, cell] : c.Row1)
            s.Set(0, 1, channel, cell);
        EXPECT_EQ(Rows(s, 4), c.Expected) << c.What;
    }
}

TEST(Sequencer, PatternLoopPlaysTheRowsAgain)
{
    Song s = ThreePatterns(4);
    s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0x60});
    // E60 marks row 1 and E62 repeats it twice, so rows 1 and 2 play three times in all before row
    // 3.
    s.Set(0, 2, 0, {0, 0, 0, fx::Extended, 0x62});
    // (The next pattern starts at the E60's row: see LoopStartBeginsTheNextPatternInXm.)
    EXPECT_EQ(Rows(s, 9), (R{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 1}}));
    EXPECT_EQ(s.Ch(0).FLoopCount, 0); // the loop has ended
}

// FastTracker 2 starts the next pattern at the row of the last E60 when play reaches the
// pattern's end; ProTracker at row 0. A break names its own row.
TEST(Sequencer, LoopStartBeginsTheNextPatternInXm)
{
    struct Case {
        const char* What;
        const TMivoXMRules* Rules;
        bool Break;
        R Expected;
    } cases[] = {
        {"XM", &kXmRules, false, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 0}}},
        {"MOD", &kModRules, false, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"XM, break", &kXmRules, true, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        Song s = ThreePatterns(4);
        // Copies the whole rule set.
        s.M().FRules = *c.Rules;
        s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0x60});
        s.Set(0, 2, 0, {0, 0, 0, fx::Extended, 0x61});
        if (c.Break)
            s.Set(0, 3, 1, {0, 0, 0, fx::PatternBreak, 0});
        EXPECT_EQ(Rows(s, 10), c.Expected) << c.What;
    }
}

// Fxx below 0x20 sets the speed, 0x20 and above the tempo (F20 is 32 BPM).
TEST(Sequencer, F20IsATempo)
{
    for (const TMivoXMRules* rules : {&kModRules, &kXmRules}) {
        Song s = ThreePatterns(4);
        s.M().FRules = *rules;
        s.Set(0, 0, 0, {0, 0, 0, fx::SpeedTempo, 0x20});
        s.Set(0, 1, 0, {0, 0, 0, fx::SpeedTempo, 0x1F});
        // Row 0's F20 sets tempo 32 while the speed stays 1; row 1's F1F then sets speed 31.
        s.Ticks(1);
        EXPECT_EQ(s.M().FTempo, 32);
        EXPECT_EQ(s.M().FSpeed, 1);
        s.Ticks(1);
        EXPECT_EQ(s.M().FSpeed, 31);
        EXPECT_EQ(s.M().FTempo, 32);
    }
}

TEST(Sequencer, SpeedZeroMakesEveryTickARow)
{
    Song s = ThreePatterns(4);
    s.Set(0, 0, 0, {0, 0, 0, fx::SpeedTempo, 0});
    s.Set(0, 1, 0, {0, 0, 0, fx::VolumeSlide, 0x10});
    // Set after Start. The 0x10 slide would raise it on later ticks if any ran.
    s.Ch(0).FVolume = 10;
    EXPECT_EQ(Rows(s, 3), (R{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(s.Ch(0).FVolume, 10); // later-tick effects never run
}

TEST(Sequencer, PatternDelayRepeatsTheRowsTicks)
{
    Song s = ThreePatterns(4);
    s.M().FInitialSpeed = 3;
    // Start again so that the new initial speed of 3 takes effect.
    s.Start();
    s.Set(0, 0, 0, {0, 0, 0, fx::Extended, 0xE2});
    s.Set(0, 0, 1, {0, 0, 0, fx::Extended, 0xE5}); // the last delay on the row decides
    std::vector<std::pair<int, int>> rows;
    int ticks = 0;
    // The loop stops after the tick that starts the second row. Row 0 took (5 + 1) x 3 = 18 ticks,
    // and the count includes that tick.
    for (; ticks < 30 && rows.size() < 2; ++ticks) {
        s.Ticks(1);
        if (s.M().FTick == 0)
            rows.emplace_back(s.M().FPlayedOrder, s.M().FPlayedRow);
    }
    EXPECT_EQ(ticks, 19); // row 0 lasted (5 + 1) x 3 ticks
}

TEST(Sequencer, UnplayableSongIsSilentAndEnds)
{
    Song s(1);
    // Every order names pattern 0, which has no rows, so no order can play, whatever the restart
    // position.
    s.M().FPatterns[0]->SetSize(0, 1);
    s.Orders({0, 0, 0});
    s.M().FRestartPosition = 1;
    s.Start();
    s.Ticks(10);
    EXPECT_TRUE(s.M().Silent());
    Song none(1);
    // A song length of 0 must also give silence.
    none.M().FSongLength = 0;
    none.Start();
    none.Ticks(3);
    EXPECT_TRUE(none.M().Silent());
}

TEST(Sequencer, OutOfRangeSongLengthAndRestart)
{
    Song s(1);
    s.Pattern(0, 1);
    s.M().FSongLength = 100000;
    s.M().FRestartPosition = 5000;
    s.Start();
    // The played order must stay inside the order list however large the length and restart
    // position are.
    s.Ticks(6 * 300); // walks the whole 256-entry list and wraps
    EXPECT_FALSE(s.M().Silent());
    EXPECT_LT(s.M().FPlayedOrder, 256);
}
