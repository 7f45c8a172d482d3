/*
 * Builds XM files in memory with XmBuilder, loads them through LoadModule and checks the resulting
 * module. Simple gives a one-pattern, one-instrument song that each test edits before Build, and
 * some tests also patch the built bytes directly. The cases cover header values and their
 * defaults, both pattern layouts, packed cells, bad lengths and counts, loop and envelope repair,
 * and extension chunks. The last test runs one tick to show that sample header fields reach the
 * channel.
 */
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mivoxm;
using testing_support::LoadModule;
using testing_support::Bytes;
using testing_support::XmBuilder;
using testing_support::XmInstrument;
using testing_support::XmSample;

namespace {

// One 4-row pattern and one instrument with a single 6-value sample; in the loaded module the
// instrument is FInstruments[1].
XmBuilder Simple(int Version = 0x0104)
{
    XmBuilder b;
    b.Version = Version;
    b.AddPattern(4);
    XmInstrument in;
    XmSample s;
    s.Values = {0, 10, 20, 10, 0, -10};
    in.Samples.push_back(s);
    b.Instruments.push_back(in);
    return b;
}

} // namespace

TEST(XmReader, HeaderFields)
{
    XmBuilder b = Simple();
    b.Title = "  padded  ";
    // A speed of 0 falls back to 6, and the expected tempo of 44 is the low byte of 300.
    b.Speed = 0;
    b.Tempo = 300;
    // Bit 0 turns on linear slides and bit 0x1000 the extended filter range.
    b.Flags = 0x1001;
    b.SongLength = 3;
    b.Restart = 2;
    b.Orders[2] = 0;
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FName, "padded");
    EXPECT_EQ(m->FInitialSpeed, 6);
    EXPECT_EQ(m->FInitialTempo, 44);
    EXPECT_TRUE(m->FLinearSlides);
    EXPECT_TRUE(m->FExtendedFilterRange);
    EXPECT_EQ(m->FSongLength, 3);
    EXPECT_EQ(m->FRestartPosition, 2);
    // Simple sets no channel count, so 2 comes from the builder, and a channel with no panning set
    // sits at the centre, 128.
    EXPECT_EQ(m->FChannelCount, 2);
    EXPECT_EQ(m->FChannelSettings[1].Panning, 128);
}

TEST(XmReader, BothLayoutsGiveTheSameModule)
{
    // Version 0x0104 and the earlier versions lay out the file differently, yet each must give the
    // same cell and sample values; 8-bit sample values load scaled by 256.
    for (int version : {0x0104, 0x0103, 0x0102}) {
        XmBuilder b = Simple(version);
        b.Cell(0, 1, 1) = {49, 1, 0x30, 0xC, 0x20};
        bool ok = false;
        auto m = LoadModule(b.Build(), &ok);
        ASSERT_TRUE(ok) << version;
        EXPECT_EQ(m->FPatterns[0]->FRows, 4);
        const TMivoXMPatternNote c = m->FPatterns[0]->GetNote(1, 1);
        EXPECT_EQ(c.Note, 49);
        EXPECT_EQ(c.Instrument, 1);
        EXPECT_EQ(c.Volume, 0x30);
        const TMivoXMSample& s = *m->FInstruments[1]->FSamples[0];
        EXPECT_EQ(s.FLength, 6);
        EXPECT_EQ(s.FData[2], 20 * 256) << version;
        EXPECT_EQ(s.FData[5], -10 * 256) << version;
    }
}

TEST(XmReader, PackedCells)
{
    XmBuilder b = Simple();
    auto& p = b.Patterns[0];
    p.Cells.clear();
    // Bit 7 marks a packed cell, and the low bits say which fields follow: 0x83 gives note 49 and
    // instrument 2, 0x80 an empty cell, and 0x82 an instrument alone.
    Bytes raw = {0x83, 0x31, 0x02, 0x80, 0x82, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    Bytes file = b.Build();
    // Replace the pattern's packed data by the raw cells above.
    const std::size_t at = 336;
    // Bytes 7 and 8 of the pattern header at offset 336 hold the packed size, little-endian, and
    // the cells begin at byte 9.
    const std::size_t oldSize = file[at + 7] | file[at + 8] << 8;
    file.erase(file.begin() + static_cast<long>(at + 9), file.begin() + static_cast<long>(at + 9 + oldSize));
    file.insert(file.begin() + static_cast<long>(at + 9), raw.begin(), raw.end());
    file[at + 7] = static_cast<std::uint8_t>(raw.size());
    file[at + 8] = 0;
    bool ok = false;
    auto m = LoadModule(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FPatterns[0]->GetNote(0, 0), (TMivoXMPatternNote{49, 2, 0, 0, 0}));
    EXPECT_EQ(m->FPatterns[0]->GetNote(0, 1), TMivoXMPatternNote{});
    EXPECT_EQ(m->FPatterns[0]->GetNote(1, 0).Instrument, 0); // 255 is stored as 0
}

TEST(XmReader, PatternHeaderLengthSaysWhereTheCellsStart)
{
    for (int version : {0x0104, 0x0102}) {
        for (int length : {272, 0, 4}) { // a writer's own bytes after the fields; too short: the fields'
            XmBuilder b = Simple(version);
            b.Patterns[0].HeaderLength = length;
            // The second pattern and the sample after both patterns show that the reader resumed
            // at the right place after each header.
            b.AddPattern(2);
            b.Orders[1] = 1;
            b.SongLength = 2;
            b.Cell(0, 1, 1) = {49, 1, 0x30, 0xC, 0x20};
            b.Cell(1, 1, 0) = {50, 1, 0, 0, 0};
            bool ok = false;
            auto m = LoadModule(b.Build(), &ok);
            ASSERT_TRUE(ok) << version << " " << length;
            EXPECT_EQ(m->FPatterns[0]->GetNote(1, 1), (TMivoXMPatternNote{49, 1, 0x30, 0xC, 0x20})) << length;
            EXPECT_EQ(m->FPatterns[1]->FRows, 2) << length;
            EXPECT_EQ(m->FPatterns[1]->GetNote(1, 0).Note, 50) << length;
            EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FLength, 6) << length;
        }
    }
    // A length past the file's end: cut inside its patterns, refused.
    XmBuilder b = Simple();
    b.Patterns[0].HeaderLength = 1 << 20;
    Bytes file = b.Build();
    // The header claims 1 MiB, and the file is cut 4000 bytes into its patterns, so the load
    // fails; LoadModule still returns a module whose FLoaded can be read.
    file.resize(336 + 4000);
    EXPECT_FALSE(LoadModule(file, nullptr)->FLoaded);
}

TEST(XmReader, OversizedPatternKeepsRowsButSkipsData)
{
    XmBuilder b = Simple();
    // FRows keeps the declared 300, but the cells stay empty, and the packed data is skipped by
    // its size.
    b.Patterns[0].RowsField = 300;
    b.Cell(0, 0, 0) = {49, 1, 0, 0, 0};
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FPatterns[0]->FRows, 300);
    EXPECT_EQ(m->FPatterns[0]->GetNote(0, 0), TMivoXMPatternNote{});
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FLength, 6); // what followed was still found
}

TEST(XmReader, SampleLoopRepairAndUnits)
{
    struct Case {
        std::uint32_t Length, LoopStart, LoopLength;
        bool Bits16, Stereo;
        int LengthFrames, LoopStartFrames, LoopLengthFrames;
        bool Loop;
    } cases[] = {
        {1200, 1000, 500, false, false, 1200, 1000, 200, true},
        {1200, 1200, 100, false, false, 1200, 1200, 0, false},
        {4000, 400, 800, true, true, 1000, 100, 200, true},
    };
    // Case 1: a loop of 1000 + 500 runs past 1200, so its length is cut to 200. Case 2: a loop
    // starting at the end gets length 0 and is turned off. Case 3: 16-bit stereo takes 4 bytes a
    // frame, so 4000, 400 and 800 bytes become 1000, 100 and 200 frames.
    for (const Case& c : cases) {
        XmBuilder b = Simple();
        XmSample& s = b.Instruments[0].Samples[0];
        const std::size_t values = c.Length / (c.Bits16 ? 2 : 1);
        s.Values.assign(values, 0);
        s.Bits16 = c.Bits16;
        s.Stereo = c.Stereo;
        s.LoopType = 1;
        s.LoopStart = c.LoopStart;
        s.LoopLength = c.LoopLength;
        bool ok = false;
        auto m = LoadModule(b.Build(), &ok);
        ASSERT_TRUE(ok);
        const TMivoXMSample& r = *m->FInstruments[1]->FSamples[0];
        EXPECT_EQ(r.FLength, c.LengthFrames);
        EXPECT_EQ(r.FLoopStart, c.LoopStartFrames);
        EXPECT_EQ(r.FLoopLength, c.LoopLengthFrames);
        EXPECT_EQ(r.FLoop, c.Loop);
        EXPECT_EQ(r.FBits, c.Bits16 ? 16 : 8);
        EXPECT_EQ(r.FChannels, c.Stereo ? 2 : 1);
    }
}

TEST(XmReader, EnvelopeRepair)
{
    XmBuilder b = Simple();
    XmInstrument& in = b.Instruments[0];
    // Each X not above the one before is raised by multiples of 256: 50 becomes 306, then 10
    // becomes 522.
    in.Volume = {{{0, 64}, {300, 32}, {50, 10}, {10, 0}}, 7, 12, 2, 2};
    in.Panning = {{{0, 32}}, 1, 13, 0, 1, 0};
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    const TMivoXMEnvelope& v = m->FInstruments[1]->FVolumeEnvelope;
    EXPECT_EQ(v.FPoints[2].X, 306);
    EXPECT_EQ(v.FPoints[3].X, 522);
    EXPECT_TRUE(v.FSustain);  // point 12 is allowed
    EXPECT_FALSE(v.FLoop);    // start not below end
    const TMivoXMEnvelope& p = m->FInstruments[1]->FPanningEnvelope;
    EXPECT_FALSE(p.FEnabled); // no points
    EXPECT_FALSE(p.FSustain); // point 13
}

TEST(XmReader, ExtensionChunks)
{
    XmBuilder b = Simple();
    b.Channels = 4;
    b.Patterns.clear();
    b.AddPattern(2);
    b.AddChunk("text", {'A', 13, 'B'});
    // One byte short of the 4896 that the next test uses, so the MIDI chunk is not taken and macro
    // 0 keeps its default.
    b.AddChunk("MIDI", Bytes(4895, 'x'));
    // At 20 bytes a name, 100 bytes give five names for four channels.
    b.AddChunk("CNAM", Bytes(100, 'c')); // more names than channels: none is taken
    // Plugin settings and their data are not played: skipped, and the chunks after them read.
    b.AddChunk("CHFX", {1, 0, 0, 0, 2, 0, 0, 0});
    b.AddChunk("FX07", {9, 8, 7});
    b.AddChunk("EQFX", {5});
    b.AddChunk("MODU", {6, 6});
    Bytes pnam(64, 0);
    std::memcpy(pnam.data(), " intro ", 7);
    std::memcpy(pnam.data() + 32, "verse", 5);
    b.AddChunk("PNAM", pnam);
    // Two 20-byte names, the first empty and the second "bass"; the padded pattern name above is
    // trimmed.
    Bytes cnam(40, 0);
    std::memcpy(cnam.data() + 20, "bass", 4);
    b.AddChunk("CNAM", cnam);
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    // The lone carriage return in the text chunk comes back as CR LF.
    EXPECT_EQ(m->FMessage, std::string("A\r\nB"));
    EXPECT_FALSE(m->FMidiConfigLoaded);
    EXPECT_EQ(m->Macro(0), "FF");
    EXPECT_EQ(m->FPatterns[0]->FName, "intro");
    EXPECT_EQ(m->FPatterns[1]->FName, "verse");
    EXPECT_EQ(m->FChannelSettings[0].Name, "");
    EXPECT_EQ(m->FChannelSettings[1].Name, "bass");
}

TEST(XmReader, MidiChunkReplacesMacros)
{
    XmBuilder b = Simple();
    Bytes midi(4896, 0);
    // Text at byte 288 comes back as Macro(kGlobalMacros), and macro 0, left as zeros, is empty.
    std::memcpy(midi.data() + 288, "F0F001z", 7);
    b.AddChunk("MIDI", midi);
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(m->FMidiConfigLoaded);
    EXPECT_EQ(m->Macro(kGlobalMacros), "F0F001z");
    EXPECT_EQ(m->Macro(0), "");
}

TEST(XmReader, WrappingChunkLengthEndsTheScan)
{
    XmBuilder b = Simple();
    // The length bytes read as -8 as a signed 32-bit value, and reading them must end the chunk
    // scan without failing the load.
    b.Extensions = {'E', 'Q', 'F', 'X', 0xF8, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    EXPECT_TRUE(ok);
}

TEST(XmReader, NoInstrumentsInTheEarlyLayout)
{
    XmBuilder b = Simple(0x0102);
    b.Instruments.clear();
    bool ok = false;
    // A 0x0102 file with no instruments at all still loads.
    LoadModule(b.Build(), &ok);
    EXPECT_TRUE(ok);
}

TEST(XmReader, BoundsOnDeclaredCounts)
{
    XmBuilder tooMany = Simple();
    // 257 declared patterns are refused, while a song length of 1000 is cut to 256 instead.
    tooMany.PatternCountField = 257;
    bool ok = true;
    auto m = LoadModule(tooMany.Build(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(m->FLoaded);

    XmBuilder longSong = Simple();
    longSong.SongLength = 1000;
    m = LoadModule(longSong.Build(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m->FSongLength, 256);

}

TEST(XmReader, DeclaredSampleLengthsGetOnlyWhatTheFileHolds)
{
    // Samples that say they hold 2^31 - 1 bytes keep the frames the file has.
    XmBuilder three = Simple();
    // Three 6-byte samples each claim 0x7FFFFFFF bytes, so the first takes all 18 bytes left and
    // the rest get none.
    for (int i = 0; i < 2; ++i)
        three.Instruments[0].Samples.push_back(three.Instruments[0].Samples[0]);
    for (auto& s : three.Instruments[0].Samples)
        s.LengthField = 0x7FFFFFFF;
    bool ok = false;
    auto m = LoadModule(three.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FLength, 18); // all three samples' bytes
    EXPECT_EQ(m->FInstruments[1]->FSamples[1]->FLength, 0);

    // A length of 2^31 or more is negative in the model and gets no data.
    XmBuilder negative = Simple();
    negative.Instruments[0].Samples[0].LengthField = 0x80000000u;
    m = LoadModule(negative.Build(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FData, nullptr);
}

TEST(XmReader, SampleHeaderFieldsReachTheTriggeredNote)
{
    // Volume 40, panning 200, relative note +12, finetune -16: C-4 plays as C-5 with the
    // linear period 7680 - 64 x 60 - (-16) / 2 = 3848.
    XmBuilder b = Simple();
    XmSample& s = b.Instruments[0].Samples[0];
    s.Volume = 40;
    s.Panning = 200;
    s.RelativeNote = 12;
    s.Finetune = -16;
    b.Cell(0, 0, 0) = {49, 1, 0, 0, 0};
    // One Tick after Reset plays row 0 and triggers its note with the sample header's values.
    auto m = LoadModule(b.Build());
    ASSERT_TRUE(m->FLoaded);
    m->FSampleRate = 44100;
    m->Reset();
    m->Tick();
    const TMivoXMChannel& c = *m->FChannels[0];
    EXPECT_EQ(c.FVolume, 40);
    EXPECT_EQ(c.FPanning, 200);
    EXPECT_EQ(c.FNoteNumber, 60);
    EXPECT_EQ(c.FFinetune, -16);
    EXPECT_EQ(c.FPeriod, 3848);
}
