// Files as ordinary sources hand them out: bytes appended after the last sample, files cut
// inside the sample data, XM files that declare more instruments than they store.
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/SampleData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mivoxm;
using testing_support::LoadModule;
using testing_support::Bytes;
using testing_support::ModBuilder;
using testing_support::XmBuilder;
using testing_support::XmInstrument;
using testing_support::XmSample;

namespace {

// Two samples: 64 bytes looping from byte 16 for 40 bytes, then 32 bytes.
ModBuilder TwoSamples(const std::string& Tag)
{
    // The last two numbers of each sample are loop start and length in words. So 8 and 20 give
    // bytes 16 and 40. The second sample's 0 and 1 give no loop, with a loop length that reads
    // back as 2.
    ModBuilder b;
    b.Tag = Tag;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 8, 20});
    b.Samples.push_back({testing_support::Sine8(32, 8), 0, 50, 0, 1});
    return b;
}

// These are the four values each case compares for an instrument's first sample.
struct SampleFacts {
    std::int32_t Length, LoopStart, LoopLength;
    bool Loop;
};

SampleFacts Facts(const TMivoXMModule& m, int Instrument)
{
    // Instruments are numbered from 1. The instrument and its first sample must exist, so this is
    // called only after a successful load.
    const TMivoXMSample& s = *m.FInstruments[static_cast<std::size_t>(Instrument)]->FSamples[0];
    return {s.FLength, s.FLoopStart, s.FLoopLength, s.FLoop};
}

bool operator==(const SampleFacts& a, const SampleFacts& b)
{
    return a.Length == b.Length && a.LoopStart == b.LoopStart && a.LoopLength == b.LoopLength && a.Loop == b.Loop;
}

} // namespace

TEST(LoaderTolerance, ModFiles)
{
    const Bytes whole = TwoSamples("M.K.").Build();
    // Sample data starts after the 1084-byte header of a 31-sample file and one 64-row, 4-channel
    // pattern of 4-byte cells (1024 bytes).
    const std::size_t samplesAt = 1084 + 1024;
    struct Case {
        const char* What;
        Bytes File;
        bool Loads;
        int Channels;
        SampleFacts First, Second;
    };
    Bytes trailing = whole;
    trailing.insert(trailing.end(), 7, 0x55);
    // Each cut trims only what it reaches. A cut 10 bytes from the end leaves 22 of sample 2's 32
    // bytes. A cut at samplesAt + 30 keeps 30 bytes of sample 1, and its loop becomes 30 - 16 = 14
    // bytes. A cut at samplesAt + 10 falls before loop start 16, so the loop is dropped.
    Case cases[] = {
        {"exact", whole, true, 4, {64, 16, 40, true}, {32, 0, 2, false}},
        {"bytes after the last sample are ignored", trailing, true, 4, {64, 16, 40, true}, {32, 0, 2, false}},
        {"cut inside the second sample", Bytes(whole.begin(), whole.end() - 10), true, 4, {64, 16, 40, true}, {22, 0, 2, false}},
        {"cut inside the first sample's loop: the loop ends with the data",
         Bytes(whole.begin(), whole.begin() + samplesAt + 30), true, 4, {30, 16, 14, true}, {0, 0, 0, false}},
        {"cut before the loop: no loop", Bytes(whole.begin(), whole.begin() + samplesAt + 10), true, 4,
         {10, 0, 0, false}, {0, 0, 0, false}},
        {"cut right after the patterns: empty samples", Bytes(whole.begin(), whole.begin() + samplesAt), true, 4,
         {0, 0, 0, false}, {0, 0, 0, false}},
        {"cut inside the patterns is refused", Bytes(whole.begin(), whole.begin() + 1084 + 1000), false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(c.File, &ok);
        ASSERT_EQ(ok, c.Loads) << c.What;
        if (!ok)
            continue;
        EXPECT_EQ(m->FChannelCount, c.Channels) << c.What;
        EXPECT_TRUE(Facts(*m, 1) == c.First) << c.What << ": " << Facts(*m, 1).Length << " " << Facts(*m, 1).LoopStart
                                             << " " << Facts(*m, 1).LoopLength;
        EXPECT_TRUE(Facts(*m, 2) == c.Second) << c.What << ": " << Facts(*m, 2).Length;
        const TMivoXMSample& first = *m->FInstruments[1]->FSamples[0];
        if (first.FLength > 0) { // the frames kept are the file's
            // For a cut at samplesAt + 30, last is 29, compared with file byte samplesAt + 29
            // widened to 16 bits by the factor 256.
            const auto last = static_cast<std::size_t>(first.FLength - 1);
            EXPECT_EQ(first.FData[last], static_cast<std::int8_t>(whole[samplesAt + last]) * 256) << c.What;
        }
    }
}

TEST(LoaderTolerance, XmInstrumentsMissingAtTheEnd)
{
    XmBuilder b;
    b.AddPattern(4);
    // There are three instruments, each with one sample of 100 equal values 10 * (k + 1) and a
    // forward loop over frames 20 to 90.
    for (int k = 0; k < 3; ++k) {
        XmInstrument in;
        XmSample s;
        s.Values.assign(100, static_cast<std::int16_t>(10 * (k + 1)));
        s.LoopType = 1;
        s.LoopStart = 20;
        s.LoopLength = 70;
        in.Samples.push_back(s);
        b.Instruments.push_back(in);
    }
    const Bytes whole = b.Build();
    // The arithmetic steps back over the last instrument's 100 data bytes, its 40-byte sample
    // header and its 263-byte instrument header.
    const std::size_t third = whole.size() - 100 - 263 - 40; // the last instrument's header
    struct Case {
        const char* What;
        std::size_t Size;
        int Complete;            // instruments loaded whole
        std::int32_t LastLength; // frames of the instrument after them, -1 when it is empty
        bool LastLoops;
    } cases[] = {
        {"whole", whole.size(), 3, -1, false},
        {"inside the last instrument's header", third + 20, 2, -1, false},
        {"inside its sample header", third + 263 + 30, 2, -1, false},
        {"inside its sample data, past the loop", third + 263 + 40 + 95, 2, 95, true},
        {"inside its sample data, before the loop ends", third + 263 + 40 + 50, 2, 50, true},
        {"inside its sample data, before the loop", third + 263 + 40 + 15, 2, 15, false},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.Size)), &ok);
        ASSERT_TRUE(ok) << c.What;
        for (int k = 1; k <= c.Complete; ++k) {
            ASSERT_NE(m->FInstruments[static_cast<std::size_t>(k)], nullptr) << c.What;
            const TMivoXMSample& s = *m->FInstruments[static_cast<std::size_t>(k)]->FSamples[0];
            EXPECT_EQ(s.FLength, 100) << c.What;
            // Instrument k holds values 10 * k, which are stored multiplied by 256.
            EXPECT_EQ(s.FData[99], 10 * k * 256) << c.What;
        }
        // This is the instrument after the complete ones, for example index 3 when two are
        // complete.
        const auto& next = m->FInstruments[static_cast<std::size_t>(c.Complete + 1)];
        if (c.LastLength < 0) {
            // A cut inside the third instrument's headers must leave its slot empty. The whole
            // file has nothing after instrument 3 to check.
            EXPECT_TRUE(c.Complete == 3 || next == nullptr) << c.What;
            continue;
        }
        ASSERT_NE(next, nullptr) << c.What;
        const TMivoXMSample& s = *next->FSamples[0];
        EXPECT_EQ(s.FLength, c.LastLength) << c.What;
        EXPECT_EQ(s.FLoop, c.LastLoops) << c.What;
        if (s.FLoop) {
            EXPECT_LE(s.FLoopStart + s.FLoopLength, s.FLength) << c.What;
        }
    }
}

TEST(LoaderTolerance, XmCutInsideItsPatternsIsRefused)
{
    // Three patterns with notes, one instrument; in both layouts. A file that ends inside
    // its pattern data has lost part of the song: refused, wherever the cut falls in them.
    for (int version : {0x0104, 0x0103}) {
        XmBuilder b;
        b.Version = version;
        b.SongLength = 3;
        for (int p = 0; p < 3; ++p) {
            b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
            b.AddPattern(4);
            for (int row = 0; row < 4; ++row)
                b.Cell(p, row, row % 2) = {49 + p + row, 1, 0x40, 0, 0};
        }
        XmInstrument in;
        XmSample s;
        s.Values.assign(100, 40);
        in.Samples.push_back(s);
        b.Instruments.push_back(in);
        const Bytes whole = b.Build();
        // In the 0x0104 layout, pattern data starts at byte 336. The older layout stores the
        // instrument headers before the patterns, so their size is added.
        std::size_t patternsAt = 336;
        if (version < 0x0104)
            patternsAt += b.InstrumentHeaders(in).size();
        std::vector<std::size_t> ends; // where each pattern's data ends
        for (const auto& p : b.Patterns)
            ends.push_back((ends.empty() ? patternsAt : ends.back()) + b.PatternBytes(p).size());
        struct Case {
            const char* What;
            std::size_t Size;
            bool Loads;
        } cases[] = {
            {"inside the first pattern's data", patternsAt + 9 + 3, false},
            {"inside the second pattern's header", ends[0] + 4, false},
            {"inside the second pattern's data", ends[0] + 9 + 1, false},
            {"inside the last pattern's data", ends[1] + 9 + 5, false},
            {"a byte before the last pattern's end", ends[2] - 1, false},
            {"right after the patterns", ends[2], true},
            {"whole", whole.size(), true},
        };
        for (const Case& c : cases) {
            const std::string what = c.What + std::string(version < 0x0104 ? ", instruments first" : "");
            bool ok = false;
            auto m = LoadModule(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.Size)), &ok);
            EXPECT_EQ(ok, c.Loads) << what;
            EXPECT_EQ(m->FLoaded, c.Loads) << what;
            if (!ok) {
                // A refused file leaves nothing behind: pattern 0 has no notes and instrument 1 is
                // null.
                EXPECT_TRUE(m->FPatterns[0]->FNotes.empty()) << what;
                EXPECT_EQ(m->FInstruments[1], nullptr) << what;
                continue;
            }
            // Row 3 of pattern 2 lands on channel 3 % 2 = 1 with note 49 + 2 + 3 = 54.
            EXPECT_EQ(m->FPatterns[2]->GetNote(3, 1).Note, 49 + 2 + 3) << what;
        }
    }
}

TEST(LoaderTolerance, XmAdpcmCutByTheLengthBoundStillFindsTheNextSample)
{
    // Sample 1 says it holds 2^25 + 1000 ADPCM values, more than the reader keeps; sample 2
    // follows the whole compressed data.
    XmBuilder b;
    b.AddPattern(4);
    XmInstrument in;
    XmSample adpcm;
    // The length field asks for 1000 values more than kMaxSampleValues.
    adpcm.LengthField = kMaxSampleValues + 1000;
    XmSample after;
    after.Values = {100, -100, 50, 25};
    in.Samples = {adpcm, after};
    b.Instruments.push_back(in);
    Bytes file = b.Build();
    // The file ends with the two 40-byte sample headers and then sample 2's 4 bytes, since sample
    // 1 holds no data yet.
    const std::size_t firstHeader = file.size() - 4 - 2 * 40; // before the sample data of 4 bytes
    file[firstHeader + 17] = 0xAD;                             // the ADPCM mark
    // Zero bytes of the compressed size for the full declared length go before sample 2's data, so
    // sample 2 starts only after all of them.
    file.insert(file.end() - 4, static_cast<std::size_t>(ADPCMBytes(kMaxSampleValues + 1000)), 0);
    bool ok = false;
    auto m = LoadModule(file, &ok);
    ASSERT_TRUE(ok);
    // Sample 1 is capped at kMaxSampleValues, yet the reader must skip its whole compressed data
    // to find sample 2.
    EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FLength, kMaxSampleValues);
    const TMivoXMSample& s = *m->FInstruments[1]->FSamples[1];
    ASSERT_EQ(s.FLength, 4);
    // Sample 2's values 100 and 25 come back multiplied by 256, proving its data was read from the
    // right offset.
    EXPECT_EQ(s.FData[0], 100 * 256);
    EXPECT_EQ(s.FData[3], 25 * 256);
}
