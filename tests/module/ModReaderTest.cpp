/*
 * Checks the MOD reader in two ways: directly, through the table that maps a four-byte tag to a
 * channel count and the lookup from an Amiga period to a note, and whole, through files that
 * ModBuilder writes and LoadModule or LoadFromMemory reads back. Most load tests start from one
 * pattern and one sine sample, change a header field, cell, sample or raw byte, and then check the
 * module's name, cells, pannings, sample lengths, loops and finetunes. The rest corrupt the tag,
 * cut the file short or give it an XM signature, to show which loads fail and which still come out
 * as MOD.
 */
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
#include "xm/module/ModLayout.h"
#include "xm/module/ModReader.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mivoxm;
using testing_support::NewModule;
using testing_support::LoadModule;
using testing_support::ModBuilder;
using testing_support::ModSample;

namespace {

// The shared starting file: one empty pattern and one 64-value sine sample (finetune 0, volume 64,
// loop 0/1), under the tag and channel count given. An empty tag gives the tagless, fifteen-sample
// form.
ModBuilder OnePattern(const std::string& Tag = "M.K.", int Channels = 4)
{
    ModBuilder b;
    b.Tag = Tag;
    b.Channels = Channels;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 1});
    return b;
}

} // namespace

// The expected counts separate 0 from -1. Tags with a known shape but a count that is not digits
// (FLT', ZZCH, TDZX, FA0:, 1ACH, 9:CN) expect -1. Unknown tags and zero counts (ABCD, 00CH, FLT0)
// expect 0. Loading a ZZCH file is refused below.
TEST(ModReader, TagTable)
{
    struct Case {
        const char* Tag;
        int Channels;
    } cases[] = {{"M.K.", 4},  {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"OCTA", 8},  {"OKTA", 8}, {"CD81", 8},
                 {"WOW!", 8},  {"TDZ3", 3}, {"FLT4", 4}, {"FLT8", 8}, {"EXO6", 6},  {"6CHN", 6}, {"12CH", 12},
                 {"12CN", 12}, {"EX16", 16}, {"ABCD", 0}, {"00CH", 0}, {"FLT'", -1}, {"FLT0", 0}, {"ZZCH", -1},
                 {"FA04", 4},  {"FA06", 6},  {"FA08", 8}, {"EXO8", 8}, {"1CHN", 1},  {"32CH", 32}, {"32CN", 32},
                 {"TDZ9", 9},  {"TDZX", -1}, {"FA0:", -1}, {"1ACH", -1}, {"9:CN", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ModChannelsFromTag(reinterpret_cast<const std::uint8_t*>(c.Tag)), c.Channels) << c.Tag;
}

// Traced: 428 gives 49 and 856 gives 37, an octave apart. 4000 lies past 1712 and still gives
// 1712's note, 25. 56 gives 84, while 55, just below 56, gives 0, as period 0 does.
TEST(ModReader, PeriodToNote)
{
    EXPECT_EQ(ModPeriodToNote(0), 0);
    EXPECT_EQ(ModPeriodToNote(428), 49);
    EXPECT_EQ(ModPeriodToNote(1712), 25);
    EXPECT_EQ(ModPeriodToNote(4000), 25);
    EXPECT_EQ(ModPeriodToNote(856), 37);
    EXPECT_EQ(ModPeriodToNote(1000), 35); // the note of the smaller entry, 960
    EXPECT_EQ(ModPeriodToNote(56), 84);
    EXPECT_EQ(ModPeriodToNote(55), 0);
}

TEST(ModReader, LoadsCellsSamplesAndPannings)
{
    ModBuilder b = OnePattern();
    b.Title = "a title";
    // Fields are period, instrument, effect and parameter. Period 428 is stored as note 49, and
    // the volume column stays 0.
    b.Cell(0, 3, 2) = {428, 0x1F, 0xC, 0x20};
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FName, "a title");
    EXPECT_EQ(m->FChannelCount, 4);
    EXPECT_FALSE(m->FLinearSlides);
    EXPECT_EQ(m->FInitialSpeed, 6);
    EXPECT_EQ(m->FInitialTempo, 125);
    const TMivoXMPatternNote cell = m->FPatterns[0]->GetNote(3, 2);
    EXPECT_EQ(cell.Note, 49);
    EXPECT_EQ(cell.Instrument, 0x1F);
    EXPECT_EQ(cell.Effect, 0xC);
    EXPECT_EQ(cell.Parameter, 0x20);
    EXPECT_EQ(cell.Volume, 0);
    // The first four channels pan left, right, right, left: 0, 255, 255, 0.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m->FChannelSettings[static_cast<std::size_t>(c)].Panning, (c == 1 || c == 2) ? 255 : 0);
    const TMivoXMSample& s = *m->FInstruments[1]->FSamples[0];
    EXPECT_EQ(s.FLength, 64);
    // 8-bit sample values are widened to 16 bits by multiplying by 256.
    EXPECT_EQ(s.FData[8], testing_support::Sine8(64, 16)[8] * 256);
    EXPECT_FALSE(s.FHasPanning);
    EXPECT_EQ(m->FInstruments[1]->FFadeout, 65536);
    // All 31 instrument slots exist, although the file defines one sample.
    for (int k = 1; k <= 31; ++k)
        EXPECT_NE(m->FInstruments[static_cast<std::size_t>(k)], nullptr);
}

TEST(ModReader, SixChannelTagKeepsPanningOfIncompleteGroup)
{
    // They keep the panning a channel is made with, not one a module loaded before set:
    // every load starts from fresh channel settings.
    auto m = NewModule();
    ASSERT_TRUE(m->LoadFromMemory(OnePattern("8CHN", 8).Build()));
    EXPECT_EQ(m->FChannelSettings[4].Panning, 0);
    EXPECT_EQ(m->FChannelSettings[5].Panning, 255);
    ASSERT_TRUE(m->LoadFromMemory(OnePattern("6CHN", 6).Build()));
    EXPECT_EQ(m->FChannelCount, 6);
    // Channels 4 and 5 form a group of two and are centred at 128, while the eight-channel file
    // panned them 0 and 255.
    EXPECT_EQ(m->FChannelSettings[3].Panning, 0);
    EXPECT_EQ(m->FChannelSettings[4].Panning, 128);
    EXPECT_EQ(m->FChannelSettings[5].Panning, 128);
}

TEST(ModReader, FourChannelTagWithEightChannelSizeReadsEight)
{
    // The tag claims 4 channels but the pattern data is written for 8. The reader reads all 8, so
    // a note on channel 7 comes through.
    ModBuilder b = OnePattern("M.K.", 8);
    b.Cell(0, 0, 7) = {428, 1, 0, 0};
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FChannelCount, 8);
    EXPECT_EQ(m->FPatterns[0]->GetNote(0, 7).Note, 49);
}

TEST(ModReader, FifteenSampleForm)
{
    // No tag: the count falls back to 4, and only slots 1 to 15 get instruments.
    ModBuilder b = OnePattern("");
    b.SongLength = 1;
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FChannelCount, 4);
    EXPECT_NE(m->FInstruments[15], nullptr);
    EXPECT_EQ(m->FInstruments[16], nullptr);
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FLength, 64);
}

TEST(ModReader, HeaderValues)
{
    ModBuilder b = OnePattern();
    b.SongLength = 34;
    b.Restart = 127;
    b.Samples[0].Finetune = 0x0F;
    b.Samples.push_back({{}, 0x08, 40, 0, 1, 1});          // length 1 word, loop 0/1: not looping
    b.Samples.push_back({std::vector<std::int8_t>(9000), 0x07, 80, 4000, 1000}); // loop past the end
    b.Samples[1].Data.assign(2, 0);
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FSongLength, 34);
    // A restart of 127 in a 34-order song reads as 0.
    EXPECT_EQ(m->FRestartPosition, 0);
    // The finetune nibble is signed and scaled by 16: 0x0F is -1, so -16; 0x08 is -8, so -128;
    // 0x07 gives 112.
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FFinetune, -16);
    const TMivoXMSample& tiny = *m->FInstruments[2]->FSamples[0];
    EXPECT_EQ(tiny.FFinetune, -128);
    EXPECT_EQ(tiny.FLength, 2);
    EXPECT_EQ(tiny.FLoopLength, 2);
    EXPECT_FALSE(tiny.FLoop);
    // Loop offsets are counted in words. Start 4000 is byte 8000, and a 1000-word (2000-byte) loop
    // would end at 10000, past 9000 bytes of data, so it is cut to 9000 - 8000 = 1000.
    const TMivoXMSample& looped = *m->FInstruments[3]->FSamples[0];
    EXPECT_EQ(looped.FFinetune, 112);
    EXPECT_EQ(looped.FVolume, 80);
    EXPECT_EQ(looped.FLength, 9000);
    EXPECT_EQ(looped.FLoopStart, 8000);
    EXPECT_EQ(looped.FLoopLength, 1000);
    EXPECT_TRUE(looped.FLoop);
}

TEST(ModReader, RejectsPowerPackerAndWeirdTags)
{
    testing_support::Bytes good = OnePattern().Build();
    ASSERT_TRUE(LoadModule(good)->FLoaded);
    testing_support::Bytes pp = good;
    // Writing P and P at bytes 1080 and 1081 replaces the start of the tag, and the load is
    // refused.
    pp[1080] = 'P', pp[1081] = 'P';
    EXPECT_FALSE(LoadModule(pp)->FLoaded);
    testing_support::Bytes weird = good; // a tag whose count is not a number of channels
    std::memcpy(&weird[1080], "ZZCH", 4);
    EXPECT_FALSE(LoadModule(weird)->FLoaded);
}

TEST(ModReader, ShortBlocksFail)
{
    const testing_support::Bytes good = OnePattern().Build();
    // Only the first 335 bytes of a good file are kept, and the load must fail.
    EXPECT_FALSE(LoadModule(testing_support::Bytes(good.begin(), good.begin() + 335))->FLoaded);
}

TEST(ModReader, ExtendedModuleHeaderWithTooManyChannelsIsReadAsMod)
{
    testing_support::Bytes b = OnePattern().Build();
    std::memcpy(b.data(), "Extended Module: ", 17);
    // A little-endian channel count of 256 follows the XM signature. The file still loads, and the
    // non-linear slides show it went through the MOD reader.
    b[68] = 0, b[69] = 1; // 256 channels
    bool ok = false;
    auto m = LoadModule(b, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(m->FLinearSlides); // the MOD reader's mark
}
