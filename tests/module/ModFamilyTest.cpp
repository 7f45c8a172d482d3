// The MOD family as trackers of the time wrote it: every tag with the layout it needs,
// Soundtracker's untagged 15-sample files, and "M.K." files that hold 8 channels.
#include "tests/support/LoadModule.h"
#include "tests/support/ModuleBuilder.h"
#include "xm/module/ModLayout.h"
#include "xm/module/ModReader.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace mivoxm;
using testing_support::Bytes;
using testing_support::LoadModule;
using testing_support::ModBuilder;
using testing_support::ModCell;
using testing_support::ModSample;

namespace {

constexpr std::array<int, 36> kPeriods{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                       428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                       214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// The cell a test module holds in pattern p, channel c: on row (c + p) % 64 a note of its
// own, sample 1 or 2, effect C with the channel as parameter; empty elsewhere.
ModCell CellOf(int p, int c)
{
    return {kPeriods[static_cast<std::size_t>((p * 11 + c) % 36)], 1 + (p + c) % 2, 0xC, c};
}

// Two patterns of Channels channels with a note on every channel, played 0, 1; a sine and a
// ramp as samples.
ModBuilder TwoPatterns(const std::string& Tag, int Channels, bool Split)
{
    ModBuilder b;
    b.Tag = Tag;
    b.Channels = Channels;
    b.SplitPatterns = Split;
    b.SongLength = 2;
    b.Orders[1] = Split ? 2 : 1; // the orders of split patterns count their halves
    for (int p = 0; p < 2; ++p) {
        b.AddPattern();
        for (int c = 0; c < Channels; ++c)
            b.Cell(p, (c + p) % 64, c) = CellOf(p, c);
    }
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 1});
    std::vector<std::int8_t> ramp(32);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int8_t>(4 * i - 60);
    b.Samples.push_back({ramp, 0, 40, 0, 1});
    return b;
}

// The module holds the cells and samples TwoPatterns wrote, read with Channels channels.
void ExpectTwoPatterns(const TMivoXMModule& m, int Channels, const std::string& What)
{
    ASSERT_TRUE(m.FLoaded) << What;
    EXPECT_EQ(m.FChannelCount, Channels) << What;
    EXPECT_EQ(m.FSongLength, 2) << What;
    EXPECT_EQ(m.FOrders[1], 1) << What;
    for (int p = 0; p < 2; ++p) {
        const TMivoXMPattern& pattern = *m.FPatterns[static_cast<std::size_t>(p)];
        ASSERT_EQ(pattern.FRows, 64) << What;
        for (int c = 0; c < Channels; ++c) {
            const ModCell want = CellOf(p, c);
            const TMivoXMPatternNote got = pattern.GetNote((c + p) % 64, c);
            EXPECT_EQ(got.Note, ModPeriodToNote(want.Period)) << What << ", pattern " << p << " channel " << c;
            EXPECT_EQ(got.Instrument, want.Instrument) << What << ", pattern " << p << " channel " << c;
            EXPECT_EQ(got.Parameter, c) << What << ", pattern " << p << " channel " << c;
            EXPECT_EQ(pattern.GetNote((c + p + 1) % 64, c).Note, 0) << What << ", pattern " << p << " channel " << c;
        }
    }
    EXPECT_EQ(m.FPatterns[2]->FRows, 0) << What;
    // The samples follow the patterns exactly where the layout says.
    const TMivoXMSample& sine = *m.FInstruments[1]->FSamples[0];
    const TMivoXMSample& ramp = *m.FInstruments[2]->FSamples[0];
    ASSERT_EQ(sine.FLength, 64) << What;
    ASSERT_EQ(ramp.FLength, 32) << What;
    EXPECT_EQ(sine.FData[4], testing_support::Sine8(64, 16)[4] * 256) << What;
    EXPECT_EQ(ramp.FData[0], -60 * 256) << What;
    EXPECT_EQ(ramp.FData[31], (4 * 31 - 60) * 256) << What;
}

Bytes Plus(Bytes b, std::size_t n, std::uint8_t Byte = 0x33)
{
    b.insert(b.end(), n, Byte);
    return b;
}
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.end() - static_cast<std::ptrdiff_t>(n)); }

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

} // namespace

TEST(ModFamily, EveryTagWithTwoPatterns)
{
    struct Case {
        std::string Tag;
        int Channels;
        bool Split;
    };
    std::vector<Case> cases = {
        {"M.K.", 4, false}, {"M!K!", 4, false}, {"M&K!", 4, false}, {"N.T.", 4, false},
        {"FLT4", 4, false}, {"FLT8", 8, true},  {"EXO4", 4, false}, {"EXO8", 8, true},
        {"FA04", 4, false}, {"FA06", 6, false}, {"FA08", 8, false}, {"CD81", 8, false},
        {"OKTA", 8, false}, {"OCTA", 8, false}, {"WOW!", 8, false},
        {"FEST", 4, false}, {"CD61", 6, false}, // His Master's Noise, Octalyser
    };
    for (int n = 1; n <= 9; ++n) {
        cases.push_back({std::to_string(n) + "CHN", n, false}); // FastTracker, TakeTracker
        cases.push_back({"TDZ" + std::to_string(n), n, false}); // TakeTracker
    }
    for (int n = 10; n <= 32; ++n) {
        cases.push_back({TwoDigits(n) + "CH", n, false}); // FastTracker
        cases.push_back({TwoDigits(n) + "CN", n, false}); // TakeTracker
    }
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(TwoPatterns(c.Tag, c.Channels, c.Split).Build(), &ok);
        ASSERT_TRUE(ok) << c.Tag;
        ExpectTwoPatterns(*m, c.Channels, c.Tag);
    }
}

TEST(ModFamily, Flt8PatternsInTwoHalves)
{
    // Three patterns whose halves hold different notes; the orders name the halves (even
    // numbers), unless an odd one, or the file's size, shows they count whole patterns.
    auto build = [](std::vector<int> Orders, int Patterns) {
        ModBuilder b;
        b.Tag = "FLT8";
        b.Channels = 8;
        b.SplitPatterns = true;
        b.SongLength = static_cast<int>(Orders.size());
        for (std::size_t i = 0; i < Orders.size(); ++i)
            b.Orders[i] = static_cast<std::uint8_t>(Orders[i]);
        for (int p = 0; p < Patterns; ++p) {
            b.AddPattern();
            b.Cell(p, 10, 1) = {kPeriods[static_cast<std::size_t>(p)], 1, 0, 0};     // first half
            b.Cell(p, 10, 5) = {kPeriods[static_cast<std::size_t>(p + 12)], 1, 0, 0}; // second half
            b.Cell(p, 63, 7) = {kPeriods[static_cast<std::size_t>(p + 24)], 1, 0, 0};
        }
        b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 1});
        return b.Build();
    };
    struct Case {
        const char* What;
        Bytes File;
        std::vector<int> Orders; // as read
        int Patterns;
    };
    Bytes trailing = build({0, 2, 4, 2}, 3);
    trailing.insert(trailing.end(), 5, 0x7F);
    Case cases[] = {
        {"orders count halves", build({0, 2, 4, 2}, 3), {0, 1, 2, 1}, 3},
        {"with bytes after the samples", trailing, {0, 1, 2, 1}, 3},
        {"an odd order counts whole patterns", build({0, 1, 2}, 3), {0, 1, 2}, 3},
        {"even orders of whole patterns, as the size shows", build({0, 2}, 3), {0, 2}, 3},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(c.File, &ok);
        ASSERT_TRUE(ok) << c.What;
        EXPECT_EQ(m->FChannelCount, 8) << c.What;
        for (std::size_t i = 0; i < c.Orders.size(); ++i)
            EXPECT_EQ(m->FOrders[i], c.Orders[i]) << c.What << ", order " << i;
        for (int p = 0; p < c.Patterns; ++p) {
            const TMivoXMPattern& pattern = *m->FPatterns[static_cast<std::size_t>(p)];
            EXPECT_EQ(pattern.GetNote(10, 1).Note, ModPeriodToNote(kPeriods[static_cast<std::size_t>(p)])) << c.What;
            EXPECT_EQ(pattern.GetNote(10, 5).Note, ModPeriodToNote(kPeriods[static_cast<std::size_t>(p + 12)])) << c.What;
            EXPECT_EQ(pattern.GetNote(63, 7).Note, ModPeriodToNote(kPeriods[static_cast<std::size_t>(p + 24)])) << c.What;
            EXPECT_EQ(pattern.GetNote(10, 4).Note, 0) << c.What;
        }
        EXPECT_EQ(m->FPatterns[static_cast<std::size_t>(c.Patterns)]->FRows, 0) << c.What;
        EXPECT_EQ(m->FInstruments[1]->FSamples[0]->FData[4], testing_support::Sine8(64, 16)[4] * 256) << c.What;
    }
}

TEST(ModFamily, SoundtrackerFilesByTheirHeaders)
{
    auto soundtracker = [] {
        ModBuilder b = TwoPatterns("", 4, false);
        b.Samples[0].Name = "st-01:strings";
        b.Samples[1].Name = "caf\xE9";
        return b;
    };
    const Bytes whole = soundtracker().Build();
    auto changed = [&](auto Change) {
        ModBuilder b = soundtracker();
        Change(b);
        return b.Build();
    };
    struct Case {
        const char* What;
        Bytes File;
        bool Loads;
        int RampFrames; // frames of sample 2 when it loads
    } cases[] = {
        {"exact", whole, true, 32},
        {"a byte after the samples", Plus(whole, 1), true, 32},
        {"a thousand bytes after the samples", Plus(whole, 1000, 0x5A), true, 32},
        {"cut inside the second sample", Cut(whole, 10), true, 22},
        {"cut right after the patterns", Bytes(whole.begin(), whole.begin() + 600 + 2048), true, 0},
        {"cut inside the patterns", Bytes(whole.begin(), whole.begin() + 600 + 2000), false, 0},
        {"a volume above 64", changed([](ModBuilder& b) { b.Samples[1].Volume = 65; }), false, 0},
        {"a finetune", changed([](ModBuilder& b) { b.Samples[0].Finetune = 1; }), false, 0},
        // Names hold what editors left in them; orders past the song's end are not read.
        {"control bytes in names", changed([](ModBuilder& b) {
             b.Samples[0].Name = "bass\x16\xFF";
             b.Samples[1].Name = "lead\r";
         }), true, 32},
        {"garbage orders past the song's end", changed([](ModBuilder& b) { b.Orders[5] = 63; b.Orders[100] = 200; }), true, 32},
        {"a song of no positions", changed([](ModBuilder& b) { b.SongLength = 0; }), false, 0},
        {"a song of 129 positions", changed([](ModBuilder& b) { b.SongLength = 129; }), false, 0},
        {"an order of 128 in the song", changed([](ModBuilder& b) { b.Orders[1] = 128; }), false, 0},
        {"a sample longer than the file", changed([](ModBuilder& b) { b.Samples.push_back({{}, 0, 64, 0, 1, 2000}); }), false, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(c.File, &ok);
        ASSERT_EQ(ok, c.Loads) << c.What;
        if (!ok)
            continue;
        EXPECT_EQ(m->FChannelCount, 4) << c.What;
        EXPECT_EQ(m->FInstruments[16], nullptr) << c.What;
        EXPECT_EQ(m->FInstruments[2]->FSamples[0]->FLength, c.RampFrames) << c.What;
        if (c.RampFrames == 32)
            ExpectTwoPatterns(*m, 4, c.What);
    }
    // Soundtracker 2.6 and Ice Tracker files, signed at 1464, are refused, not read as
    // 15-sample files; the same bytes in a tagged file's patterns are only pattern data.
    for (const char* signature : {"MTN", "IT10"}) {
        Bytes signed15 = whole;
        std::memcpy(&signed15[1464], signature, 4); // "MTN" with its terminating zero
        EXPECT_FALSE(LoadModule(signed15, nullptr)->FLoaded) << signature;
        Bytes tagged = TwoPatterns("M.K.", 4, false).Build();
        std::memcpy(&tagged[1464], signature, 4);
        EXPECT_TRUE(LoadModule(tagged, nullptr)->FLoaded) << signature;
    }
    // A pattern stored but named only past the song's end still comes before the samples.
    bool ok = false;
    auto m = LoadModule(changed([](ModBuilder& b) { b.Orders[5] = 2; b.AddPattern(); }), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->FPatterns[2]->FRows, 64);
    ASSERT_EQ(m->FInstruments[2]->FSamples[0]->FLength, 32);
    EXPECT_EQ(m->FInstruments[2]->FSamples[0]->FData[0], -60 * 256);
}

TEST(ModFamily, UltimateSoundtrackerEffects)
{
    // 1xy an arpeggio, 2xy a bend up by x or down by y, in 15-sample files whose patterns use
    // nothing a later tracker had; kept as ProTracker's portamentos otherwise.
    auto build = [](const std::string& Tag, int OtherEffect, int OtherParameter) {
        ModBuilder b;
        b.Tag = Tag;
        b.SongLength = 2;
        b.Orders[1] = 1;
        b.AddPattern();
        b.AddPattern();
        b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 1});
        b.Cell(0, 20, 0) = {428, 1, 1, 0x37};
        b.Cell(0, 21, 1) = {0, 0, 2, 0x30};
        b.Cell(0, 22, 2) = {0, 0, 2, 0x05};
        b.Cell(1, 30, 3) = {0, 0, OtherEffect, OtherParameter};
        return b.Build();
    };
    struct Case {
        const char* What;
        Bytes File;
        bool Ultimate;
    } cases[] = {
        {"15 samples, only 1 and 2", build("", 0, 0), true},
        {"15 samples with a volume C40", build("", 0xC, 0x40), false},
        {"15 samples with an arpeggio 047", build("", 0, 0x47), false},
        {"M.K., only 1 and 2", build("M.K.", 0, 0), false},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(c.File, &ok);
        ASSERT_TRUE(ok) << c.What;
        const TMivoXMPattern& p = *m->FPatterns[0];
        auto effect = [&](int Row, int Channel) {
            const TMivoXMPatternNote n = p.GetNote(Row, Channel);
            return std::pair{n.Effect, n.Parameter};
        };
        if (c.Ultimate) {
            EXPECT_EQ(effect(20, 0), (std::pair{0, 0x37})) << c.What;
            EXPECT_EQ(effect(21, 1), (std::pair{1, 0x03})) << c.What;
            EXPECT_EQ(effect(22, 2), (std::pair{2, 0x05})) << c.What;
        } else {
            EXPECT_EQ(effect(20, 0), (std::pair{1, 0x37})) << c.What;
            EXPECT_EQ(effect(21, 1), (std::pair{2, 0x30})) << c.What;
            EXPECT_EQ(effect(22, 2), (std::pair{2, 0x05})) << c.What;
        }
        EXPECT_EQ(p.GetNote(20, 0).Note, ModPeriodToNote(428)) << c.What;
    }
}

TEST(ModFamily, RandomFilesAreRefused)
{
    // A thousand files of random bytes, 1 to 100 KB: nothing in them is a module.
    std::mt19937 random(1216);
    std::uniform_int_distribution<std::size_t> size(1084, 100000);
    auto m = testing_support::NewModule();
    int loaded = 0;
    for (int k = 0; k < 1000; ++k) {
        Bytes file(size(random));
        for (std::size_t i = 0; i < file.size(); i += 4) {
            const std::uint32_t word = random();
            for (std::size_t j = i; j < std::min(i + 4, file.size()); ++j)
                file[j] = static_cast<std::uint8_t>(word >> (8 * (j - i)));
        }
        loaded += m->LoadFromMemory(file);
    }
    EXPECT_EQ(loaded, 0);
}

TEST(ModFamily, EightChannelsUnderAFourChannelTag)
{
    // An 8-channel file tagged "M.K.", and 4-channel files: the reading that accounts for the
    // pattern data and the samples wins, not only an exact size.
    const Bytes eight = TwoPatterns("M.K.", 8, false).Build();
    const Bytes four = TwoPatterns("M.K.", 4, false).Build();
    ModBuilder loud = TwoPatterns("M.K.", 4, false); // samples that read as no pattern cells
    loud.Samples[0].Data = testing_support::Sine8(6000, 37, 120);
    const Bytes loudFour = loud.Build();
    ModBuilder longEight = TwoPatterns("M.K.", 8, false);
    longEight.Samples[0].Data = loud.Samples[0].Data;
    // Quiet samples whose bytes read as cells a tracker could write, with periods off the table.
    ModBuilder offTable = TwoPatterns("M.K.", 4, false);
    offTable.Samples[0].Data.clear();
    for (int k = 0; k < 1500; ++k)
        offTable.Samples[0].Data.insert(offTable.Samples[0].Data.end(), {0x01, 0x11, 0x05, 0x00});
    const std::int32_t sine = testing_support::Sine8(64, 16)[4] * 256;
    const std::int32_t loudSine = testing_support::Sine8(6000, 37, 120)[4] * 256;
    struct Case {
        const char* What;
        Bytes File;
        int Channels;
        std::int32_t SampleValue; // frame 4 of sample 1
    } cases[] = {
        {"8 channels, exact", eight, 8, sine},
        {"8 channels, a byte after the samples", Plus(eight, 1), 8, sine},
        {"8 channels, 300 bytes after the samples", Plus(eight, 300), 8, sine},
        {"8 channels, cut inside the second sample", Cut(eight, 10), 8, sine},
        {"8 channels, cut inside the first sample", Cut(eight, 40), 8, sine},
        // 4 channels would find less missing, but the bytes it reads as samples are patterns.
        {"8 channels, 5000 bytes of a 6000-byte sample cut", Cut(longEight.Build(), 5000), 8, loudSine},
        {"4 channels, exact", four, 4, sine},
        {"4 channels, a byte after the samples", Plus(four, 1), 4, sine},
        {"4 channels, cut inside a sample", Cut(four, 20), 4, sine},
        // 8 channels would leave fewer bytes over, but the samples read as no pattern data.
        {"4 channels, loud samples and 3000 bytes after them", Plus(loudFour, 3000), 4, loudSine},
        // The size alone would say 8: the two patterns' 2048 bytes more after the samples.
        {"4 channels, loud samples, a size that fits 8", Plus(loudFour, 2048), 4, loudSine},
        {"4 channels, quiet samples off the period table, a size that fits 8", Plus(offTable.Build(), 2048), 4, 0x01 * 256},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto m = LoadModule(c.File, &ok);
        ASSERT_TRUE(ok) << c.What;
        EXPECT_EQ(m->FChannelCount, c.Channels) << c.What;
        const TMivoXMPatternNote last = m->FPatterns[1]->GetNote((c.Channels - 1 + 1) % 64, c.Channels - 1);
        EXPECT_EQ(last.Note, ModPeriodToNote(CellOf(1, c.Channels - 1).Period)) << c.What;
        const TMivoXMSample& first = *m->FInstruments[1]->FSamples[0];
        ASSERT_GT(first.FLength, 4) << c.What;
        EXPECT_EQ(first.FData[4], c.SampleValue) << c.What;
    }
}

TEST(ModFamily, FifteenSampleFilesTakeEveryFxxAsASpeed)
{
    // The trackers before ProTracker's tempo timed their songs by the vertical blank: F7D is
    // speed 125 there, and 125 BPM in a tagged file.
    for (const std::string tag : {"", "M.K."}) {
        ModBuilder b;
        b.Tag = tag;
        b.AddPattern();
        b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 1});
        b.Cell(0, 0, 0) = {428, 1, 0xF, 0x7D};
        bool ok = false;
        auto m = LoadModule(b.Build(), &ok);
        ASSERT_TRUE(ok) << tag;
        const bool blank = tag.empty();
        EXPECT_EQ(m->FRules.SpeedCommandsOnly, blank) << tag;
        m->FInitialTempo = 100;
        m->Reset();
        m->Tick();
        EXPECT_EQ(m->FSpeed, blank ? 0x7D : 6) << tag;
        EXPECT_EQ(m->FTempo, blank ? 100 : 0x7D) << tag;
    }
}
