#include "tests/support/Song.h"
#include "tests/support/EngineAccess.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace mivoxm;

TEST(Engine, CreationValues)
{
    struct Case {
        int Rate, ExpectedRate, Ramp, Divisor;
    } cases[] = {{0, 44100, 128, 256}, {22050, 22050, 64, 128}, {44100, 44100, 128, 256}, {48000, 48000, 139, 278}};
    for (const Case& c : cases) {
        TMivoXM e(c.Rate, 512, true);
        EXPECT_EQ(e.FSampleRate, c.ExpectedRate);
        EXPECT_EQ(e.FModule->FSampleRate, c.ExpectedRate);
        EXPECT_EQ(e.FModule->FVolumeRampSamples, c.Ramp);
        EXPECT_EQ(e.FDeclickDivisor, c.Divisor);
        EXPECT_EQ(e.FInterpolation, 3);
        EXPECT_TRUE(e.FClipping);
        EXPECT_EQ(e.FModule->FEngine, &e);
    }
    TMivoXM mono(44100, 2048, false);
    EXPECT_EQ(mono.FBufferBytes, 4096);
    EXPECT_EQ(mono.FWaveFormat.Channels, 1);
    EXPECT_EQ(mono.FWaveFormat.BlockAlign(), 2);
    EXPECT_FALSE(mono.Play()); // nothing loaded: silent, thread left waiting
}

TEST(Engine, TickLength)
{
    TMivoXM e(44100, 2048, true);
    for (auto [tempo, frames] : {std::pair{125, 882}, {32, 3445}, {255, 432}}) {
        e.FModule->FTempo = static_cast<std::uint8_t>(tempo);
        e.UpdateTickLength();
        EXPECT_EQ(e.FTickLength, frames);
        EXPECT_EQ(e.FModule->FTickSamples, frames);
        EXPECT_EQ(TMivoXMTestAccess::TickRemaining(e), frames);
    }
    e.FModule->FTempo = 0;
    e.UpdateTickLength();
    EXPECT_EQ(e.FModule->FTempo, 125);
}

namespace {
struct CountRows : IMivoXMRowObserver {
    int Rows = 0;
    void RowStarted(const TMivoXMModule&) override { ++Rows; }
};
} // namespace

TEST(BlockRendering, TicksAtExactFramesAcrossBuffers)
{
    TMivoXM e(44100, 2048, true);
    testing_support::Song song(1);
    e.FModule->FChannelCount = 1;
    e.FModule->FPatterns[0]->SetSize(64, 1);
    e.FModule->FSongLength = 1;
    e.FModule->FInitialSpeed = 1; // every tick a row, so rows count ticks
    e.FModule->FLoaded = true;
    CountRows rows;
    e.FModule->FRowObserver = &rows;
    e.Rewind();
    std::vector<std::int16_t> out(4096);
    e.FillBuffer(out.data());
    EXPECT_EQ(rows.Rows, 3); // before frames 0, 882 and 1764
    EXPECT_EQ(TMivoXMTestAccess::TickRemaining(e), 598);
    e.FillBuffer(out.data());
    EXPECT_EQ(rows.Rows, 5); // before frames 598 and 1480
    EXPECT_EQ(TMivoXMTestAccess::TickRemaining(e), 314);
}

// The mix reaches the output at 3/8 of a voice's full volume: v x 3 / (8 x kUnitVolume), rounded
// toward zero, saturated or (without clipping) its low 16 bits; the vector conversions (eight and
// sixteen values a pass) and the scalar tail agree with that for every 32-bit value.
TEST(BlockRendering, ConversionAtTheOutputLevelClipsOrWraps)
{
    std::vector<std::int32_t> mix = {0, 1, -1, 5461, 5462, -5461, -5462, 16384, -16384, 16385, -16385,
                                     2048 * 40000, -2048 * 40000, 178951509, 178951510, -178956970, -178956971,
                                     INT32_MAX, INT32_MIN, INT32_MIN + 1, 2048 * 1000, -2048 * 1000};
    std::uint32_t seed = 99;
    while (mix.size() < 61) { // the sixteen- and eight-value passes and a tail of five
        seed = seed * 1664525u + 1013904223u;
        mix.push_back(static_cast<std::int32_t>(seed) >> (seed % 7));
    }
    for (const TMixerTables* mixers : {&PortableMixers, &SimdMixers}) {
        if (mixers == &SimdMixers && !SimdMixersUsable())
            continue;
        for (bool clip : {true, false}) {
            TMivoXM e(44100, static_cast<std::int32_t>(mix.size()), false);
            TMivoXMTestAccess::UseMixers(e, *mixers);
            e.FClipping = clip;
            e.Rewind(); // no song: the mix holds what is put there
            std::copy(mix.begin(), mix.end(), e.FMixBuffer.begin());
            std::vector<std::int16_t> out(mix.size());
            e.FillBuffer(out.data());
            for (std::size_t i = 0; i < mix.size(); ++i) {
                const std::int64_t q = std::int64_t{mix[i]} * 3 / (8 * 2048); // C++ divides toward zero
                const auto want = clip ? static_cast<std::int16_t>(std::clamp<std::int64_t>(q, -32768, 32767))
                                       : static_cast<std::int16_t>(static_cast<std::uint16_t>(q & 0xFFFF));
                EXPECT_EQ(out[i], want) << "value " << mix[i] << (clip ? " clipped" : " wrapped")
                                        << (mixers == &SimdMixers ? " simd" : "");
            }
            EXPECT_TRUE(std::all_of(e.FMixBuffer.begin(), e.FMixBuffer.end(), [](std::int32_t v) { return v == 0; }));
        }
    }
    // A declick offset of a full-scale sample at full volume comes out at 3/8 of it.
    TMivoXM e(44100, 4, true);
    e.Rewind();
    e.FModule->FDeclickLeft = 2048 * 32000;
    e.FModule->FDeclickRight = -2048 * 32000;
    std::vector<std::int16_t> out(8);
    e.FillBuffer(out.data());
    EXPECT_EQ(out[0], 12000);
    EXPECT_EQ(out[1], -12000);
}

TEST(BlockRendering, ClickRemovalDecays)
{
    TMivoXM e(44100, 4096, false);
    e.Rewind();
    TMivoXMTestAccess::StartMixing(e);
    std::fill(e.FMixBuffer.begin(), e.FMixBuffer.end(), 0);
    e.FModule->FDeclickLeft = 1000;
    TMivoXMTestAccess::ApplyDeclick(e, 0, 4096);
    EXPECT_EQ(e.FMixBuffer[0], 1000);
    EXPECT_EQ(e.FMixBuffer[1], 997);
    EXPECT_EQ(e.FMixBuffer[2], 994);
    EXPECT_EQ(e.FModule->FDeclickLeft, 255);
}

TEST(BlockRendering, NoChannelsRenderSilence)
{
    TMivoXM e(44100, 256, true);
    e.Rewind();
    std::vector<std::int16_t> out(512, 7);
    e.FillBuffer(out.data());
    EXPECT_EQ(out, std::vector<std::int16_t>(512, 0));
}

TEST(BlockRendering, VoiceEndingInsideABufferHandsOverWhereItEnds)
{
    // A note whose constant sample runs out inside a buffer and inside a tick: the level it
    // leaves decays from the frame after its last one. No frame rises above the voice's
    // own level, whatever the buffer length.
    std::vector<std::int16_t> reference;
    for (std::int32_t length : {2048, 441, 100}) {
        TMivoXM e(44100, length, false);
        e.FInterpolation = kInterpolationNone;
        testing_support::Song song(1);
        e.FModule->FChannelCount = 1;
        e.FModule->FPatterns[0]->SetSize(64, 1);
        e.FModule->FSongLength = 1;
        e.FModule->FLoaded = true;
        auto& slot = e.FModule->FInstruments[1];
        slot = std::make_unique<TMivoXMInstrument>();
        slot->Clear();
        slot->FSamples[0] = std::make_unique<TMivoXMSample>();
        TMivoXMSample& s = *slot->FSamples[0];
        SetDataLength(s, 3000);
        std::fill(s.FData, s.FData + 3000, 8000);
        s.FLength = 3000;
        s.FVolume = 64;
        PrepareEnds(s);
        e.FModule->FPatterns[0]->SetNote(0, 0, {49, 1, 0, 0, 0});
        e.Rewind();
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> block(static_cast<std::size_t>(length));
        while (out.size() < 30000) {
            e.FillBuffer(block.data());
            out.insert(out.end(), block.begin(), block.end());
        }
        out.resize(30000);
        const std::int16_t level = out[10000]; // the voice sounding steadily
        ASSERT_GT(level, 0);
        EXPECT_LE(*std::max_element(out.begin(), out.end()), level) << "buffers of " << length;
        if (reference.empty())
            reference = out;
        EXPECT_TRUE(out == reference) << "buffers of " << length;
    }
}
