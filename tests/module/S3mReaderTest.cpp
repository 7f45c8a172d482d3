// The S3M reader: header fields, orders with their markers, channel settings and default
// panning, samples in every stored form, AdLib instruments, packed patterns, and files
// whose pointers lead nowhere.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

using namespace mivoxm;
using testing_support::Bytes;
using testing_support::LoadModule;
using testing_support::S3mBuilder;
using testing_support::S3mInstrument;
using testing_support::S3mNote;

namespace {

S3mBuilder SimpleS3m()
{
    S3mBuilder b;
    b.AddPattern();
    S3mInstrument in;
    in.Values = {0, 2560, 5120, 2560, 0, -2560};
    b.Instruments.push_back(in);
    return b;
}

S3mInstrument Named(int Type, const std::string& Name)
{
    S3mInstrument in;
    in.Type = Type;
    in.Name = Name;
    return in;
}

std::unique_ptr<TMivoXMModule> LoadS3m(const S3mBuilder& b)
{
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m->FFormat, TMivoXMFormat::S3m);
    return m;
}

} // namespace

TEST(S3mReader, HeaderFields)
{
    S3mBuilder b = SimpleS3m();
    b.Title = "  a song  ";
    b.Speed = 0;
    b.Tempo = 20;
    b.GlobalVolume = 48;
    b.Flags = 0x50;
    b.Cwt = 0x1320;
    auto m = LoadS3m(b);
    EXPECT_EQ(m->FName, "a song");
    EXPECT_EQ(m->FInitialSpeed, 6);  // 0: the default
    EXPECT_EQ(m->FInitialTempo, 125); // below 33: the default
    EXPECT_EQ(m->FGlobalVolume, 48);
    EXPECT_EQ(m->FInitialGlobalVolume, 48);
    EXPECT_FALSE(m->FLinearSlides);
    EXPECT_TRUE(m->FAmigaLimits);
    EXPECT_TRUE(m->FFastVolumeSlides);
    EXPECT_TRUE(m->FStereo);
    EXPECT_EQ(m->FCreatedWith, 0x1320);
    EXPECT_EQ(m->FChannelCount, 4);
    // ST3.00 files slide volumes fast whatever their flags say.
    b.Flags = 0;
    EXPECT_FALSE(LoadS3m(b)->FFastVolumeSlides);
    b.Cwt = 0x1300;
    EXPECT_TRUE(LoadS3m(b)->FFastVolumeSlides);
}

TEST(S3mReader, OrdersKeepTheirMarkersAndTheSongEndsAtTheFirstEnd)
{
    S3mBuilder b = SimpleS3m();
    b.AddPattern();
    b.AddPattern();
    b.Orders = {0, 254, 1, 255, 2};
    b.Speed = 1;
    auto m = LoadS3m(b);
    EXPECT_EQ(m->FSongLength, 5);
    EXPECT_EQ(m->FOrders[1], 254);
    EXPECT_EQ(m->FOrders[4], 2);
    EXPECT_TRUE(m->FRules.OrderMarkers);
    // Row by row: pattern 0, the marker skipped, pattern 1, then back to the start.
    std::vector<std::pair<int, int>> played;
    m->Reset();
    for (int t = 0; t < 64 * 2 + 1; ++t) {
        m->Tick();
        if (m->FPlayedRow == 0 && (played.empty() || played.back() != std::pair{m->FPlayedOrder, int{m->FPattern}}))
            played.push_back({m->FPlayedOrder, m->FPattern});
    }
    EXPECT_EQ(played, (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {0, 0}}));
    EXPECT_EQ(m->FArrival, TMivoXMModule::TArrival::Wrap);
}

TEST(S3mReader, ChannelSettingsAndDefaultPanning)
{
    S3mBuilder b = SimpleS3m();
    b.ChannelSettings.fill(255);
    b.ChannelSettings[0] = 0;        // L1
    b.ChannelSettings[1] = 8;        // R1
    b.ChannelSettings[2] = 0x80 | 9; // R2, disabled
    b.ChannelSettings[3] = 16;       // AdLib melody
    b.ChannelSettings[5] = 1;        // L2, after an unused slot
    b.PanTable[1] = 0x20 | 10;       // a pan of its own
    b.PanTable[0] = 7;               // bit 5 clear: the default
    auto m = LoadS3m(b);
    EXPECT_EQ(m->FChannelCount, 6);
    const auto& s = m->FChannelSettings;
    EXPECT_EQ(s[0].Panning, 3 * 17);
    EXPECT_EQ(s[1].Panning, 10 * 17);
    EXPECT_EQ(s[2].Panning, 12 * 17);
    EXPECT_TRUE(s[2].Disabled);
    EXPECT_TRUE(s[3].Adlib);
    EXPECT_FALSE(s[4].Disabled);
    EXPECT_EQ(m->FChannelSettings[1].Panning, 170);
    // Mono: every channel centred.
    b.MasterVolume = 0x30;
    auto mono = LoadS3m(b);
    EXPECT_FALSE(mono->FStereo);
    EXPECT_EQ(mono->FChannelSettings[1].Panning, 128);
    // A table that would run into the first block is no table.
    b.MasterVolume = 0xB0;
    b.Orders.clear();
    b.Instruments.clear();
    b.Patterns.clear(); // the table's 32 bytes end at the file's end, before no block: read
    auto bare = LoadS3m(b);
    EXPECT_EQ(bare->FChannelSettings[1].Panning, 170);
}

TEST(S3mReader, APanTableOverlappingTheFirstBlockIsNone)
{
    // As an ST3.01 file without a table: 116 orders and one instrument pointer end the
    // tables at 0xD6, and the instrument starts at 0xE0, where the table would still run.
    S3mBuilder c;
    c.Orders.assign(0xD6 - 0x60 - 2, 255);
    c.Instruments.push_back(Named(0, "E-EL"));
    c.PanTable[1] = 0x20 | 10;
    testing_support::Bytes file = c.Build();
    ASSERT_EQ(file[0xD4] | file[0xD5] << 8, 0x100 / 16); // the builder put the instrument after the table
    auto table = LoadModule(file);
    ASSERT_EQ(table->FFormat, TMivoXMFormat::S3m);
    EXPECT_EQ(table->FChannelSettings[1].Panning, 10 * 17);
    file[0xD4] = 0xE0 / 16;
    auto none = LoadModule(file);
    ASSERT_EQ(none->FFormat, TMivoXMFormat::S3m);
    EXPECT_EQ(none->FChannelSettings[1].Panning, 12 * 17);
}

TEST(S3mReader, SamplesInEveryStoredForm)
{
    const std::vector<std::int16_t> mono = {0, 0x1200, -0x3400, 0x7F00, -0x8000};
    const std::vector<std::int16_t> stereo = {0x100, -0x200, 0x300, -0x400};
    struct Case {
        const char* What;
        bool Bits16, Stereo;
        int Ffi;
        std::vector<std::int16_t> Values;
    };
    const Case cases[] = {
        {"8-bit unsigned", false, false, 2, mono},
        {"8-bit signed", false, false, 1, mono},
        {"16-bit unsigned", true, false, 2, {0, 0x1234, -0x1234, 0x7FFF, -0x8000}},
        {"16-bit signed", true, false, 1, {0, 0x1234, -0x1234, 0x7FFF, -0x8000}},
        {"16-bit stereo", true, true, 2, stereo},
        {"8-bit stereo", false, true, 2, stereo},
    };
    for (const Case& c : cases) {
        S3mBuilder b;
        b.AddPattern();
        b.Ffi = c.Ffi;
        S3mInstrument in;
        in.Values = c.Values;
        in.Bits16 = c.Bits16;
        in.Stereo = c.Stereo;
        b.Instruments.push_back(in);
        auto m = LoadS3m(b);
        ASSERT_EQ(m->FSampleBank.size(), 1u) << c.What;
        const TMivoXMSample& s = *m->FSampleBank[0];
        const int channels = c.Stereo ? 2 : 1;
        EXPECT_EQ(s.FLength, static_cast<int>(c.Values.size()) / channels) << c.What;
        EXPECT_EQ(s.FChannels, channels) << c.What;
        EXPECT_EQ(s.FBits, c.Bits16 ? 16 : 8) << c.What;
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            EXPECT_EQ(s.FData[i], c.Values[i]) << c.What << " value " << i;
    }
}

TEST(S3mReader, ModPlugAdpcmIsDecodedAndOtherPackingsRefused)
{
    // ModPlug's 4-bit ADPCM: 16 deltas, then two codes a byte, the low nibble first.
    Bytes adpcm(16);
    for (std::size_t k = 0; k < 16; ++k)
        adpcm[k] = static_cast<std::uint8_t>(k * 17); // 0, 17, ..., 255 (-1)
    for (std::uint8_t code : {0x21, 0x0F, 0xF3})
        adpcm.push_back(code);
    auto withSample = [](int Pack, Bytes Stored, std::int64_t Length, bool Bits16 = false) {
        S3mBuilder b;
        b.AddPattern();
        S3mInstrument in;
        in.Pack = Pack;
        in.Stored = std::move(Stored);
        in.LengthField = Length;
        in.Bits16 = Bits16;
        b.Instruments.push_back(in);
        b.Instruments.push_back(Named(2, "adlib, any pack byte")); // AdLib: nothing to decode
        b.Instruments.back().Pack = 9;
        return b.Build();
    };
    bool ok = false;
    auto m = LoadModule(withSample(4, adpcm, 6), &ok);
    ASSERT_TRUE(ok);
    const TMivoXMSample& s = *m->FSampleBank[0];
    ASSERT_EQ(s.FLength, 6);
    const int expected[] = {17, 51, 50, 50, 101, 100}; // running sums, wrapped to signed bytes
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.FData[i], expected[i] * 256) << "value " << i;

    struct Case {
        const char* What;
        Bytes File;
        bool Loads;
    } cases[] = {
        {"ST3's DP30ADPCM", withSample(1, adpcm, 6), false},
        {"an unknown pack byte", withSample(7, Bytes(64, 0x40), 64), false},
        {"ADPCM marked 16-bit", withSample(4, adpcm, 6, true), false},
        {"an unknown pack byte on an empty sample", withSample(7, Bytes(64, 0x40), 0), true},
    };
    for (const Case& c : cases) {
        auto loaded = LoadModule(c.File, &ok);
        EXPECT_EQ(ok, c.Loads) << c.What;
        if (!c.Loads) {
            ASSERT_NE(loaded->FRefusal, nullptr) << c.What;
            EXPECT_NE(std::string(loaded->FRefusal).find("S3M sample is packed"), std::string::npos) << c.What;
        } else {
            EXPECT_EQ(loaded->FRefusal, nullptr) << c.What;
        }
    }
    // The reason does not outlive the next load.
    auto reused = LoadModule(withSample(1, adpcm, 6), &ok);
    const Bytes good = withSample(4, adpcm, 6);
    EXPECT_TRUE(reused->LoadFromMemory(good));
    EXPECT_EQ(reused->FRefusal, nullptr);
}

TEST(S3mReader, SampleFieldsLoopsAndTheMiddleCRate)
{
    S3mBuilder b = SimpleS3m();
    S3mInstrument& in = b.Instruments[0];
    in.Name = "a sample";
    in.Volume = 40;
    in.Loop = true;
    in.LoopBegin = 2;
    in.LoopEnd = 100; // past the end: cut to it
    in.C2Spd = 0x10000 + 16726; // only the low 16 bits count: an octave up
    auto m = LoadS3m(b);
    const TMivoXMSample& s = *m->FSampleBank[0];
    EXPECT_EQ(s.FName, "a sample");
    EXPECT_EQ(s.FVolume, 40);
    EXPECT_TRUE(s.FLoop);
    EXPECT_FALSE(s.FPingPong);
    EXPECT_EQ(s.FLoopStart, 2);
    EXPECT_EQ(s.FLoopLength, 4);
    EXPECT_EQ(s.FMiddleCRate, 16726);
    EXPECT_EQ(s.FRelativeNote, 12);
    EXPECT_EQ(s.FFinetune, 0);
    EXPECT_FALSE(s.FHasPanning);
    // The instrument plays the sample on every key.
    const TMivoXMInstrument& instrument = *m->FInstruments[1];
    EXPECT_EQ(instrument.FName, "a sample");
    EXPECT_EQ(instrument.SampleForNote(1), &s);
    EXPECT_EQ(instrument.SampleForNote(96), &s);
    EXPECT_EQ(instrument.FKeyboard[60], (TMivoXMKey{60, 1}));
    // An empty loop, a loop flag without room, and a rate of 0 (taken as 8363).
    for (auto [begin, end] : {std::pair{3u, 3u}, std::pair{6u, 9u}}) {
        in.LoopBegin = begin;
        in.LoopEnd = end;
        in.C2Spd = 0;
        auto n = LoadS3m(b);
        EXPECT_FALSE(n->FSampleBank[0]->FLoop) << begin;
        EXPECT_EQ(n->FSampleBank[0]->FMiddleCRate, 8363);
    }
    // Finetune: 8363 x 2^(1/24) is a quarter tone up, 64 of 128.
    in.C2Spd = 8608;
    auto q = LoadS3m(b);
    EXPECT_EQ(q->FSampleBank[0]->FRelativeNote, 0);
    EXPECT_NEAR(q->FSampleBank[0]->FFinetune, 64, 1);
    in.C2Spd = 4181; // an octave down
    EXPECT_EQ(LoadS3m(b)->FSampleBank[0]->FRelativeNote, -12);
}

TEST(S3mReader, AdlibAndEmptyInstrumentsAreSilent)
{
    S3mBuilder b = SimpleS3m();
    b.Instruments.push_back(Named(2, "organ"));
    b.Instruments.push_back(Named(0, "just a name"));
    auto m = LoadS3m(b);
    ASSERT_TRUE(m->FInstruments[2] && m->FInstruments[3]);
    EXPECT_TRUE(m->FInstruments[2]->FAdlib);
    EXPECT_EQ(m->FInstruments[2]->FName, "organ");
    EXPECT_EQ(m->FInstruments[2]->SampleForNote(49), nullptr);
    EXPECT_FALSE(m->FInstruments[3]->FAdlib);
    EXPECT_EQ(m->FInstruments[3]->FName, "just a name");
    EXPECT_EQ(m->FSampleBank[1], nullptr);
}

TEST(S3mReader, PackedPatternCells)
{
    S3mBuilder b = SimpleS3m();
    b.Cell(0, 0, 0) = {S3mNote(4, 0), 1, 32, 4, 0x0F};        // C-4, volume 32, D0F
    b.Cell(0, 1, 1) = {254, 0, 255, 0, 0};                     // ^^
    b.Cell(0, 2, 2) = {S3mNote(2, 11), 0, 0x82, 0, 0x37};      // B-2, pan 2, no command but info 37
    b.Cell(0, 3, 3) = {S3mNote(5, 13), 0, 100, 30, 1};         // a note past B, volume 100, command 30
    b.Cell(0, 63, 0) = {255, 0, 0, 19, 0xB1};                  // volume 0, SB1 on the last row
    auto m = LoadS3m(b);
    const TMivoXMPattern& p = *m->FPatterns[0];
    EXPECT_EQ(p.FRows, 64);
    EXPECT_EQ(p.GetNote(0, 0), (TMivoXMPatternNote{49, 1, kHasVolume | 32, 4, 0x0F}));
    EXPECT_EQ(p.GetNote(1, 1), (TMivoXMPatternNote{kNoteCut, 0, 0, 0, 0}));
    EXPECT_EQ(p.GetNote(2, 2), (TMivoXMPatternNote{2 * 12 + 11 + 1, 0, kHasVolume | 0x82, 0, 0x37}));
    EXPECT_EQ(p.GetNote(3, 3), (TMivoXMPatternNote{0, 0, kHasVolume | 64, 0, 0}));
    EXPECT_EQ(p.GetNote(63, 0), (TMivoXMPatternNote{0, 0, kHasVolume | 0, 19, 0xB1}));
    EXPECT_EQ(p.GetNote(5, 0), TMivoXMPatternNote{});
}

TEST(S3mReader, RepeatedEntriesMergeAndUnusedSlotsAreDropped)
{
    S3mBuilder b = SimpleS3m();
    b.ChannelSettings[2] = 255; // slot 2 unused
    // Row 0: channel 1 note and instrument, then channel 1 again with a volume only, a
    // channel-2 entry, an entry carrying nothing; row 1: channel 0 a command.
    b.Patterns[0].Raw = {0x21, 0x40, 0x01, 0x41, 20, 0x62, 0x30, 0x02, 16, 0x01, 0x00, 0x80, 1, 3, 0x00};
    auto m = LoadS3m(b);
    const TMivoXMPattern& p = *m->FPatterns[0];
    EXPECT_EQ(p.GetNote(0, 1), (TMivoXMPatternNote{4 * 12 + 1, 2 - 1, kHasVolume | 20, 0, 0}));
    EXPECT_EQ(p.GetNote(0, 2), TMivoXMPatternNote{});
    EXPECT_EQ(p.GetNote(1, 0), (TMivoXMPatternNote{0, 0, 0, 1, 3}));
    EXPECT_EQ(p.GetNote(2, 0), TMivoXMPatternNote{});
}

TEST(S3mReader, PointersThatLeadNowhere)
{
    S3mBuilder b = SimpleS3m();
    b.Cell(0, 0, 0) = {S3mNote(4, 0), 1, 255, 0, 0};
    b.AddPattern().Absent = true;
    b.Orders = {1, 0};
    auto m = LoadS3m(b);
    // Parapointer 0: 64 empty rows.
    EXPECT_EQ(m->FPatterns[1]->FRows, 64);
    EXPECT_EQ(m->FPatterns[1]->GetNote(0, 0), TMivoXMPatternNote{});
    // A pattern and a sample whose parapointers point past the file: empty, the file loads.
    testing_support::Bytes file = b.Build();
    const std::size_t patternTable = 0x60 + b.Orders.size() + 2 * b.Instruments.size();
    file[patternTable] = 0xFF;
    file[patternTable + 1] = 0xFF;
    S3mBuilder c = b;
    c.Instruments[0].DataAbsent = true;
    bool ok = false;
    auto n = LoadModule(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(n->FPatterns[0]->FRows, 64);
    EXPECT_EQ(n->FPatterns[0]->GetNote(0, 0), TMivoXMPatternNote{});
    auto o = LoadS3m(c);
    EXPECT_EQ(o->FSampleBank[0]->FLength, 0);
    EXPECT_EQ(o->FSampleBank[0]->FData, nullptr);
}

TEST(S3mReader, CutFilesAndTrailingBytes)
{
    S3mBuilder b = SimpleS3m();
    b.Instruments[0].Values.assign(1000, 0x4400);
    const testing_support::Bytes whole = b.Build();
    // Bytes after the end change nothing.
    testing_support::Bytes longer = whole;
    longer.insert(longer.end(), 100, 0x55);
    EXPECT_EQ(LoadModule(longer)->FSampleBank[0]->FLength, 1000);
    // Cut inside the sample data: the frames there are kept.
    testing_support::Bytes cut(whole.begin(), whole.end() - 300);
    auto m = LoadModule(cut);
    ASSERT_EQ(m->FFormat, TMivoXMFormat::S3m);
    EXPECT_EQ(m->FSampleBank[0]->FLength, 700);
    EXPECT_EQ(m->FSampleBank[0]->FData[699], 0x4400);
    // Cut inside its tables: no module.
    const testing_support::Bytes header(whole.begin(), whole.begin() + 0x61);
    bool ok = true;
    LoadModule(header, &ok);
    EXPECT_FALSE(ok);
    // No magic, or counts no S3M has: not an S3M.
    for (auto [at, value] : {std::pair{0x2C, 'X'}, std::pair{0x23, '\x01'}}) {
        testing_support::Bytes bad = whole;
        bad[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        auto n = LoadModule(bad, &ok);
        EXPECT_NE(n->FFormat, TMivoXMFormat::S3m) << at;
    }
}

TEST(S3mReader, TheRichSeedsLoadWhole)
{
    for (bool signedSamples : {false, true}) {
        auto m = LoadModule(testing_support::RichS3m(signedSamples));
        ASSERT_EQ(m->FFormat, TMivoXMFormat::S3m);
        EXPECT_EQ(m->FChannelSettings[1].Panning, 10 * 17);
        ASSERT_EQ(m->FSampleBank.size(), 4u);
        EXPECT_EQ(m->FSampleBank[2]->FChannels, 2);
        EXPECT_EQ(m->FSampleBank[0]->FData[1], -7 * 2048);
        EXPECT_TRUE(m->FInstruments[4]->FAdlib);
    }
}
