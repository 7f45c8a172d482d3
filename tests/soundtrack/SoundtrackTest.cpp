// The show's soundtrack as composed at build time and embedded as resource "monday".
#include "platform/resources/Resources.h"
#include "tools/compose/ModWriter.h"
#include "tools/compose/Score.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

const zorvik::TResourceTable& SoundtrackResources();

namespace {

std::vector<std::uint8_t> Embedded()
{
    const auto bytes = SoundtrackResources().Find("monday", zorvik::RT_RCDATA);
    // When the resource is absent this is an empty vector, so the comparison with the composed
    // bytes fails instead of reading through a null pointer.
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& b)
{
    // 64-bit FNV-1a: it starts from the offset basis, then for each byte it xors the byte in and
    // multiplies by the FNV prime, wrapping modulo 2^64.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t x : b)
        h = (h ^ x) * 1099511628211ull;
    return h;
}

} // namespace

TEST(Soundtrack, SameBytesOnEveryBuild)
{
    const auto composed = compose::WriteMod(compose::Monday());
    // Composing twice within one run must give equal bytes.
    EXPECT_EQ(composed, compose::WriteMod(compose::Monday()));
    EXPECT_EQ(composed, Embedded()); // what the build step wrote and embedded
    // Pinned: a change to the music, or a platform whose arithmetic differs, shows here.
    EXPECT_EQ(Fnv1a(composed), 7920354198978436899ull) << "new checksum: " << Fnv1a(composed) << "ull";
}

TEST(Soundtrack, LoadsAsFourChannelsWithItsSongLength)
{
    auto engine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true);
    zorvik::TResourceTable table = SoundtrackResources();
    ASSERT_TRUE(engine->FModule->LoadFromResource(table, "monday", zorvik::RT_RCDATA));
    EXPECT_EQ(engine->FModule->FChannelCount, 4);
    EXPECT_EQ(engine->FModule->FSongLength, 23);
    EXPECT_EQ(engine->FModule->FRestartPosition, 0);
}

TEST(Soundtrack, TheBeatIsInstrumentElevenOnChannelFour)
{
    const compose::TModule m = compose::Monday();
    std::vector<int> notesPerChannel(4);
    int grooves = 0;
    // For each pattern this counts its kick cells. Every kick must sit on the beat channel, and a
    // pattern holds either none or sixteen.
    for (std::size_t p = 0; p < m.Patterns.size(); ++p) {
        int beats = 0;
        for (int row = 0; row < compose::kRows; ++row)
            for (int c = 0; c < 4; ++c) {
                const compose::TCell& cell = m.Patterns[p][static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
                // A cell counts as a note whenever its Note is non-zero, whatever its instrument.
                notesPerChannel[static_cast<std::size_t>(c)] += cell.Note != 0;
                if (cell.Instrument == compose::kKick) {
                    EXPECT_EQ(c, compose::kBeatChannel) << "pattern " << p << " row " << row;
                    ++beats;
                }
            }
        if (beats == 16) // a groove: every beat of its four bars
            ++grooves;
        EXPECT_TRUE(beats == 0 || beats == 16) << "pattern " << p;
    }
    EXPECT_GE(grooves, 4);
    int silentOrders = 0; // the flashes mean something: some parts have no beat at all
    for (int order : m.Orders) {
        bool beat = false;
        // An order is silent when no row of its pattern has the kick on the beat channel.
        for (const auto& row : m.Patterns[static_cast<std::size_t>(order)])
            beat |= row[compose::kBeatChannel].Instrument == compose::kKick;
        silentOrders += !beat;
    }
    EXPECT_GE(silentOrders, 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(notesPerChannel[static_cast<std::size_t>(c)], 100) << "channel " << c + 1 << " moves its light bar too rarely";
}

TEST(Soundtrack, SamplesAreClean)
{
    for (const compose::TSample& s : compose::Monday().Samples) {
        // Empty samples are skipped because they have no mean and no ends to test.
        if (s.Data.empty())
            continue;
        double mean = 0;
        int peak = 0, largestStep = 0;
        for (std::size_t i = 0; i < s.Data.size(); ++i) {
            mean += s.Data[i];
            peak = std::max(peak, std::abs(int{s.Data[i]}));
            if (i > 0)
                largestStep = std::max(largestStep, std::abs(s.Data[i] - s.Data[i - 1]));
        }
        // The average sample value must stay within 2 of zero, or the sample carries a DC offset.
        mean /= static_cast<double>(s.Data.size());
        EXPECT_LT(std::fabs(mean), 2.0) << s.Name << ": DC offset";
        EXPECT_LT(peak, 127) << s.Name << ": clipped sample data";
        if (s.LoopLength > 0) { // the step across the loop point is no larger than any inside
            // Compares the loop's first and last samples with the largest jump between neighbours
            // anywhere in the data. For example, loop start 10 and length 20 compare Data[10] with
            // Data[29].
            const int across = std::abs(s.Data[static_cast<std::size_t>(s.LoopStart)] -
                                        s.Data[static_cast<std::size_t>(s.LoopStart + s.LoopLength - 1)]);
            EXPECT_LE(across, largestStep) << s.Name << ": click at the loop point";
        } else { // one-shots start and end in silence
            EXPECT_LE(std::abs(int{s.Data.front()}), 2) << s.Name;
            EXPECT_LE(std::abs(int{s.Data.back()}), 2) << s.Name;
        }
    }
}

TEST(Soundtrack, FullButNotClippedAtTheShowsSettings)
{
    auto engine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true);
    engine->FInterpolation = 3;
    engine->FClipping = true;
    engine->FModule->FMasterVolume = 128;
    ASSERT_TRUE(engine->FModule->LoadFromMemory(Embedded()));
    engine->Rewind();
    // 4096 samples hold 2048 frames of two interleaved channels, matching the engine's buffer of
    // 2048 frames.
    std::vector<std::int16_t> buffer(4096);
    int peak = 0;
    long clipped = 0;
    // 177 seconds at 44100 frames per second, in buffers of 2048 frames: 7805700 / 2048 gives 3811
    // buffers after integer division.
    const long buffers = 177L * 44100 / 2048; // the whole song
    for (long b = 0; b < buffers; ++b) {
        engine->FillBuffer(buffer.data());
        for (std::int16_t s : buffer) {
            peak = std::max(peak, std::abs(int{s}));
            // With clipping on, any overflow lands exactly on one of the two 16-bit limits, so a
            // sample at either limit counts as clipped.
            clipped += s == 32767 || s == -32768;
        }
    }
    EXPECT_EQ(clipped, 0);
    // 16384 is half of full scale, about 6 dB below it.
    EXPECT_GE(peak, 16384) << "quieter than 6 dB below full scale";
}
