// Notes, note delays, key-offs and instrument numbers of numbered cells (XM, with MOD where a
// rule makes the two differ): when the envelopes restart, what a delayed row plays, how a
// key-off without a volume envelope fades, what a number that names no instrument does.
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivoxm;
using testing_support::Song;

namespace {

constexpr int kC4 = 49;

// Instrument 1 with a volume envelope falling slowly (its position is what the tests read),
// the sustain at its first point when asked, and a fade-out of 8192 a tick.
TMivoXMInstrument& SlowEnvelope(Song& s, bool Sustain = false)
{
    TMivoXMInstrument& in = s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
    TMivoXMEnvelope& e = in.FVolumeEnvelope;
    e.FEnabled = true;
    e.FCount = 2;
    e.FPoints[0] = {0, 64};
    e.FPoints[1] = {100, 0};
    e.FSustain = Sustain;
    e.FSustainPoint = 0;
    in.FFadeout = 2 * 4096;
    return in;
}

// A song at speed 2 whose channel 0 plays C-4 of instrument 1 on row 0 and Row1 on row 1.
Song NoteThenRow(TMivoXMPatternNote Row1, bool Sustain = false)
{
    Song s(1);
    s.M().FInitialSpeed = 2;
    SlowEnvelope(s, Sustain);
    s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});
    s.Set(0, 1, 0, Row1);
    return s;
}

} // namespace

TEST(NumberedNotes, OnlyAnInstrumentNumberOrANoteDelayRestartsTheEnvelopes)
{
    struct Row {
        const char* What;
        TMivoXMPatternNote Cell;
        int Ticks;    // played from the start
        int Position; // the volume envelope's position after them
    } rows[] = {
        {"a bare note goes on where the envelope is", {kC4 + 2, 0, 0, 0, 0}, 3, 3},
        {"a note with its instrument number starts it again", {kC4 + 2, 1, 0, 0, 0}, 3, 1},
        {"an instrument number alone starts it again", {0, 1, 0, 0, 0}, 3, 1},
        {"a delayed bare note starts it again on its tick", {kC4 + 2, 0, 0, fx::Extended, 0xD1}, 4, 1},
    };
    for (const Row& r : rows) {
        Song s = NoteThenRow(r.Cell);
        s.Start();
        s.Ticks(r.Ticks);
        EXPECT_EQ(s.Ch(0).FVolumeEnvelope.FPosition, r.Position) << r.What;
        EXPECT_TRUE(s.Ch(0).FActive) << r.What;
    }
}

TEST(NumberedNotes, ABareNoteAfterAKeyOffStaysReleased)
{
    Song s = NoteThenRow({97, 0, 0, 0, 0}, true);
    s.Set(0, 2, 0, {kC4 + 1, 0, 0, 0, 0});
    s.Start();
    s.Ticks(5);
    EXPECT_FALSE(s.Ch(0).FVolumeEnvelope.FHeld);
    EXPECT_EQ(s.Ch(0).FVolumeEnvelope.FPosition, 3); // held at 0 for two ticks, then on
    EXPECT_EQ(s.Ch(0).FFadeout, 65536 - 3 * 8192);
    EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(49, 0));
}

TEST(NumberedNotes, ADelayedRowWithoutANoteReplaysTheLastNoteByRule)
{
    for (const bool replays : {true, false}) {
        Song s(1);
        s.M().FInitialSpeed = 3;
        s.M().FRules.DelayedRowReplaysNote = replays;
        s.Instrument(1);
        s.Set(0, 0, 0, {kC4, 1, 0, fx::PortamentoUp, 0x10}); // slides away from C-4
        s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0xD1});
        s.Start();
        s.Ticks(3);
        const int slid = s.Ch(0).FPeriod;
        ASSERT_NE(slid, s.M().NoteToPeriod(48, 0));
        s.Ch(0).FPosition = 5 * kOneFrame; // (the mixer moves it; these tests run no mixer)
        s.Ticks(2); // row 1, tick 1
        if (replays) {
            EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(48, 0));
            EXPECT_EQ(s.Ch(0).FPosition, 0); // the sample started again
        } else {
            EXPECT_EQ(s.Ch(0).FPeriod, slid);
            EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame);
        }
    }
}

TEST(NumberedNotes, ADelayedKeyOff)
{
    // Without a volume envelope: silent; the panning beside it is not applied.
    {
        Song s(1);
        s.M().FInitialSpeed = 3;
        s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
        s.SampleOf(1).FPanning = 100;
        s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});
        s.Set(0, 1, 0, {97, 0, 0xC0, fx::Extended, 0xD1});
        s.Start();
        s.Ticks(4);
        EXPECT_EQ(s.Ch(0).FVolume, 40); // not yet
        s.Ticks(1);
        EXPECT_EQ(s.Ch(0).FVolume, 0);
        EXPECT_EQ(s.Ch(0).FPanning, 100);
    }
    // With one: the envelope starts again, key held, the fade-out full; a key-off on its row's
    // first tick releases it.
    for (const int delay : {0xD1, 0}) {
        Song s = NoteThenRow({97, 0, 0, delay == 0 ? 0 : fx::Extended, delay}, true);
        s.Start();
        s.Ticks(4);
        EXPECT_EQ(s.Ch(0).FVolumeEnvelope.FHeld, delay != 0) << delay;
        EXPECT_EQ(s.Ch(0).FKeyOff, delay == 0) << delay;
        EXPECT_EQ(s.Ch(0).FFadeout, delay != 0 ? 65536 : 65536 - 2 * 8192) << delay;
        if (delay != 0) {
            EXPECT_EQ(s.Ch(0).FVolumeEnvelope.FPosition, 0); // restarted at tick 1, held at its sustain
        }
    }
}

TEST(NumberedNotes, ADelayedNoteStartsBesideAVolumeColumnPortamento)
{
    Song s(1);
    s.M().FInitialSpeed = 3;
    s.Instrument(1);
    s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});
    s.Set(0, 1, 0, {kC4 + 12, 1, 0xFF, fx::Extended, 0xD1});
    s.Start();
    s.Ticks(4);
    s.Ch(0).FPosition = 5 * kOneFrame;
    s.Ticks(1);
    EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(60, 0));
    EXPECT_EQ(s.Ch(0).FPosition, 0);
}

TEST(NumberedNotes, AKeyOffWithoutAVolumeEnvelopeSilencesAndFades)
{
    struct Row {
        const char* What;
        TMivoXMPatternNote KeyOffRow, NextRow;
        int Volume; // after the next row's first tick
    } rows[] = {
        {"a later volume brings the note back, fading", {97, 0, 0, 0, 0}, {0, 0, 0x50, 0, 0}, 64},
        {"an instrument number beside the key-off brings back the sample's volume", {97, 1, 0, 0, 0}, {}, 40},
        {"without either the note stays silent", {97, 0, 0, 0, 0}, {}, 0},
    };
    for (const Row& r : rows) {
        Song s(1);
        s.M().FInitialSpeed = 2;
        s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40).FFadeout = 2 * 4096;
        s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});
        s.Set(0, 1, 0, r.KeyOffRow);
        s.Set(0, 2, 0, r.NextRow);
        s.Start();
        s.Ticks(5);
        EXPECT_EQ(s.Ch(0).FVolume, r.Volume) << r.What;
        EXPECT_TRUE(s.Ch(0).FKeyOff) << r.What;
        EXPECT_EQ(s.Ch(0).FFadeout, 65536 - 3 * 8192) << r.What;
        EXPECT_EQ(s.Ch(0).FFinalVolume > 0, r.Volume > 0) << r.What;
    }
}

TEST(NumberedNotes, AnInstrumentNumberNamingNoInstrumentStopsNothingAlone)
{
    for (const bool withSamples : {false, true}) {
        // Slot 7 stays empty; slot 8 is an instrument without samples.
        Song s(1);
        s.M().FInitialSpeed = 2;
        s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
        s.Instrument(8).FSamples[0].reset();
        const int number = withSamples ? 8 : 7;
        s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});
        s.Set(0, 1, 0, {0, number, 0, 0, 0});
        s.Set(0, 2, 0, {kC4, number, 0, 0, 0});
        s.Start();
        s.Ticks(2);
        s.Ch(0).FVolume = 10;
        s.Ch(0).FPosition = 5 * kOneFrame;
        s.Ticks(1);
        EXPECT_TRUE(s.Ch(0).FActive) << number;
        EXPECT_EQ(s.Ch(0).FInstrument, s.M().FInstruments[1].get()) << number;
        EXPECT_EQ(s.Ch(0).FVolume, 40) << number; // the playing sample's volume again
        EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame) << number;
        s.Ticks(2); // a note beside it falls silent
        EXPECT_FALSE(s.Ch(0).FActive && s.Ch(0).FSample) << number;
    }
}

TEST(NumberedNotes, SetEnvelopePositionMovesThePanningEnvelopeOnlyWithVolumeSustain)
{
    for (const bool sustain : {true, false}) {
        for (const bool rule : {true, false}) {
            Song s(1);
            TMivoXMInstrument& in = SlowEnvelope(s, sustain);
            TMivoXMEnvelope& pan = in.FPanningEnvelope;
            pan.FEnabled = true;
            pan.FCount = 2;
            pan.FPoints[0] = {0, 0};
            pan.FPoints[1] = {10, 64};
            s.M().FRules.PanningEnvelopePositionNeedsVolumeSustain = rule;
            s.Set(0, 0, 0, {kC4, 1, 0, fx::EnvelopePosition, 5});
            s.Start();
            s.Ticks(1);
            EXPECT_EQ(s.Ch(0).FVolumeEnvelopeValue, 61) << sustain << rule; // 64 - 64 x 5/100
            EXPECT_EQ(s.Ch(0).FPanningEnvelopeValue, sustain || !rule ? 32 : 0) << sustain << rule;
        }
    }
}

TEST(NumberedNotes, ANotePitchedPastTheRangeIsNotPlayedByRule)
{
    for (const bool ignored : {true, false}) {
        Song s(1);
        s.M().FInitialSpeed = 2;
        s.M().FRules.NotesOutsideRangeIgnored = ignored;
        s.Instrument(1).FSamples[0]->FRelativeNote = 30;
        s.Set(0, 0, 0, {kC4, 1, 0, 0, 0});     // 48 + 30: B-6
        s.Set(0, 1, 0, {kC4 + 45, 0, 0, 0, 0}); // 93 + 30: past B-9
        s.Start();
        s.Ticks(2);
        s.Ch(0).FPosition = 5 * kOneFrame;
        s.Ticks(1);
        if (ignored) {
            EXPECT_EQ(s.Ch(0).FNoteNumber, 78);
            EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(78, 0));
            EXPECT_EQ(s.Ch(0).FPosition, 5 * kOneFrame); // the note goes on
        } else {
            EXPECT_EQ(s.Ch(0).FNoteNumber, 123);
        }
    }
}

TEST(NumberedNotes, SetFinetuneHoldsByRule)
{
    struct Row {
        TSetFinetuneHold Hold;
        int TargetFinetune; // of the portamento after an instrument number alone
        int BareFinetune;   // of a bare note after that
    } rows[] = {
        {TSetFinetuneHold::NoteBesideIt, -128, 0},
        {TSetFinetuneHold::UntilInstrumentNumber, 0, 0},
    };
    for (const Row& r : rows) {
        Song s(1);
        s.M().FInitialSpeed = 2;
        s.M().FRules.SetFinetuneHold = r.Hold;
        s.Instrument(1);
        s.Set(0, 0, 0, {kC4, 1, 0, fx::Extended, 0x50}); // -128 for this note
        s.Set(0, 1, 0, {0, 1, 0, 0, 0});                 // an instrument number alone
        s.Set(0, 2, 0, {kC4 + 12, 0, 0, fx::TonePortamento, 0xFF});
        s.Set(0, 3, 0, {kC4 + 12, 0, 0, 0, 0});
        s.Start();
        s.Ticks(1);
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(48, -128));
        s.Ticks(3);
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(48, -128)) << "the instrument number leaves the pitch";
        s.Ticks(1);
        EXPECT_EQ(s.Ch(0).FTargetPeriod, s.M().NoteToPeriod(60, r.TargetFinetune)) << static_cast<int>(r.Hold);
        s.Ticks(2);
        EXPECT_EQ(s.Ch(0).FPeriod, s.M().NoteToPeriod(60, r.BareFinetune)) << static_cast<int>(r.Hold);
    }
}
