// S3M and IT cells before their formats' own effects exist: what passes the gate, as what,
// and that a loaded S3M or IT song plays its notes, volumes, speed, tempo, jumps and breaks
// while every other effect is ignored rather than played as a MOD/XM effect.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/FormatGate.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/MivoXMEffects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItNote;
using testing_support::ItSample;
using testing_support::LoadModule;
using testing_support::NewModule;
using testing_support::S3mBuilder;
using testing_support::S3mInstrument;
using testing_support::S3mNote;

namespace {

// Maps 'A' to 1 up to 'Z' to 26, the effect numbers S3M and IT cells carry.
constexpr std::int32_t Letter(char L) { return L - 'A' + 1; }

} // namespace

TEST(FormatGate, WhatPassesAndAsWhat)
{
    auto s3m = NewModule();
    s3m->FFormat = TMivoXMFormat::S3m;
    auto it = NewModule();
    it->FFormat = TMivoXMFormat::It;
    auto xm = NewModule();
    xm->FFormat = TMivoXMFormat::Xm;
    struct Case {
        const char* What;
        const TMivoXMModule* Module;
        TMivoXMPatternNote In, Out;
    };
    // The volume kHasVolume | v becomes 0x10 + v; IT notes go 12 lower (61 to 49), and those
    // outside the range become 0 while keeping the instrument. S3M cut and IT off become key-off.
    // A C parameter is read as decimal digits in S3M and as binary in IT. Volume-column panning 64
    // becomes 0xCF. Effects still to come, or that would misplay, come out empty, but the note
    // stays.
    const Case cases[] = {
        {"S3M C-4, instrument, volume 32", s3m.get(), {49, 3, kHasVolume | 32, 0, 0}, {49, 3, 0x10 + 32, 0, 0}},
        {"IT C-5 is the engine's C-4", it.get(), {61, 1, kHasVolume | 64, 0, 0}, {49, 1, 0x50, 0, 0}},
        {"IT notes outside the engine's range", it.get(), {5, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {"IT B-9", it.get(), {120, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {"S3M note cut", s3m.get(), {kNoteCut, 0, 0, 0, 0}, {kKeyOffNote, 0, 0, 0, 0}},
        {"IT note off", it.get(), {kNoteOff, 0, 0, 0, 0}, {kKeyOffNote, 0, 0, 0, 0}},
        {"IT note fade", it.get(), {kNoteFade, 0, 0, 0, 0}, {kNoteFade, 0, 0, 0, 0}},
        {"IT note cut", it.get(), {kNoteCut, 0, 0, 0, 0}, {kNoteCut, 0, 0, 0, 0}},
        {"volume 0 is a volume", s3m.get(), {0, 0, kHasVolume | 0, 0, 0}, {0, 0, 0x10, 0, 0}},
        {"volume-column panning 0..64", it.get(), {0, 0, kHasVolume | (128 + 64), 0, 0}, {0, 0, 0xCF, 0, 0}},
        {"IT volume-column slides wait", it.get(), {0, 0, kHasVolume | 70, 0, 0}, {}},
        {"A03: speed 3", s3m.get(), {0, 0, 0, Letter('A'), 3}, {0, 0, 0, fx::SetSpeed, 3}},
        {"A00: nothing", s3m.get(), {0, 0, 0, Letter('A'), 0}, {}},
        {"A50 is speed 80, not tempo", it.get(), {0, 0, 0, Letter('A'), 0x50}, {0, 0, 0, fx::SetSpeed, 0x50}},
        {"B05", it.get(), {0, 0, 0, Letter('B'), 5}, {0, 0, 0, fx::PositionJump, 5}},
        {"S3M C10 is row 10", s3m.get(), {0, 0, 0, Letter('C'), 0x10}, {0, 0, 0, fx::BreakToRow, 10}},
        {"IT C10 is row 16", it.get(), {0, 0, 0, Letter('C'), 0x10}, {0, 0, 0, fx::BreakToRow, 16}},
        {"T80: tempo 128", s3m.get(), {0, 0, 0, Letter('T'), 0x80}, {0, 0, 0, fx::SetTempo, 0x80}},
        {"T10 slides, still to come", it.get(), {0, 0, 0, Letter('T'), 0x10}, {}},
        // Effects the MOD/XM numbers would misplay: D (4, vibrato there), H (8, panning),
        // J (10, volume slide), O (15, speed), S (19), V (22), Z (26).
        {"D0F is not vibrato", s3m.get(), {49, 1, 0, Letter('D'), 0x0F}, {49, 1, 0, 0, 0}},
        {"H44 is not panning", it.get(), {0, 0, 0, Letter('H'), 0x44}, {}},
        {"J37 is not a volume slide", s3m.get(), {0, 0, 0, Letter('J'), 0x37}, {}},
        {"O20 is not speed", s3m.get(), {0, 0, 0, Letter('O'), 0x20}, {}},
        {"SB1 waits", it.get(), {0, 0, 0, Letter('S'), 0xB1}, {}},
        {"V40 waits", s3m.get(), {0, 0, 0, Letter('V'), 0x40}, {}},
        {"Z7F waits", it.get(), {0, 0, 0, Letter('Z'), 0x7F}, {}},
        {"an S3M info byte without a command", s3m.get(), {0, 0, 0, 0, 0x37}, {}},
        {"XM cells pass untouched", xm.get(), {49, 1, 0x68, 4, 0x0F}, {49, 1, 0x68, 4, 0x0F}},
    };
    // Every case uses channel 0, which is enabled.
    for (const Case& c : cases)
        EXPECT_EQ(PlayableCell(*c.Module, 0, c.In), c.Out) << c.What;
    // PlaysInstrumentEnvelopes reads FRules, so the rules are set before the checks.
    it->FRules = kItRules;
    s3m->FRules = kS3mRules;
    EXPECT_TRUE(PlaysInstrumentEnvelopes(*it));
    EXPECT_FALSE(PlaysInstrumentEnvelopes(*s3m));
    EXPECT_TRUE(PlaysInstrumentEnvelopes(*xm));

    // A disabled or AdLib channel is not heard; its effects act.
    s3m->FChannelSettings[2].Disabled = true;
    s3m->FChannelSettings[3].Adlib = true;
    // A04 on channels 2 and 3 still sets speed 4 once note, instrument and volume are dropped.
    for (int channel : {2, 3})
        EXPECT_EQ(PlayableCell(*s3m, channel, {49, 1, kHasVolume | 10, Letter('A'), 4}), (TMivoXMPatternNote{0, 0, 0, fx::SetSpeed, 4}));
}

// The same S3M song played through the loader, but here D0F is dropped instead of played.
TEST(FormatGate, AnS3mSongPlaysItsNotesSpeedTempoJumpsAndBreaks)
{
    S3mBuilder b;
    b.Orders = {0, 1};
    b.AddPattern();
    b.AddPattern();
    S3mInstrument in;
    in.Values.assign(100, 0x2000);
    in.Volume = 50;
    in.C2Spd = 16726; // an octave up
    b.Instruments.push_back(in);
    b.Cell(0, 0, 0) = {S3mNote(4, 0), 1, 255, Letter('A'), 3};
    b.Cell(0, 0, 1) = {S3mNote(4, 0), 1, 20, Letter('D'), 0x0F}; // D0F must not vibrate (nor slide, yet)
    b.Cell(0, 1, 0) = {255, 0, 255, Letter('T'), 0x40};
    b.Cell(0, 2, 0) = {255, 0, 255, Letter('C'), 0x12};             // to row 12 of order 1
    b.Cell(1, 12, 0) = {255, 0, 255, Letter('B'), 0};               // back to order 0
    auto m = LoadModule(b.Build());
    ASSERT_EQ(m->FFormat, TMivoXMFormat::S3m);
    m->Reset();
    m->Tick();
    const TMivoXMChannel& a = *m->FChannels[0];
    const TMivoXMChannel& d = *m->FChannels[1];
    EXPECT_EQ(m->FSpeed, 3);
    EXPECT_EQ(a.FVolume, 50);
    // The dropped D0F leaves the column's 20, period and delta unchanged on ticks 0 to 2.
    EXPECT_EQ(d.FVolume, 20);
    EXPECT_NEAR(a.FFrequency, 16726, 16726 * 0.003); // C-4 plays the sample at its C2Spd
    const std::int32_t period = d.FPeriod;
    for (int t = 1; t < 3; ++t) {
        m->Tick();
        EXPECT_EQ(d.FPeriod, period);
        EXPECT_EQ(d.FPeriodDelta, 0);
        EXPECT_EQ(d.FVolume, 20);
    }
    // Speed 3: rows 1 and 2 start on ticks 4 and 7, the C12 break lands on tick 10, and B00 on
    // tick 13.
    m->Tick(); // row 1
    EXPECT_EQ(m->FTempo, 0x40);
    m->Tick();
    m->Tick();
    m->Tick(); // row 2: the break
    m->Tick();
    m->Tick();
    m->Tick();
    EXPECT_EQ(m->FPlayedOrder, 1);
    EXPECT_EQ(m->FPlayedRow, 12);
    for (int t = 0; t < 3; ++t)
        m->Tick();
    EXPECT_EQ(m->FPlayedOrder, 0);
    EXPECT_EQ(m->FPlayedRow, 0);
    EXPECT_EQ(m->FArrival, TMivoXMModule::TArrival::Jump);
}

TEST(FormatGate, AnItSongPlaysItsSamplesAtTheirRate)
{
    // Flags 0x09 and 0x01 differ only in slide mode; within 0.3%, both reach 22050 and 44100.
    for (int flags : {0x09, 0x01}) { // linear and Amiga slides, sample mode
        ItBuilder b;
        b.Flags = flags;
        b.AddPattern(8);
        ItSample s;
        s.Values.assign(100, 0x2000);
        s.C5Speed = 22050;
        s.Volume = 40;
        b.Samples.push_back(s);
        b.Put(0, 0, 0, {ItNote(5, 0), 1, -1, 0, 0});
        b.Put(0, 0, 1, {ItNote(6, 0), 1, 12, Letter('H'), 0x44});
        auto m = LoadModule(b.Build());
        ASSERT_EQ(m->FFormat, TMivoXMFormat::It);
        m->Reset();
        m->Tick();
        EXPECT_NEAR(m->FChannels[0]->FFrequency, 22050, 22050 * 0.003) << flags;
        EXPECT_NEAR(m->FChannels[1]->FFrequency, 44100, 44100 * 0.003) << flags;
        EXPECT_EQ(m->FChannels[0]->FVolume, 40);
        // The column's 12 replaces the sample's 40; -1 keeps it.
        EXPECT_EQ(m->FChannels[1]->FVolume, 12);
        m->Tick();
        // The channel 1 cell carries H44, but the period delta stays 0.
        EXPECT_EQ(m->FChannels[1]->FPeriodDelta, 0) << "H44 is IT's vibrato, not played yet";
    }
}
