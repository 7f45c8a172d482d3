// Files built to make a loader spend: headers that declare far more than the file stores.
// What the module holds after the load (pattern cells, sample values) must stay in
// proportion to the file's size: at most 32 MiB + 40 bytes for every byte of the file.
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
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
        bytes += static_cast<std::int64_t>(p->FNotes.capacity() * sizeof(TMivoXMPatternNote));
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

} // namespace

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
