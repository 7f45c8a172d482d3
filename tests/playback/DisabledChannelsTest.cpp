// What of an S3M or IT cell reaches its channel, and that a loaded S3M or IT song plays its
// notes, volumes, speed, tempo, jumps and breaks.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/DisabledChannels.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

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

// PlayableCell keeps the codes of cells on enabled S3M and IT channels; disabled or AdLib channels
// lose note, instrument and volume but keep effect and parameter.
TEST(FormatGate, CellsKeepTheirCodesAndDisabledChannelsLoseTheirNotes)
{
    auto s3m = NewModule();
    s3m->FFormat = TMivoXMFormat::S3m;
    s3m->FRules = kS3mRules;
    auto it = NewModule();
    it->FFormat = TMivoXMFormat::It;
    it->FRules = kItRules;
    auto xm = NewModule();
    xm->FFormat = TMivoXMFormat::Xm;
    struct Case {
        const char* What;
        const TMivoXMModule* Module;
        std::int32_t Channel;
        TMivoXMPatternNote In, Out;
    };
    // Only these S3M channels are switched off; channels 0 and 1 stay normal.
    s3m->FChannelSettings[2].Disabled = true;
    s3m->FChannelSettings[3].Adlib = true;
    // IT channel 5 is disabled the same way through the IT module's settings.
    it->FChannelSettings[5].Disabled = true;
    const Case cases[] = {
        {"S3M C-4, volume 32, D0F", s3m.get(), 0, {49, 3, kHasVolume | 32, Letter('D'), 0x0F}, {49, 3, kHasVolume | 32, Letter('D'), 0x0F}},
        {"IT B-9 and a volume-column slide", it.get(), 0, {120, 1, kHasVolume | 70, Letter('H'), 0x44}, {120, 1, kHasVolume | 70, Letter('H'), 0x44}},
        {"an S3M info byte without a command", s3m.get(), 1, {0, 0, 0, 0, 0x37}, {0, 0, 0, 0, 0x37}},
        {"a disabled S3M channel: only its effect", s3m.get(), 2, {49, 1, kHasVolume | 10, Letter('A'), 4}, {0, 0, 0, Letter('A'), 4}},
        {"an AdLib channel likewise", s3m.get(), 3, {49, 1, kHasVolume | 10, Letter('A'), 4}, {0, 0, 0, Letter('A'), 4}},
        {"a disabled IT channel", it.get(), 5, {61, 1, kHasVolume | 10, Letter('T'), 0x10}, {0, 0, 0, Letter('T'), 0x10}},
        {"XM cells pass untouched", xm.get(), 2, {49, 1, 0x68, 4, 0x0F}, {49, 1, 0x68, 4, 0x0F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayableCell(*c.Module, c.Channel, c.In), c.Out) << c.What;
    // Which of these formats' notes run instrument envelopes: IT's and XM's, not S3M's.
    EXPECT_NE(kItRules.Envelopes, TEnvelopeStyle::None);
    // The kS3mRules envelope style is None, so S3M notes run no instrument envelopes.
    EXPECT_EQ(kS3mRules.Envelopes, TEnvelopeStyle::None);
    EXPECT_NE(kXmRules.Envelopes, TEnvelopeStyle::None);
}

// An S3M song built in memory and loaded; cells with 255 as note and volume carry only their
// effect, since channel 0 takes the instrument's 50.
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
    // D0F takes 15 a tick from tick 0 on: 20 becomes 5 after tick 0 and 0 (not below) after ticks
    // 1 and 2, while the period and delta stay unchanged.
    b.Cell(0, 0, 1) = {S3mNote(4, 0), 1, 20, Letter('D'), 0x0F}; // D0F slides down 15 a tick, not a vibrato
    b.Cell(0, 1, 0) = {255, 0, 255, Letter('T'), 0x40};
    // The parameter 0x12 is read as row 12.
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
    EXPECT_EQ(d.FVolume, 5);
    // C2Spd 16726 at C-4 must come out within 0.3%.
    EXPECT_NEAR(a.FFrequency, 16726, 16726 * 0.003); // C-4 plays the sample at its C2Spd
    const std::int32_t period = d.FPeriod;
    for (int t = 1; t < 3; ++t) {
        m->Tick();
        EXPECT_EQ(d.FPeriod, period);
        EXPECT_EQ(d.FPeriodDelta, 0);
        EXPECT_EQ(d.FVolume, 0);
    }
    // At speed 3, the fourth tick starts row 1.
    m->Tick(); // row 1
    EXPECT_EQ(m->FTempo, 0x40);
    m->Tick();
    m->Tick();
    m->Tick(); // row 2: the break
    m->Tick();
    m->Tick();
    // Ticks 7 to 9 play row 2; this tenth tick lands on order 1, row 12.
    m->Tick();
    EXPECT_EQ(m->FPlayedOrder, 1);
    EXPECT_EQ(m->FPlayedRow, 12);
    // Ticks 1 and 2 of row 12, then B00 sends the next tick to order 0, row 0.
    for (int t = 0; t < 3; ++t)
        m->Tick();
    EXPECT_EQ(m->FPlayedOrder, 0);
    EXPECT_EQ(m->FPlayedRow, 0);
    EXPECT_EQ(m->FArrival, TMivoXMModule::TArrival::Jump);
}

TEST(FormatGate, AnItSongPlaysItsSamplesAtTheirRate)
{
    // Flags 0x09 select linear slides and 0x01 Amiga slides; both use sample mode.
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
        b.Put(0, 0, 1, {ItNote(6, 0), 1, 12, 0, 0});
        b.Put(0, 0, 2, {ItNote(6, 0), 1, 12, Letter('H'), 0x44});
        auto m = LoadModule(b.Build());
        ASSERT_EQ(m->FFormat, TMivoXMFormat::It);
        m->Reset();
        m->Tick();
        // C-5 at C5Speed 22050 gives 22050 with linear slides; with Amiga slides, 8363 x 1712 /
        // 649 = 22060.8 rounds to 22061.
        EXPECT_EQ(m->FChannels[0]->FFrequency, flags == 0x09 ? 22050 : 22061) << flags; // Amiga: period 649
        EXPECT_EQ(m->FChannels[1]->FFrequency, flags == 0x09 ? 44100 : 44054) << flags; // Amiga: 8363 x 1712 / period 325
        // Volume -1 leaves the sample's own 40; channel 1's column sets 12.
        EXPECT_EQ(m->FChannels[0]->FVolume, 40);
        EXPECT_EQ(m->FChannels[1]->FVolume, 12);
        // H44 already moves on the first tick: 6 units up (1/768 octave, or Amiga periods).
        EXPECT_EQ(m->FChannels[2]->FFrequency, flags == 0x09 ? 44339 : 44882) << flags;
    }
}
