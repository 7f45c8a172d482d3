/*
 * Tests the numbered effects one at a time. Each test builds a Fixture: one channel, a C-4 on row
 * 0 from instrument 1 at volume 32, and the cell under test on row 1. The constructor plays all of
 * row 0, so the next tick is row 1's tick 0. Each then records a channel value after every tick,
 * and the tests compare these with values traced from the effect parameter. Some tests change
 * channel or module fields between ticks to set up a state first.
 */
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivoxm;
using testing_support::Song;

namespace {

// A sounding note on channel 0 (instrument 1, volume 32) and the cell under test on row 1.
struct Fixture {
    Song S{1};
    explicit Fixture(TMivoXMPatternNote Row1, int Speed = 6, bool Linear = true)
    {
        // Slide mode and speed must be set before Start, which reads them.
        S.M().FLinearSlides = Linear;
        S.Instrument(1, std::vector<std::int32_t>(64, 1000), 32);
        S.M().FInitialSpeed = static_cast<std::uint8_t>(Speed);
        S.Set(0, 0, 0, {49, 1, 0, 0, 0});
        S.Set(0, 1, 0, Row1);
        S.Start();
        // Plays exactly the Speed ticks of row 0, leaving the song at row 1's tick 0.
        S.Ticks(Speed);
    }
    TMivoXMChannel& Ch() { return S.Ch(0); }
    // Runs one tick and answers a channel value.
    template <typename F>
    std::vector<int> Each(int Ticks, F Read)
    {
        // The tick runs before the read, so a first call's first value is row 1's tick 0.
        std::vector<int> v;
        for (int t = 0; t < Ticks; ++t) {
            S.Ticks(1);
            v.push_back(Read(Ch()));
        }
        return v;
    }
};

auto Volume = [](TMivoXMChannel& c) { return static_cast<int>(c.FVolume); };
auto Delta = [](TMivoXMChannel& c) { return c.FPeriodDelta; };
auto VolumeDelta = [](TMivoXMChannel& c) { return c.FVolumeDelta; };

} // namespace

TEST(Effects, SpeedAndTempo)
{
    // F00 gives speed 0, F1F (31) is still speed, and F20 (32) becomes a tempo while the speed
    // stays 6.
    Fixture a({0, 0, 0, fx::SpeedTempo, 0});
    a.S.Ticks(1);
    EXPECT_EQ(a.S.M().FSpeed, 0);
    Fixture b({0, 0, 0, fx::SpeedTempo, 31});
    b.S.Ticks(1);
    EXPECT_EQ(b.S.M().FSpeed, 31);
    Fixture c({0, 0, 0, fx::SpeedTempo, 32}); // F20 is 32 BPM
    c.S.Ticks(1);
    EXPECT_EQ(c.S.M().FTempo, 32);
    EXPECT_EQ(c.S.M().FSpeed, 6);
}

TEST(Effects, SetVolumeAboveRangeIsClampedAndStored)
{
    // C50 asks for 80, and the volume is held at 64.
    Fixture f({0, 0, 0, fx::SetVolume, 0x50});
    f.S.Ticks(1);
    EXPECT_EQ(f.Ch().FVolume, 64);
}

TEST(Effects, VolumeSlides)
{
    Fixture a({0, 0, 0, fx::VolumeSlide, 0x1F}); // 1 - 15 = -14 per later tick
    // Tick 0 keeps 32; later ticks go 18, 4, then 0 instead of -10.
    EXPECT_EQ(a.Each(4, Volume), (std::vector<int>{32, 18, 4, 0}));
    // The column's +5 and the fine slide's +2 both act on tick 0: 32 + 7 = 39, then no change.
    Fixture b({0, 0, 0x95, fx::Extended, 0xA2}); // volume column +5, fine slide +2, both on tick 0
    EXPECT_EQ(b.Each(2, Volume), (std::vector<int>{39, 39}));
    Fixture c({0, 0, 0x62, 0, 0}); // volume column slide down 2 on later ticks
    EXPECT_EQ(c.Each(3, Volume), (std::vector<int>{32, 30, 28}));
}

TEST(Effects, EffectMemorySurvivesAReset)
{
    // Up 3 in linear periods moves 4 x 3 = 12 units on the one later tick covered by these two.
    Fixture f({0, 0, 0, fx::PortamentoUp, 3});
    f.S.Ticks(2);
    const int slid = f.Ch().FPeriod;
    EXPECT_EQ(slid, f.S.M().NoteToPeriod(48, 0) - 12);
    // Parameter 0 reuses the remembered 3, and Start must not erase that memory; the 8 ticks are
    // row 0's 6 plus row 1's ticks 0 and 1.
    f.S.Set(0, 1, 0, {0, 0, 0, fx::PortamentoUp, 0});
    f.S.Start();
    f.S.Ticks(8);
    EXPECT_EQ(f.Ch().FPortamentoUp, 3);
    EXPECT_EQ(f.Ch().FPeriod, f.S.M().NoteToPeriod(48, 0) - 12);
}

TEST(Effects, VibratoWaves)
{
    Fixture square({0, 0, 0, fx::Extended, 0x42}); // square waveform
    // With speed 0 and depth 15, the square's 255 gives 255 x 15 / 128 = 29, times 4 for linear
    // periods: -116 on tick 1.
    square.S.Set(0, 2, 0, {0, 0, 0, fx::Vibrato, 0x0F});
    square.S.Ticks(6);
    EXPECT_EQ(square.Each(2, Delta), (std::vector<int>{0, -116})); // linear periods: down is negative
    Fixture sine({0, 0, 0, fx::Vibrato, 0x8F}); // speed 8: positions 0, 8, 16 ... from the second tick
    EXPECT_EQ(sine.Each(4, Delta), (std::vector<int>{0, 0, -(181 * 15 / 128) * 4, -(256 * 15 / 128) * 4}));
    // Tick 0 does not step, and the value read on tick 1 is still 0.
    Fixture column({0, 0, 0xB4, 0, 0}); // volume-column vibrato steps only on later ticks
    column.Ch().FVibratoSpeed = 16;
    EXPECT_EQ(column.Each(2, Delta), (std::vector<int>{0, 0}));
}

TEST(Effects, TremoloAndTremor)
{
    Fixture tremolo({0, 0, 0, fx::Extended, 0x72}); // square tremolo
    tremolo.S.Set(0, 2, 0, {0, 0, 0, fx::Tremolo, 0x14});
    tremolo.S.Ticks(6);
    // Depth 4 on the square's 255 gives 255 x 4 / 64 = 15 from tick 1 on.
    EXPECT_EQ(tremolo.Each(3, VolumeDelta), (std::vector<int>{0, 255 * 4 / 64, 255 * 4 / 64}));
    Fixture negative({0, 0, 0, fx::Extended, 0x72});
    negative.S.Set(0, 2, 0, {0, 0, 0, fx::Tremolo, 0x84});
    negative.S.Ticks(6);
    negative.S.Ticks(6); // positions 0, 8, 16, 24, then 32: the square's negative half
    EXPECT_EQ(negative.Ch().FVolumeDelta, -255 * 4 / 64);
    // 32 - 15 = 17, scaled as 4096 x 17 / 64 / 2 = 544.
    EXPECT_EQ(negative.Ch().FFinalVolume, 4096 * (32 - 15) / 64 / 2); // below the volume of 32

    Fixture tremor({0, 0, 0, fx::Tremor, 0x21}); // 2 ticks on, 1 off
    // -32 cancels the whole volume of 32 on each off tick; with x = 0, every tick is off.
    EXPECT_EQ(tremor.Each(6, VolumeDelta), (std::vector<int>{0, 0, -32, 0, 0, -32}));
    Fixture silent({0, 0, 0, fx::Tremor, 0x03});
    EXPECT_EQ(silent.Each(3, VolumeDelta), (std::vector<int>{-32, -32, -32}));
}

TEST(Effects, ArpeggioSteps)
{
    Fixture linear({0, 0, 0, fx::Arpeggio, 0x47}); // XM rules: step (6 - tick) mod 3
    // Semitones 4 and 7 give 4 x 64 = 256 and 7 x 64 = 448; tick 1 uses step 5 mod 3 = 2, which is
    // 448, and tick 2 uses step 1, which is 256.
    EXPECT_EQ(linear.Each(6, Delta), (std::vector<int>{0, 448, 256, 0, 448, 256}));
    Fixture amiga({0, 0, 0, fx::Arpeggio, 0x47}, 6, false);
    const int base = amiga.S.M().NoteToPeriod(48, 0);
    const std::vector<int> d = amiga.Each(3, Delta);
    // Tick 2 uses step 1, +4 semitones, so the delta equals the period gap to note index 52.
    EXPECT_EQ(d[2], amiga.S.M().NoteToPeriod(52, 0) - base);
    EXPECT_LT(d[2], 0); // a higher pitch is a smaller Amiga period
}

TEST(Effects, RetriggersAndCuts)
{
    Fixture e90({0, 0, 0, fx::Extended, 0x90});
    // E90 (a retrigger every 0 ticks) leaves the position at 7 frames.
    e90.Ch().FPosition = 7 * kOneFrame;
    e90.S.Ticks(3);
    EXPECT_EQ(e90.Ch().FPosition, 7 * kOneFrame);
    Fixture r({49, 0, 0, fx::MultiRetrigger, 0x62}); // every 2 ticks, volume x 2 / 3
    r.Ch().FVolume = 30;
    // Code 6 scales by 2/3 on the tick-2 retrigger: 30 becomes 20.
    EXPECT_EQ(r.Each(3, Volume), (std::vector<int>{30, 30, 20}));
    Fixture ec0({0, 0, 0, fx::Extended, 0xC0});
    // EC0 never cuts, while EC2 silences the note from tick 2.
    EXPECT_EQ(ec0.Each(6, Volume), (std::vector<int>(6, 32)));
    Fixture ec2({0, 0, 0, fx::Extended, 0xC2});
    EXPECT_EQ(ec2.Each(3, Volume), (std::vector<int>{32, 32, 0}));
}

TEST(Effects, RetriggerVolumeCodes)
{
    // Codes 1 to 5 subtract 1, 2, 4, 8 and 16; 6 gives x2/3; 7 gives x1/2; 9 to D add 1 to 16; E
    // gives x3/2; F gives x2; 0 and 8 leave 30.
    const int expected[16] = {30, 29, 28, 26, 22, 14, 20, 15, 30, 31, 32, 34, 38, 46, 45, 60};
    for (int code = 0; code < 16; ++code) {
        Fixture f({0, 0, 0, fx::MultiRetrigger, code << 4 | 1});
        f.S.Ticks(1);
        // The volume is set after tick 0, so the tick-1 retrigger (every 1 tick) applies its code
        // to 30 exactly once.
        f.Ch().FVolume = 30;
        f.S.Ticks(1);
        EXPECT_EQ(f.Ch().FVolume, std::min(expected[code], 64)) << code;
    }
}

TEST(Effects, SampleOffsetAndSoundControl)
{
    Fixture offset({49, 0, 0, fx::SampleOffset, 2});
    offset.S.Ticks(1);
    // O02 starts the new note 2 x 256 = 512 frames in.
    EXPECT_EQ(offset.Ch().FPosition, 512 * kOneFrame);
    Fixture surround({0, 0, 0, fx::ExtraFine, 0x90});
    surround.S.Ticks(1);
    EXPECT_TRUE(surround.Ch().FSurround);
    EXPECT_EQ(surround.Ch().FTargetVolumeRight, -surround.Ch().FTargetVolumeLeft);
    Fixture extra({0, 0, 0, fx::ExtraFine, 0x13});
    extra.S.Ticks(1);
    // The extra fine slide moves 3 units without the x4 of normal slides.
    EXPECT_EQ(extra.Ch().FPeriod, extra.S.M().NoteToPeriod(48, 0) - 3);
}

TEST(Effects, GlobalVolumeAndPanning)
{
    Fixture g({0, 0, 0, fx::GlobalVolumeSlide, 0x0A});
    g.S.M().FGlobalVolume = 50;
    // Down 10 on each later tick: 50, 40, 30.
    EXPECT_EQ(g.Each(3, [&](TMivoXMChannel&) { return g.S.M().FGlobalVolume; }), (std::vector<int>{50, 40, 30}));
    Fixture p({0, 0, 0, fx::PanningSlide, 0xF0});
    p.Ch().FPanning = 250;
    // Up 15 from 250 stops at 255.
    EXPECT_EQ(p.Each(3, [](TMivoXMChannel& c) { return c.FPanning; }), (std::vector<int>{250, 255, 255}));
}

TEST(Effects, TonePortamentoStopsAtTheTarget)
{
    Fixture f({61, 0, 0, fx::TonePortamento, 0xFF});
    f.S.Ticks(6);
    // Note 61 matches period index 60; parameter 0xFF reaches it within the row and does not pass
    // it.
    EXPECT_EQ(f.Ch().FPeriod, f.S.M().NoteToPeriod(60, 0));
    Fixture g({53, 0, 0, fx::TonePortamento, 0xFF}); // glissando moves a semitone a tick at most
    g.Ch().FGlissando = true;
    g.S.Ticks(2);
    // Tick 1 moves one semitone, from index 48 to 49.
    EXPECT_EQ(g.Ch().FPeriod, g.S.M().NoteToPeriod(49, 0));
    g.S.Ticks(4);
    // After 5 later ticks it would be at 53, but it stops at the target 52.
    EXPECT_EQ(g.Ch().FPeriod, g.S.M().NoteToPeriod(52, 0));
    Fixture down({37, 0, 0, fx::TonePortamento, 0xFF}); // and stops at the target going down too
    down.Ch().FGlissando = true;
    down.S.Ticks(6);
    // Five later ticks down, one semitone each: 48 goes to 43, short of the target 36.
    EXPECT_EQ(down.Ch().FPeriod, down.S.M().NoteToPeriod(43, 0));
}

TEST(Effects, SetFinetune)
{
    Fixture f({0, 0, 0, fx::Extended, 0x50}); // nibble 0 is -128 (y - 8), for the next note
    f.S.M().FRules.SetFinetuneHold = TSetFinetuneHold::UntilInstrumentNumber; // (XM's: NumberedNotesTest)
    f.S.Set(0, 2, 0, {49, 0, 0, 0, 0});
    f.S.Ticks(6);
    // Row 1 has no note, so the finetune waits; row 2's note (index 48) takes -128 on its tick 0.
    EXPECT_EQ(f.Ch().FFinetune, 0);
    EXPECT_EQ(f.Ch().FPeriod, f.S.M().NoteToPeriod(48, 0));
    f.S.Ticks(1);
    EXPECT_EQ(f.Ch().FFinetune, -128);
    EXPECT_EQ(f.Ch().FPeriod, f.S.M().NoteToPeriod(48, -128));
    f.S.Set(0, 3, 0, {49, 1, 0, 0, 0}); // an instrument number brings the sample's own back
    f.S.Ticks(6);
    EXPECT_EQ(f.Ch().FFinetune, 0);
}

TEST(Effects, SilentChannelUnderLongSlidesStaysDefined)
{
    // At speed 32, each tick slides 0xFF x 4 = 1020 units; 2.2 million ticks would pass 2^31.
    Fixture f({0, 0, 0, fx::PortamentoUp, 0xFF}, 32);
    f.Ch().FActive = false;
    for (int row = 0; row < 64; ++row)
        f.S.Set(0, row, 0, {0, 0, 0x7F, fx::PortamentoUp, 0xFF});
    f.Ch().FInstrument = nullptr;
    f.S.Ticks(2200000); // past what a 32-bit period could hold
    // The period stays at -(1 << 30) instead of overflowing, and the 0x7F column slide keeps the
    // volume above 0.
    EXPECT_EQ(f.Ch().FPeriod, -(1 << 30));
    EXPECT_GT(f.Ch().FVolume, 0);
}
