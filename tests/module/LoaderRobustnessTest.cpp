// Files as an attacker would send them: every prefix of valid files and seeded random
// mutations. The loader must answer, and leave either a loaded module or an empty one.
#include "tests/support/LoadModule.h"
#include "tests/support/RichModules.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace mivoxm;
using testing_support::NewModule;
using testing_support::Bytes;

namespace {

// The module answers consistently: loaded, or empty as after Clear.
void ExpectConsistent(const TMivoXMModule& m, bool Loaded)
{
    // The flag must agree with what LoadFromMemory returned, so a refused file can never leave
    // FLoaded set.
    EXPECT_EQ(m.FLoaded, Loaded);
    // A refused load must look like Clear: every instrument slot null, no song length and an empty
    // sample bank.
    if (!Loaded) {
        for (const auto& in : m.FInstruments)
            EXPECT_EQ(in, nullptr);
        EXPECT_EQ(m.FSongLength, 0);
        EXPECT_TRUE(m.FSampleBank.empty());
        return;
    }
    // A loaded module may hold at most 256 orders and 255 channels, whatever the file's header
    // claims.
    EXPECT_LE(m.FSongLength, 256);
    EXPECT_LE(m.FChannelCount, 255);
    for (const auto& in : m.FInstruments) {
        if (!in)
            continue;
        for (const auto& s : in->FSamples)
            if (s && s->FData) {
                // Every sample with data must keep at least 16 values past its FLength * FChannels
                // frames. The product goes through int64 so it cannot overflow. For example, 100
                // frames of 2 channels need FValues.size() of at least 216.
                EXPECT_LE(std::int64_t{s->FLength} * s->FChannels, static_cast<std::int64_t>(s->FValues.size()) - 16);
            }
    }
    for (const auto& s : m.FSampleBank)
        if (s && s->FData) {
            EXPECT_LE(std::int64_t{s->FLength} * s->FChannels, static_cast<std::int64_t>(s->FValues.size()) - 16);
            // Loop and sustain ranges must end within the sample's frames, so a mutated loop field
            // cannot point past the data.
            EXPECT_LE(std::int64_t{s->FLoopStart} + s->FLoopLength, s->FLength);
            EXPECT_LE(std::int64_t{s->FSustainStart} + s->FSustainLength, s->FLength);
        }
}

void LoadAll(const Bytes& File, TMivoXMModule& m)
{
    // Every length near the headers, coarser steps later.
    for (std::size_t n = 0; n <= File.size(); n += n < 1400 ? 1 : 7) {
        // The same module is reused for every load, so each load must also discard whatever the
        // previous prefix left.
        const bool ok = m.LoadFromMemory(File.data(), static_cast<std::int32_t>(n));
        ExpectConsistent(m, ok);
    }
}

} // namespace

TEST(LoaderRobustness, EveryPrefix)
{
    auto m = NewModule();
    for (const Bytes& file : {testing_support::RichMod("M.K.", 4), testing_support::RichMod("FLT8", 8),
                              testing_support::RichMod("", 4), testing_support::RichXm(0x0104, false, true),
                              testing_support::RichXm(0x0102, true, false), testing_support::RichS3m(false),
                              testing_support::RichIt(true)})
        LoadAll(file, *m);
}

TEST(LoaderRobustness, SeededMutations)
{
    auto m = NewModule();
    // A fixed seed gives every run the same mutations, so a failure repeats.
    std::mt19937 random(20261216);
    int loaded = 0;
    for (const Bytes& original : {testing_support::RichMod("6CHN", 6), testing_support::RichMod("", 4),
                                   testing_support::RichXm(0x0104, false, true), testing_support::RichXm(0x0103, true, false),
                                   testing_support::RichS3m(true), testing_support::RichIt(true), testing_support::RichIt(false)}) {
        for (int round = 0; round < 1500; ++round) {
            Bytes file = original;
            // Each copy gets 1 to 8 changes at random bytes: a random value, one flipped bit, or
            // 0xFF or 0x00.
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
    // At least one mutated file must still load, or the loop would only ever test refusals.
    EXPECT_GT(loaded, 0); // the mutations still reach the deeper parts of the readers
}
