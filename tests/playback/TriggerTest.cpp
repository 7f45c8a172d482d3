#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

using namespace mivoxm;
using testing_support::Song;

namespace {

// A song with instruments 1 and 2 (volumes 40 and 20), a playing note on channel 0 at row
// 0, and the cell under test at row 1.
Song WithPlayingNote(TMivoXMPatternNote Row1)
{
    Song s(1);
    s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
    s.Instrument(2, std::vector<std::int32_t>(64, 2000), 20);
    s.M().FInitialSpeed = 2;
    s.Set(0, 0, 0, {49, 1, 0, 0, 0});
    s.Set(0, 1, 0, Row1);
    s.Start();
    s.Ticks(2);
    s.Ch(0).FVolume = 33;
    s.Ch(0).FPosition = 5 * kOneFrame;
    s.Ticks(1);
    return s;
}

} // namespace

TEST(Trigger, Combinations)
{
    {
        Song s = WithPlayingNote({61, 2, 0, 0, 0}); // note and instrument
        EXPECT_EQ(s.Ch(0).FSample, &s.SampleOf(2));
        EXPECT_EQ(s.Ch(0).FVolume, 20);
        EXPECT_EQ(s.Ch(0).FPosition, 0);
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(60, 0));
    }
    {
        Song s = WithPlayingNote({61, 0, 0, 0, 0}); // note alone: volume kept
        EXPECT_EQ(s.Ch(0).FSample, &s.SampleOf(1));
        EXPECT_EQ(s.Ch(0).FVolume, 33);
        EXPECT_EQ(s.Ch(0).FPosition, 0);
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(60, 0));
    }
    {
        Song s = WithPlayingNote({0, 1, 0, 0, 0}); // instrument alone: defaults, position goes on
        EXPECT_TRUE(s.Ch(0).FActive);
        EXPECT_EQ(s.Ch(0).FVolume, 40);
        EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame);
    }
    {
        Song s = WithPlayingNote({61, 2, 0, fx::TonePortamento, 0}); // portamento: only the target moves
        EXPECT_EQ(s.Ch(0).FSample, &s.SampleOf(1));
        EXPECT_EQ(s.Ch(0).FTargetPeriod, s.M().NoteToPeriod(60, 0));
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(48, 0));
        EXPECT_EQ(s.Ch(0).FNoteNumber, 60); // relative note + note - 1, as for any note
        EXPECT_EQ(s.Ch(0).FVolume, 40); // defaults still apply, from the sample that keeps playing
        EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame);
    }
    {
        Song s = WithPlayingNote({97, 0, 0, 0, 0}); // key-off
        EXPECT_TRUE(s.Ch(0).FKeyOff);
        EXPECT_FALSE(s.Ch(0).FVolumeEnvelope.FHeld);
    }
    {
        Song s = WithPlayingNote({0, 7, 0, 0, 0}); // an empty instrument slot alone stops nothing
        EXPECT_EQ(s.Ch(0).FInstrument, s.M().FInstruments[1].get());
        EXPECT_TRUE(s.Ch(0).FActive);
        EXPECT_EQ(s.Ch(0).FVolume, 40); // the playing sample's volume
        EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame);
    }
    {
        Song s = WithPlayingNote({61, 7, 0, 0, 0}); // a note beside it falls silent
        EXPECT_EQ(s.Ch(0).FInstrument, nullptr);
        EXPECT_FALSE(s.Ch(0).FActive);
    }
    {
        Song s = WithPlayingNote({150, 0, 0, 0, 0}); // notes 98..255 are no notes
        EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame);
    }
}

TEST(Trigger, PortamentoOnAFreshChannelStartsTheNote)
{
    Song s(1);
    s.Instrument(1);
    s.Set(0, 0, 0, {49, 1, 0, fx::TonePortamento, 4});
    s.Start();
    s.Ticks(1);
    EXPECT_TRUE(s.Ch(0).FActive);
    EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(48, 0));
}

TEST(Trigger, NoteStartHandsTheOldLevelToClickRemoval)
{
    Song s = WithPlayingNote({0, 0, 0, 0, 0});
    s.Ch(0).FDeclickLeft = 1234;
    s.Ch(0).FDeclickRight = -55;
    s.Set(0, 2, 0, {49, 0, 0, 0, 0});
    s.Ticks(2);
    EXPECT_EQ(s.M().FDeclickLeft, 1234);
    EXPECT_EQ(s.M().FDeclickRight, -55);
    EXPECT_EQ(s.Ch(0).FDeclickLeft, 0);
    EXPECT_EQ(s.Ch(0).FRampVolumeLeft, 0);
}

TEST(Trigger, DelayedNoteWithInstrumentKeepsTheWrittenVolume)
{
    Song s(1);
    s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
    s.M().FInitialSpeed = 6;
    s.Set(0, 0, 0, {49, 1, 0x20, fx::Extended, 0xD3}); // the note and volume 16 at tick 3
    s.Start();
    s.Ticks(3);
    EXPECT_EQ(s.Ch(0).FVolume, 0);
    EXPECT_FALSE(s.Ch(0).FActive);
    s.Ticks(1);
    EXPECT_EQ(s.Ch(0).FVolume, 16); // the default 40 is set at tick 3, then the written 16
    EXPECT_TRUE(s.Ch(0).FActive);
}

TEST(Trigger, DelayBeyondTheRowNeverStarts)
{
    Song s(1);
    s.Instrument(1);
    s.M().FInitialSpeed = 3;
    s.Set(0, 0, 0, {49, 1, 0x30, fx::Extended, 0xD5});
    s.Start();
    s.Ticks(3);
    EXPECT_EQ(s.Ch(0).FVolume, 0); // nor does its volume column act
    EXPECT_FALSE(s.Ch(0).FActive);
}

TEST(Trigger, NoteAfterKeyOffKeepsTheEnvelopesAndStaysReleased)
{
    Song s(1);
    TMivoXMInstrument& in = s.Instrument(1);
    in.FFadeout = 2 * 1000;
    in.FVolumeEnvelope.FEnabled = true;
    in.FVolumeEnvelope.FCount = 2;
    in.FVolumeEnvelope.FPoints[0] = {0, 64};
    in.FVolumeEnvelope.FPoints[1] = {100, 64};
    s.M().FInitialSpeed = 2;
    s.Set(0, 0, 0, {49, 1, 0, 0, 0});
    s.Set(0, 1, 0, {97, 0, 0, 0, 0});
    s.Set(0, 2, 0, {50, 0, 0, 0, 0});
    s.Start();
    s.Ticks(4);
    const int faded = s.Ch(0).FFadeout;
    EXPECT_LT(faded, 65536);
    s.Ticks(1);
    EXPECT_FALSE(s.Ch(0).FVolumeEnvelope.FHeld);
    EXPECT_EQ(s.Ch(0).FFadeout, faded - 2000);
    EXPECT_EQ(s.Ch(0).FVolumeEnvelope.FPosition, 5); // not restarted: a bare note keeps them
}
