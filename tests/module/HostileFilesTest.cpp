// Files built to make a loader spend: headers that declare far more than the file stores.
// What the module holds after the load (pattern cells, sample values) must stay in
// proportion to the file's size: at most 32 MiB + 40 bytes for every byte of the file.
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mivoxm;
using testing_support::NewModule;
using testing_support::Bytes;
using testing_support::XmBuilder;
using testing_support::XmInstrument;
using testing_support::XmSample;

namespace {

// The bytes of cells and sample values the module holds.
std::int64_t Held(const TMivoXMModule& m)
{
    std::int64_t bytes = 0;
    for (const auto& p : m.FPatterns)
        bytes += p->HeldBytes();
    for (const auto& s : m.FSampleBank)
        if (s)
            bytes += static_cast<std::int64_t>(s->FValues.capacity() * sizeof(std::int32_t));
    for (const auto& in : m.FInstruments)
        if (in)
            for (const auto& s : in->FSamples)
                if (s)
                    bytes += static_cast<std::int64_t>(s->FValues.capacity() * sizeof(std::int32_t));
    return bytes;
}

XmBuilder Patterns(int Count, int Rows, int Channels)
{
    XmBuilder b;
    b.Channels = Channels;
    for (int p = 0; p < Count; ++p) {
        b.AddPattern(1);
        b.Patterns.back().RowsField = Rows;
    }
    b.SongLength = Count;
    for (int p = 0; p < Count; ++p)
        b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
    return b;
}

// Rewrites every pattern's packed size to DataBytes and its data to that many 0x80 bytes
// (empty cells): the builder writes one row of real cells otherwise.
Bytes WithPackedBytes(const XmBuilder& b, int DataBytes)
{
    Bytes file;
    const Bytes whole = b.Build();
    file.assign(whole.begin(), whole.begin() + 336);
    for (const auto& p : b.Patterns) {
        const Bytes head = b.PatternBytes(p);
        file.insert(file.end(), head.begin(), head.begin() + 7);
        testing_support::AppendLE(file, static_cast<std::uint32_t>(DataBytes), 2);
        file.insert(file.end(), static_cast<std::size_t>(DataBytes), 0x80);
    }
    return file;
}

// S3M and IT reach their blocks through pointers, which may all name the same bytes.
// Every instrument (sample) pointer and every pattern pointer is made the first one's.
Bytes S3mSharingItsBlocks(int Instruments, int Patterns, std::uint32_t Length)
{
    testing_support::S3mBuilder b;
    b.ChannelSettings = testing_support::S3mBuilder::DefaultSettings(32);
    b.Orders.assign(static_cast<std::size_t>(Patterns), 0);
    testing_support::S3mInstrument in;
    in.Values.assign(60000, 0x1100);
    in.LengthField = Length;
    b.Instruments.assign(static_cast<std::size_t>(Instruments), testing_support::S3mInstrument{});
    b.Instruments[0] = in; // the others' headers are never reached
    b.AddPattern();
    for (int row = 0; row < 64; ++row)
        for (int ch = 0; ch < 32; ++ch)
            b.Cell(0, row, ch) = {0x40, 1, 32, 1, 1};
    for (int p = 1; p < Patterns; ++p)
        b.AddPattern().Absent = true;
    Bytes file = b.Build();
    const std::size_t instruments = 0x60 + b.Orders.size();
    const std::size_t patterns = instruments + 2 * b.Instruments.size();
    for (int i = 1; i < Instruments; ++i)
        testing_support::PutLE(file, instruments + 2 * static_cast<std::size_t>(i), file[instruments] | file[instruments + 1] << 8, 2);
    for (int p = 1; p < Patterns; ++p)
        testing_support::PutLE(file, patterns + 2 * static_cast<std::size_t>(p), file[patterns] | file[patterns + 1] << 8, 2);
    return file;
}

// Likewise for IT: a pattern of 1000 rows whose 64 entries a row take one byte each, a
// sample of 2^31 - 1 frames in compressed or plain data.
Bytes ItSharingItsBlocks(int Samples, int Patterns, bool Compressed)
{
    testing_support::ItBuilder b;
    b.Orders.assign(static_cast<std::size_t>(Patterns), 0);
    testing_support::ItSample s;
    if (Compressed) {
        s.Compressed.assign(2, 0); // one block of 60000 bytes: width 1 and zero deltas
        s.Compressed.insert(s.Compressed.end(), 60000, 0);
        testing_support::PutLE(s.Compressed, 0, 60000, 2);
        s.Compressed[3] = 0x01; // the first 9 bits 0x100: the escape to width 1
    } else {
        s.Values.assign(60000, 0x1100);
        s.Bits16 = true;
    }
    s.LengthField = 0x7FFFFFFF;
    b.Samples.assign(static_cast<std::size_t>(Samples), testing_support::ItSample{});
    b.Samples[0] = s; // the others' headers are never reached
    b.Flags = 0x09; // sample mode
    testing_support::ItPattern& p = b.AddPattern(1000);
    for (int ch = 0; ch < 64; ++ch)
        p.Raw.insert(p.Raw.end(), {static_cast<std::uint8_t>((ch + 1) | 0x80), 0x10});
    p.Raw.push_back(0);
    for (int row = 1; row < 1000; ++row) {
        for (int ch = 0; ch < 64; ++ch)
            p.Raw.push_back(static_cast<std::uint8_t>(ch + 1));
        p.Raw.push_back(0);
    }
    for (int q = 1; q < Patterns; ++q)
        b.AddPattern().Absent = true;
    Bytes file = b.Build();
    const std::size_t samples = 0xC0 + b.Orders.size();
    const std::size_t patterns = samples + 4 * b.Samples.size();
    const std::uint32_t sample = file[samples] | file[samples + 1] << 8 | file[samples + 2] << 16;
    const std::uint32_t pattern = file[patterns] | file[patterns + 1] << 8 | file[patterns + 2] << 16;
    for (int k = 1; k < Samples; ++k)
        testing_support::PutLE(file, samples + 4 * static_cast<std::size_t>(k), sample, 4);
    for (int q = 1; q < Patterns; ++q)
        testing_support::PutLE(file, patterns + 4 * static_cast<std::size_t>(q), pattern, 4);
    return file;
}

} // namespace

TEST(HostileFiles, S3mAndItFilesThatNameTheSameBytesManyTimes)
{
    struct Case {
        const char* What;
        Bytes File;
    };
    const Case cases[] = {
        {"S3M: 255 instruments on one sample of 2^31 - 1 frames, 254 patterns on one full pattern",
         S3mSharingItsBlocks(255, 254, 0x7FFFFFFF)},
        {"IT: 255 samples on one block of 480 000 one-bit values, 254 patterns of 64 000 cells on one",
         ItSharingItsBlocks(255, 254, true)},
        {"IT: 255 16-bit samples of 2^31 - 1 frames on the same data", ItSharingItsBlocks(255, 254, false)},
    };
    for (const Case& c : cases) {
        auto m = NewModule();
        ASSERT_TRUE(m->LoadFromMemory(c.File)) << c.What;
        const auto size = static_cast<std::int64_t>(c.File.size());
        EXPECT_LE(Held(*m), 32 * 1024 * 1024 + 40 * size) << c.What << ", a file of " << size << " bytes";
        // What the budget left room for is there: the first pattern and the first sample whole.
        const bool firstPattern = m->FFormat == TMivoXMFormat::S3m ? m->FPatterns[0]->GetNote(63, 31).Instrument == 1
                                                                    : m->FPatterns[0]->GetNote(999, 63).Note == 1;
        EXPECT_TRUE(firstPattern) << c.What;
        EXPECT_GT(m->FSampleBank[0]->FLength, 0) << c.What;
    }
}

TEST(HostileFiles, HoldOnlyWhatTheFileStores)
{
    struct Case {
        const char* What;
        Bytes File;
        bool Loads;
    };
    std::vector<Case> cases;
    cases.push_back({"8 patterns of 65535 rows x 255 channels, no data", WithPackedBytes(Patterns(8, 65535, 255), 0), true});
    cases.push_back({"256 patterns of 256 rows x 255 channels, one byte each", WithPackedBytes(Patterns(256, 256, 255), 1), true});
    cases.push_back({"256 patterns of 256 rows x 255 channels, 300 bytes each", WithPackedBytes(Patterns(256, 256, 255), 300), true});
    {
        // 255 instruments of 16 samples that each say they hold 2^31 - 1 bytes.
        XmBuilder b;
        b.AddPattern(1);
        for (int i = 0; i < 255; ++i) {
            XmInstrument in;
            for (int k = 0; k < 16; ++k) {
                XmSample s;
                s.LengthField = 0x7FFFFFFF;
                s.Bits16 = k % 2 == 1;
                in.Samples.push_back(s);
            }
            b.Instruments.push_back(in);
        }
        cases.push_back({"255 instruments of 16 samples of 2^31 - 1 bytes", b.Build(), true});
    }
    for (std::int64_t length : {(std::int64_t{1} << 25) - 1, std::int64_t{1} << 25, (std::int64_t{1} << 25) + 1,
                                (std::int64_t{1} << 26) + 3, std::int64_t{0x7FFFFFFF}, std::int64_t{0x80000000}}) {
        for (bool adpcm : {false, true}) {
            XmBuilder b;
            b.AddPattern(1);
            XmInstrument in;
            XmSample s;
            s.Values.assign(1000, 7);
            s.LengthField = length;
            s.Stereo = !adpcm;
            in.Samples.push_back(s);
            b.Instruments.push_back(in);
            Bytes file = b.Build();
            if (adpcm)
                file[file.size() - 1000 - 40 + 17] = 0xAD;
            cases.push_back({adpcm ? "an ADPCM sample near a length cut" : "a stereo sample near a length cut", file, true});
        }
    }
    {
        // A MOD with 99 channels and 128 patterns in its order list, cut after its header.
        testing_support::ModBuilder b;
        b.Tag = "99CH";
        b.Channels = 99;
        b.SongLength = 128;
        for (int p = 0; p < 128; ++p)
            b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
        b.Samples.push_back({{}, 0, 64, 0, 1, 0xFFFF});
        cases.push_back({"a MOD of 99 channels and 128 patterns without its patterns", b.Build(), false});
        b.Tag = "FLT8"; // the same order list as halves of 8 channels: 64 patterns
        b.Channels = 8;
        b.SplitPatterns = true;
        cases.push_back({"an FLT8 of 64 patterns without its patterns", b.Build(), false});
    }
    {
        // Soundtracker's form with 15 samples of 128 KB each in a file of 1.6 KB, and of 1 KB each.
        testing_support::ModBuilder b;
        b.Tag = "";
        b.AddPattern();
        for (int k = 0; k < 15; ++k)
            b.Samples.push_back({{}, 0, 64, 0, 1, 0xFFFF});
        cases.push_back({"an untagged MOD of 15 samples longer than the file", b.Build(), false});
        b.Samples.assign(15, {{}, 0, 64, 0, 1, 500});
        cases.push_back({"an untagged MOD of 15 samples cut after its patterns", b.Build(), true});
    }

    for (const Case& c : cases) {
        auto m = NewModule();
        EXPECT_EQ(m->LoadFromMemory(c.File), c.Loads) << c.What;
        const auto size = static_cast<std::int64_t>(c.File.size());
        EXPECT_LE(Held(*m), 32 * 1024 * 1024 + 40 * size) << c.What << ", a file of " << size << " bytes";
        // Tighter for these files: a cell needs at least one byte of pattern data, a sample
        // value half a byte; what is left over is one row of cells per pattern at most.
        EXPECT_LE(Held(*m), 20 * 2 * size + 256 * 256 * 20) << c.What;
    }
}

TEST(HostileFiles, RowsWithoutDataStillCountForTheSequencer)
{
    XmBuilder b;
    b.Channels = 4;
    b.AddPattern(2);
    b.Cell(0, 0, 0) = {49, 0, 0, 0, 0};
    b.Patterns[0].RowsField = 300; // more rows than the reader reads cells for: data skipped
    b.AddPattern(100);
    b.Cell(1, 0, 1) = {50, 0, 0, 0, 0};
    auto m = NewModule();
    ASSERT_TRUE(m->LoadFromMemory(b.Build()));
    EXPECT_EQ(m->FPatterns[0]->FRows, 300);
    EXPECT_TRUE(m->FPatterns[0]->FNotes.empty());
    EXPECT_EQ(m->FPatterns[0]->GetNote(299, 3), TMivoXMPatternNote{});
    // The second pattern's data describes one cell of each of its 100 x 4: all are held.
    EXPECT_EQ(m->FPatterns[1]->FRows, 100);
    EXPECT_EQ(m->FPatterns[1]->GetNote(0, 1).Note, 50);
    EXPECT_GE(m->FPatterns[1]->FNotes.size(), 400u);
}
