#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

using namespace mivoxm;
using testing_support::Song;

TEST(Channel, FreshState)
{
    Song s(1);
    const TMivoXMChannel& ch = s.Ch(5);
    EXPECT_EQ(ch.FCutoff, 127);
    EXPECT_EQ(ch.FPanning, 128);
    EXPECT_EQ(ch.FFadeout, 65536);
    EXPECT_TRUE(ch.FVolumeEnvelope.FHeld);
    EXPECT_TRUE(ch.FPanningEnvelope.FHeld);
    EXPECT_EQ(ch.FVolumeEnvelope.FEnvelope, nullptr);
    EXPECT_FALSE(ch.FActive);
    EXPECT_EQ(ch.FIndex, 5);
}

TEST(Channel, WaveformsFourToSevenKeepTheirPositionAcrossInstruments)
{
    Song s(1);
    s.Instrument(1);
    TMivoXMChannel& ch = s.Ch(0);
    for (int waveform : {0, 4}) {
        ch.FVibratoWaveform = waveform;
        ch.FVibratoPosition = 17;
        s.Set(0, 0, 0, {0, 1, 0, 0, 0});
        s.Start();
        s.Ticks(1);
        EXPECT_EQ(ch.FVibratoPosition, waveform == 4 ? 17 : 0) << waveform;
    }
}

TEST(Channel, NoInstrumentMeansInactive)
{
    Song s(1);
    TMivoXMChannel& ch = s.Ch(0);
    ch.FActive = true;
    ch.FInstrument = nullptr;
    ch.Update();
    EXPECT_FALSE(ch.FActive);
}

// XM shares a channel's volume between the sides by FastTracker 2's square-root law (equal
// power: a hard-panned side at 0.707 of the final volume where the centre has 0.5 a side), the
// other formats linearly; a surround channel plays at a centred channel's level, its right side
// inverted (not at the full volume on both sides).
TEST(Channel, PanLawsAndSurround)
{
    struct Case {
        const char* What;
        const TMivoXMRules* Rules;
        int Panning;
        bool Surround;
        int Left, Right; // of the final volume 4096
    } cases[] = {
        {"XM centre", &kXmRules, 128, false, 2048, 2048},
        {"XM hard left", &kXmRules, 0, false, 2896, 0},
        {"XM 64", &kXmRules, 64, false, 2508, 1448},
        {"MOD centre", &kModRules, 128, false, 2039, 2048},
        {"MOD hard left", &kModRules, 0, false, 4096, 0},
        {"MOD surround", &kModRules, 0, true, 2039, -2048},
        {"XM surround", &kXmRules, 255, true, 2048, -2048},
    };
    for (const Case& c : cases) {
        Song s(1);
        s.M().FRules = *c.Rules;
        s.Instrument(1, std::vector<std::int32_t>(64, 0), 64);
        s.Set(0, 0, 0, {49, 1, 0, fx::SetPanning, c.Panning});
        s.Start();
        s.M().FMasterVolume = 256;
        s.Ch(0).FSurround = c.Surround;
        s.Ticks(1);
        EXPECT_EQ(s.Ch(0).FTargetVolumeLeft, c.Left) << c.What;
        EXPECT_EQ(s.Ch(0).FTargetVolumeRight, c.Right) << c.What;
    }
}

TEST(Channel, UpdateDerivesVolumesPanningAndRamps)
{
    Song s(1);
    s.M().FRules = kModRules; // the linear pan law
    s.Instrument(1, std::vector<std::int32_t>(64, 0), 64);
    s.Set(0, 0, 0, {49, 1, 0, fx::SetPanning, 192});
    s.Start();
    s.M().FMasterVolume = 256;
    s.M().FVolumeRampSamples = 128;
    s.Ticks(1);
    const TMivoXMChannel& ch = s.Ch(0);
    EXPECT_EQ(ch.FFinalVolume, 4096);
    EXPECT_EQ(ch.FFinalPanning, 192);
    EXPECT_EQ(ch.FTargetVolumeLeft, (255 - 192) * 4096 / 255);
    EXPECT_EQ(ch.FTargetVolumeRight, 192 * 4096 / 256);
    EXPECT_EQ(ch.FRampLength, 128);
    EXPECT_EQ(ch.FRampTargetRight, 3072 * 4096);
    EXPECT_EQ(ch.FRampStepRight, 3072 * 4096 / 128);

    s.M().FMasterVolume = 999; // clamped and stored by the update
    s.Ticks(1);
    EXPECT_EQ(s.M().FMasterVolume, 256);
}

TEST(Channel, PanningEnvelopeMovesTowardTheNearerEdge)
{
    Song s(1);
    TMivoXMInstrument& in = s.Instrument(1);
    in.FPanningEnvelope.FEnabled = true;
    in.FPanningEnvelope.FCount = 1;
    in.FPanningEnvelope.FPoints[0] = {0, 48};
    s.Set(0, 0, 0, {49, 1, 0, fx::SetPanning, 200});
    s.Start();
    s.Ticks(1);
    EXPECT_EQ(s.Ch(0).FFinalPanning, 200 + (128 - 72) * 16 / 32);
}
