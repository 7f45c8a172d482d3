/*
 * Checks the resonant filter: the module's cutoff-to-frequency mapping, the coefficients
 * SetupFilter derives, how ExecuteMacro and RunMacro read filter macros, and how smooth macros and
 * notes change the filter during playback. The first tests call the module and channel directly,
 * without playing; the last three play songs tick by tick.
 */
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivoxm;
using testing_support::Song;

TEST(Filter, CutoffToFrequencyTable)
{
    const int cutoffs[] = {0, 16, 32, 64, 96, 120, 127};
    // Both ranges give 131 at cutoff 0; the extended range climbs to 10671 at 127, against 5124.
    const int normal[] = {131, 208, 330, 831, 2093, 4186, 5124};
    const int extended[] = {131, 228, 397, 1202, 3644, 8372, 10671};
    Song s(1);
    for (int i = 0; i < 7; ++i) {
        s.M().FExtendedFilterRange = false;
        EXPECT_EQ(s.M().CutoffToFrequency(cutoffs[i], 256), normal[i]) << cutoffs[i];
        s.M().FExtendedFilterRange = true;
        EXPECT_EQ(s.M().CutoffToFrequency(cutoffs[i], 256), extended[i]) << cutoffs[i];
    }
    s.M().FSampleRate = 8000;
    s.M().FExtendedFilterRange = false;
    // At 8000 Hz, cutoff 127 is held at 4000, half the rate; 2093 lies below that and stays.
    EXPECT_EQ(s.M().CutoffToFrequency(127, 256), 4000);
    EXPECT_EQ(s.M().CutoffToFrequency(96, 256), 2093);
}

TEST(Filter, Coefficients)
{
    struct Case {
        int Cutoff, Resonance, Mode, A0, B0, B1;
    } cases[] = {{127, 0, 0, 619, 4639, -1162}, {64, 0, 0, 45, 7289, -3238}, {64, 0, 1, 4051, 7289, -3238},
                 {64, 127, 0, 56, 8067, -4027}};
    Song s(1);
    for (const Case& c : cases) {
        TMivoXMChannel& ch = s.Ch(0);
        ch.FCutoff = c.Cutoff;
        ch.FResonance = c.Resonance;
        ch.FFilterMode = c.Mode;
        // SetupFilter(true) must zero this nonzero history.
        ch.FFilterHistory = {1, 2, 3, 4};
        ch.SetupFilter(true);
        EXPECT_EQ(ch.FFilterA0, c.A0) << c.Cutoff << "/" << c.Resonance << "/" << c.Mode;
        EXPECT_EQ(ch.FFilterB0, c.B0);
        EXPECT_EQ(ch.FFilterB1, c.B1);
        EXPECT_TRUE(ch.FFilterActive);
        EXPECT_EQ(ch.FFilterHistory, (std::array<std::int32_t, 4>{}));
    }
}

TEST(Filter, Macros)
{
    Song s(1);
    TMivoXMChannel& ch = s.Ch(0);
    // Uppercase and lowercase F0F000z both set the cutoff to the parameter.
    ch.ExecuteMacro("F0F000z", 64, false);
    EXPECT_EQ(ch.FCutoff, 64);
    ch.ExecuteMacro("f0f000z", 65, false);
    EXPECT_EQ(ch.FCutoff, 65);
    // A macro that ends after F0F000 sets cutoff 0, not the parameter 99.
    ch.ExecuteMacro("F0F000\0\0", 99, false);
    EXPECT_EQ(ch.FCutoff, 0);
    // F0F00210 sets mode 1, F0F00220 leaves it at 1, and F0F00200 sets 0.
    ch.ExecuteMacro("F0F00210", 0, false);
    EXPECT_EQ(ch.FFilterMode, 1);
    ch.ExecuteMacro("F0F00220", 0, false);
    EXPECT_EQ(ch.FFilterMode, 1);
    ch.ExecuteMacro("F0F00200", 0, false);
    EXPECT_EQ(ch.FFilterMode, 0);
    ch.ExecuteMacro("F1F000z", 5, false); // not a filter macro
    EXPECT_EQ(ch.FCutoff, 0);

    // Parameter 128 gives resonance 0, 143 gives 120, and 144 leaves the 120.
    ch.RunMacro(fx::Macro, 128);
    EXPECT_EQ(ch.FResonance, 0);
    ch.RunMacro(fx::Macro, 143);
    EXPECT_EQ(ch.FResonance, 120);
    ch.RunMacro(fx::Macro, 144);
    EXPECT_EQ(ch.FResonance, 120);
    // A macro with no text changes nothing, so the cutoff stays 0.
    ch.FActiveMacro = 1; // empty by default
    ch.RunMacro(fx::Macro, 10);
    EXPECT_EQ(ch.FCutoff, 0);
}

TEST(Filter, SmoothMacroReachesTheValueOnTheLastTick)
{
    // (tick + 1) x step + start, rounded halves to even: 0 -> 7 passes 3.5 at tick 2.
    struct Row {
        int From, To;
        std::vector<int> Cutoffs;
    } rows[] = {{0, 120, {20, 40, 60, 80, 100, 120}}, {0, 7, {1, 2, 3, 5, 6, 7}}, {7, 0, {6, 5, 4, 2, 1, 0}}};
    for (const Row& r : rows) {
        Song s(1);
        // The cutoff is set after Start, so the slide begins from From.
        s.Set(0, 0, 0, {0, 0, 0, fx::SmoothMacro, r.To});
        s.Start();
        s.Ch(0).FCutoff = r.From;
        std::vector<int> cutoffs;
        for (int t = 0; t < 6; ++t) {
            s.Ticks(1);
            cutoffs.push_back(s.Ch(0).FCutoff);
        }
        EXPECT_EQ(cutoffs, r.Cutoffs) << r.From << " -> " << r.To;
    }
}

TEST(Filter, SmoothMacroAtSpeedZeroSetsTheValue)
{
    Song s(1);
    s.Set(0, 0, 0, {0, 0, 0, fx::SmoothMacro, 100});
    // Speed 0 has no ticks to spread over, so the value is set at once.
    s.M().FInitialSpeed = 0;
    s.Start();
    s.Ch(0).FCutoff = 10;
    s.Ticks(1);
    EXPECT_EQ(s.Ch(0).FCutoff, 100);
}

TEST(Filter, NoteResetsFilterWhenAsked)
{
    Song s(1);
    s.Instrument(1);
    s.M().FInitialSpeed = 1;
    // At speed 1, rows 0, 1 and 2 fall on ticks 0, 1 and 2; the resonance switches the filter on.
    s.Set(0, 0, 0, {49, 1, 0, fx::SetResonance, 40});
    // Row 1's X9D lets row 2's note switch the filter off again.
    s.Set(0, 1, 0, {0, 0, 0, fx::ExtraFine, 0x9D});
    s.Set(0, 2, 0, {49, 0, 0, 0, 0});
    s.Start();
    s.Ticks(1);
    EXPECT_TRUE(s.Ch(0).FFilterActive);
    s.Ticks(2);
    EXPECT_FALSE(s.Ch(0).FFilterActive);
}
