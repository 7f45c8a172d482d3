// Files as an attacker would send them: every prefix of valid files and seeded random
// mutations. The loader must answer, and leave either a loaded module or an empty one.
#include "tests/support/ModuleBuilder.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace mivoxm;
using testing_support::Bytes;

namespace {

Bytes RichXm(int Version)
{
    testing_support::XmBuilder b;
    b.Version = Version;
    b.Channels = 3;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern(8);
    b.AddPattern(3);
    b.Cell(0, 0, 0) = {49, 1, 0x40, 0x0A, 0x0F};
    b.Cell(1, 2, 2) = {97, 2, 0, 0x0E, 0x61};
    for (int i = 0; i < 2; ++i) {
        testing_support::XmInstrument in;
        in.Volume = {{{0, 64}, {10, 32}, {20, 0}}, 7, 1, 0, 2};
        in.Panning = {{{0, 0}, {4, 64}}, 1};
        in.Fadeout = 1024;
        testing_support::XmSample s;
        s.Values = {0, 1000, -1000, 2000, -2000, 0, 5, 7};
        s.Bits16 = i == 1;
        s.Stereo = i == 1;
        s.LoopType = 1 + i;
        s.LoopStart = 2;
        s.LoopLength = 4;
        in.Samples.push_back(s);
        b.Instruments.push_back(in);
    }
    b.AddChunk("text", {'h', 'i'});
    b.AddChunk("PNAM", Bytes(64, 'p'));
    return b.Build();
}

Bytes RichMod()
{
    testing_support::ModBuilder b;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern();
    b.AddPattern();
    b.Cell(0, 0, 0) = {428, 1, 0xC, 0x40};
    b.Samples.push_back({testing_support::Sine8(32, 8), 0, 64, 4, 8});
    b.Samples.push_back({testing_support::Sine8(20, 5), 9, 30, 0, 1});
    return b.Build();
}

// The module answers consistently: loaded, or empty as after Clear.
void ExpectConsistent(const TMivoXMModule& m, bool Loaded)
{
    EXPECT_EQ(m.FLoaded, Loaded);
    if (!Loaded) {
        for (const auto& in : m.FInstruments)
            EXPECT_EQ(in, nullptr);
        EXPECT_EQ(m.FSongLength, 0);
        return;
    }
    EXPECT_LE(m.FSongLength, 256);
    EXPECT_LE(m.FChannelCount, 255);
    for (const auto& in : m.FInstruments) {
        if (!in)
            continue;
        for (const auto& s : in->FSamples)
            if (s && s->FData) {
                EXPECT_LE(std::int64_t{s->FLength} * s->FChannels, static_cast<std::int64_t>(s->FValues.size()) - 16);
            }
    }
}

void LoadAll(const Bytes& File, TMivoXMModule& m)
{
    // Every length near the headers, coarser steps later.
    for (std::size_t n = 0; n <= File.size(); n += n < 1400 ? 1 : 7) {
        const bool ok = m.LoadFromMemory(File.data(), static_cast<std::int32_t>(n));
        ExpectConsistent(m, ok);
    }
}

} // namespace

TEST(LoaderRobustness, EveryPrefix)
{
    auto m = std::make_unique<TMivoXMModule>(nullptr);
    m->Clear();
    for (const Bytes& file : {RichMod(), RichXm(0x0104), RichXm(0x0102)})
        LoadAll(file, *m);
}

TEST(LoaderRobustness, SeededMutations)
{
    auto m = std::make_unique<TMivoXMModule>(nullptr);
    m->Clear();
    std::mt19937 random(20261216);
    int loaded = 0;
    for (const Bytes& original : {RichMod(), RichXm(0x0104), RichXm(0x0103)}) {
        for (int round = 0; round < 1500; ++round) {
            Bytes file = original;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < changes; ++k) {
                const std::size_t at = random() % file.size();
                switch (random() % 3) {
                case 0: file[at] = static_cast<std::uint8_t>(random()); break;
                case 1: file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
                default: file[at] = (random() % 2) ? 0xFF : 0x00; break;
                }
            }
            const bool ok = m->LoadFromMemory(file);
            loaded += ok;
            ExpectConsistent(*m, ok);
        }
    }
    EXPECT_GT(loaded, 0); // the mutations still reach the deeper parts of the readers
}
