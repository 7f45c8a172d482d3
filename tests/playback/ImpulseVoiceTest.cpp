// An IT voice tick by tick: its volume chain, panning, envelopes, fade-out, keyboard and
// auto-vibrato, in small modules built here.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItCell;
using testing_support::ItEnvelope;
using testing_support::ItInstrument;
using testing_support::ItNote;
using testing_support::ItSample;

namespace {

// Note number for C-5. Keyboard entries, pitch-pan centres and transpositions below are counted
// from it, so C5 + 12 is C-6 and C5 - 12 is C-4.
constexpr int C5 = 60;
// Special note-column values for note-off, note cut and note fade. Cells put them in the note
// field in place of a pitch.
constexpr int kNoteOffByte = 255, kNoteCutByte = 254, kNoteFadeByte = 246;

// One instrument playing one looped sample of constant value, mixing volume 128; the engine's
// master volume (128 of 256) halves every final volume.
ItBuilder OneInstrument(int Rows = 32)
{
    // Speed 4 below means each row lasts four ticks, so anything written on row 1 takes effect on
    // tick 4 and row 3 on tick 12; the tick-indexed expectations rely on this.
    ItBuilder b;
    b.MixingVolume = 128;
    b.Speed = 4;
    b.AddPattern(Rows);
    // A constant-valued sample keeps the final volume free of any sample-data effect, so it
    // depends only on the volume chain.
    b.Samples.push_back(ItSample::Constant());
    b.Instruments.push_back(ItInstrument{});
    return b;
}

std::unique_ptr<TMivoXMModule> Start(const ItBuilder& b)
{
    // The format check uses EXPECT rather than ASSERT, so a failed check still hands back the
    // module and the caller's own expectations still run.
    auto m = testing_support::StartModule(b.Build());
    EXPECT_EQ(m->FFormat, TMivoXMFormat::It);
    return m;
}

// The final volumes of channel 0 over Ticks ticks.
std::vector<int> FinalVolumes(TMivoXMModule& m, int Ticks, int Channel = 0)
{
    // Each entry is read after its tick runs, so index 0 is the note's first tick. An inactive
    // channel is recorded as -1, which no real volume can be, so a cut shows up as a run of -1.
    std::vector<int> v;
    for (int t = 0; t < Ticks; ++t) {
        m.Tick();
        const TMivoXMChannel& c = *m.FChannels[static_cast<std::size_t>(Channel)];
        v.push_back(c.FActive ? c.FFinalVolume : -1);
    }
    return v;
}

} // namespace

// Each case changes one or more factors from full. The final value is 2048 times the product of
// the fractions. For example, 48/64 x 32/128 x 96/128 = 0.140625, and 2048 x 0.140625 = 288.
TEST(ImpulseVoice, TheVolumeChainMultipliesItsParts)
{
    struct Case {
        const char* What;
        // Envelope -1 means the instrument has no volume envelope; any other value is held by a
        // one-node envelope.
        int Volume, SampleGlobal, InstrumentGlobal, Channel, Global, Mixing, Envelope;
        bool SampleMode;
        // Halving all six of note, sample global, instrument global, channel, global and envelope
        // gives 1/64, and 2048 / 64 = 32. In sample mode, the four halvings of note, sample
        // global, channel and global give 2048 / 16 = 128, and the instrument volume is ignored.
        int Final; // of 4096, after the master volume's half
    };
    static const Case cases[] = {
        {"everything full", 64, 64, 128, 64, 128, 128, -1, false, 2048},
        {"note volume 32", 32, 64, 128, 64, 128, 128, -1, false, 1024},
        {"sample global volume 32", 64, 32, 128, 64, 128, 128, -1, false, 1024},
        {"instrument global volume 64", 64, 64, 64, 64, 128, 128, -1, false, 1024},
        {"channel volume 32", 64, 64, 128, 32, 128, 128, -1, false, 1024},
        {"global volume 64", 64, 64, 128, 64, 64, 128, -1, false, 1024},
        {"volume envelope at 32", 64, 64, 128, 64, 128, 128, 32, false, 1024},
        {"all six halved: 1/64", 32, 32, 64, 32, 64, 128, 32, false, 32},
        {"48 x global 32 x instrument 96: 0.75 x 0.25 x 0.75", 48, 64, 96, 64, 32, 128, -1, false, 288},
        {"mixing volume 48", 64, 64, 128, 64, 128, 48, -1, false, 768},
        {"sample mode: four halved, no instrument volume", 32, 32, 64, 32, 64, 128, -1, true, 128},
        {"volume 0", 0, 64, 128, 64, 128, 128, -1, false, 0},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument();
        b.Samples[0].GlobalVolume = c.SampleGlobal;
        b.Instruments[0].GlobalVolume = c.InstrumentGlobal;
        b.ChannelVolume[0] = static_cast<std::uint8_t>(c.Channel);
        b.GlobalVolume = c.Global;
        b.MixingVolume = c.Mixing;
        if (c.Envelope >= 0)
            b.Instruments[0].Volume = ItEnvelope{1, {{0, c.Envelope}}};
        if (c.SampleMode)
            b.Flags = 0x09;
        // Cell fields are note, instrument, volume column, effect and parameter. Instrument 1 is
        // the only instrument, and the volume column carries the case's note volume.
        b.Put(0, 0, 0, {C5, 1, c.Volume, 0, 0});
        auto m = Start(b);
        // One tick is enough, because the note on row 0 is triggered on the first tick.
        m->Tick();
        EXPECT_EQ(m->FChannels[0]->FFinalVolume, c.Final) << c.What;
    }
}

TEST(ImpulseVoice, NoteOffFadeAndCutAsItPlaysThem)
{
    // FadeOut 128 of 1024 a tick, from the tick of the note-off or fade on; a cut stops the
    // voice at once. In sample mode a note-off or fade changes nothing.
    const std::vector<int> fading{2048, 2048, 2048, 2048, 1792, 1536, 1280, 1024, 768, 512, 256, 0};
    // With no note-off or fade handling, the volume stays at full 2048 for all twelve ticks.
    const std::vector<int> steady(12, 2048);
    struct Case {
        const char* What;
        int Note;
        bool SampleMode;
        std::vector<int> Final;
    };
    static const Case cases[] = {
        {"note off without an envelope fades", kNoteOffByte, false, fading},
        {"note fade fades", kNoteFadeByte, false, fading},
        {"note cut stops", kNoteCutByte, false, {2048, 2048, 2048, 2048, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"sample mode: a note-off does nothing", kNoteOffByte, true, steady},
        {"sample mode: a note fade does nothing", kNoteFadeByte, true, steady},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument();
        // The volume loses 128/1024 of full each tick. From 2048 that is 256 a tick, so it reaches
        // 0 after eight steps: 1792 on tick 4, down to 0 on tick 11.
        b.Instruments[0].Fadeout = 128;
        if (c.SampleMode)
            b.Flags = 0x09;
        // A volume column of -1 leaves the note at its default volume.
        b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
        // Instrument 0 on row 1 means the note-off, cut or fade byte acts on the voice already
        // playing.
        b.Put(0, 1, 0, {c.Note, 0, -1, 0, 0});
        auto m = Start(b);
        EXPECT_EQ(FinalVolumes(*m, 12), c.Final) << c.What;
    }
}

TEST(ImpulseVoice, EnvelopesLoopWithBothEndsHeardAndSustainLoopsUntilNoteOff)
{
    // Points (0, 64) (4, 0) (8, 64): 16 a tick down, then up; or four points 2 ticks apart.
    const std::vector<std::pair<int, int>> vee{{0, 64}, {4, 0}, {8, 64}};
    const std::vector<std::pair<int, int>> saw{{0, 64}, {2, 32}, {4, 0}, {6, 32}};
    struct Case {
        const char* What;
        int Flags, LoopBegin, LoopEnd, SustainBegin, SustainEnd;
        bool Saw;
        bool NoteOffOnRow3;
        // Values are on the envelope's 0..64 scale. The vee falls 16 a tick from 64 to 0 over
        // positions 0..4, then rises back to 64 at position 8.
        std::vector<int> Values; // the volume envelope's value, tick by tick
    };
    static const Case cases[] = {
        {"a loop over all three points: 9 ticks a pass", 3, 0, 2, 0, 0, false, false,
         {64, 48, 32, 16, 0, 16, 32, 48, 64, 64, 48, 32, 16, 0, 16, 32}},
        {"a loop over points 1..2: positions 4..8", 3, 1, 2, 0, 0, false, false,
         {64, 48, 32, 16, 0, 16, 32, 48, 64, 0, 16, 32, 48, 64, 0, 16}},
        {"a sustain loop over points 1..2, released on tick 12: on to the end", 5, 0, 0, 1, 2, false, true,
         {64, 48, 32, 16, 0, 16, 32, 48, 64, 0, 16, 32, 48, 64, 64, 64}},
        {"a sustain point holds through the note-off's tick (it wrapped to itself before)", 5, 0, 0, 1, 1, false, true,
         {64, 48, 32, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 32, 48}},
        {"a sustain loop of 3 ticks released on tick 12, as it wraps: once more from its start", 5, 0, 0, 0, 1, true,
         true, {64, 48, 32, 64, 48, 32, 64, 48, 32, 64, 48, 32, 64, 48, 32, 16}},
        {"a sustain loop inside a loop: the loop after the note-off", 7, 0, 3, 1, 2, true, true,
         {64, 48, 32, 16, 0, 32, 16, 0, 32, 16, 0, 32, 16, 0, 16, 32}},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument();
        ItEnvelope& e = b.Instruments[0].Volume;
        e.Flags = c.Flags;
        e.Nodes = c.Saw ? saw : vee;
        // The comma operator chains the four loop and sustain assignments into one statement.
        e.LoopBegin = c.LoopBegin, e.LoopEnd = c.LoopEnd, e.SustainBegin = c.SustainBegin, e.SustainEnd = c.SustainEnd;
        b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
        if (c.NoteOffOnRow3)
            b.Put(0, 3, 0, {kNoteOffByte, 0, -1, 0, 0});
        auto m = Start(b);
        std::vector<int> values;
        for (std::size_t t = 0; t < c.Values.size(); ++t) {
            m->Tick();
            values.push_back(m->FChannels[0]->FVolumeEnvelopeValue);
        }
        EXPECT_EQ(values, c.Values) << c.What;
    }
}

TEST(ImpulseVoice, AnEnvelopeThatEndsAtZeroEndsTheVoiceAndPitchAndPanningEnvelopesMoveIt)
{
    ItBuilder b = OneInstrument();
    b.Instruments[0].Volume = ItEnvelope{1, {{0, 64}, {2, 0}}};
    // The pitch envelope climbs 3 units a tick. The test expects 96 period-delta units per tick,
    // which is 1/8 octave or 1.5 semitones per tick.
    b.Instruments[0].Pitch = ItEnvelope{1, {{0, 0}, {8, 24}}};    // +1.5 semitones a tick... up to an octave
    // The panning envelope falls 16 a tick. The final panning on the 0..255 scale drops 64 a tick
    // from its top of 255 to 0.
    b.Instruments[0].Panning = ItEnvelope{1, {{0, 32}, {4, -32}}}; // hard right to hard left
    b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
    auto m = Start(b);
    // This reference is bound once and read after each tick, so it sees the channel's live state.
    const TMivoXMChannel& c = *m->FChannels[0];
    const int pans[] = {255, 192, 128, 64, 0};
    for (int t = 0; t < 5; ++t) {
        m->Tick();
        EXPECT_EQ(c.FPeriodDelta, 96 * t) << "pitch units (1/768 octave) on tick " << t;
        EXPECT_EQ(c.FFinalPanning, pans[t]) << "tick " << t;
    }
    // The volume envelope reached its last node, value 0, on tick 2. The expectations require the
    // fade-out to be 0 by tick 4 and the final volume 0.
    EXPECT_EQ(c.FFadeout, 0) << "the volume envelope ended at 0";
    EXPECT_EQ(c.FFinalVolume, 0);
}

TEST(ImpulseVoice, PanningDefaultsPitchPanSeparationAndTheSongsSeparation)
{
    struct Case {
        const char* What;
        int ChannelPan, InstrumentPan, SamplePan, Pps, Ppc, Note, Separation;
        // Pans are given on the 0..64 scale and multiplied by 4 into Final. The pitch-pan offset
        // is (note - Ppc) x Pps / 8. For example, C-6 with Pps 8 gives 32 + 12 = 44, and 44 x 4 =
        // 176. Separation scales the distance from the centre: pan 0 at 64/128 becomes 16, which
        // gives 64.
        int Final; // 0..255
    };
    static const Case cases[] = {
        {"the channel's pan", 16, -1, -1, 0, 60, C5, 128, 64},
        {"the instrument's default", 16, 10, -1, 0, 60, C5, 128, 40},
        {"the sample's beats the instrument's", 16, 10, 50, 0, 60, C5, 128, 200},
        {"pitch-pan +8 around C-5: C-6", 32, -1, -1, 8, 60, C5 + 12, 128, 176},
        {"pitch-pan +8 around C-5: C-4", 32, -1, -1, 8, 60, C5 - 12, 128, 80},
        {"pitch-pan +8 around C-5: G-5", 32, -1, -1, 8, 60, C5 + 7, 128, 156},
        {"pitch-pan -16: C-6", 32, -1, -1, -16, 60, C5 + 12, 128, 32},
        {"separation 64 brings hard left halfway in", 0, -1, -1, 0, 60, C5, 64, 64},
        {"separation 0 is mono", 64, -1, -1, 0, 60, C5, 0, 128},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument();
        b.ChannelPan[0] = static_cast<std::uint8_t>(c.ChannelPan);
        b.Instruments[0].Pan = c.InstrumentPan;
        b.Samples[0].Pan = c.SamplePan;
        b.Instruments[0].Pps = c.Pps;
        b.Instruments[0].Ppc = c.Ppc;
        b.Separation = c.Separation;
        b.Put(0, 0, 0, {c.Note, 1, -1, 0, 0});
        auto m = Start(b);
        m->Tick();
        EXPECT_EQ(m->FChannels[0]->FFinalPanning, c.Final) << c.What;
    }
}

TEST(ImpulseVoice, RandomVariationsStayInTheirRange)
{
    ItBuilder b = OneInstrument(64);
    // At speed 1 with a note on every row, each tick retriggers, so 64 ticks draw 64 random
    // variations.
    b.Speed = 1;
    b.Instruments[0].RandomVolume = 25;
    b.Instruments[0].RandomPan = 16;
    for (int row = 0; row < 64; ++row)
        b.Put(0, row, 0, {C5, 1, -1, 0, 0});
    auto m = Start(b);
    int lowest = 4096, highest = 0, left = 255, right = 0;
    for (int t = 0; t < 64; ++t) {
        m->Tick();
        const TMivoXMChannel& c = *m->FChannels[0];
        lowest = std::min(lowest, c.FFinalVolume);
        highest = std::max(highest, c.FFinalVolume);
        left = std::min(left, c.FFinalPanning);
        right = std::max(right, c.FFinalPanning);
    }
    // The sample's global volume 64 scaled by 75..125 % (and kept at 64): 1536..2048.
    EXPECT_GE(lowest, 1536);
    // A lowest value well below full shows that the random volume actually moved downward, not
    // just that it stayed within range.
    EXPECT_LT(lowest, 1700) << "the volume varies downward";
    // Increases above 100 % are clamped at the sample's 64, so the top of the range is exactly
    // full volume.
    EXPECT_EQ(highest, 2048);
    // Pan 32 +- 16 on the 0..64 scale.
    EXPECT_GE(left, 64);
    EXPECT_LT(left, 100);
    EXPECT_LE(right, 192);
    // The bounds check both that the pan stays within 32 +- 16 (64..192 after scaling by 4) and
    // that it reached near both ends.
    EXPECT_GT(right, 156);
}

TEST(ImpulseVoice, TheKeyboardTransposesAKey)
{
    ItBuilder b = OneInstrument();
    // The copy becomes sample 2 and is played at twice the first sample's C-5 rate, so a keyboard
    // entry that picks it is visible in the frequency.
    b.Samples.push_back(b.Samples[0]);
    b.Samples[1].C5Speed = 16726;
    // Each keyboard entry holds the key to play and the sample to use.
    b.Instruments[0].Keyboard[C5] = {C5 + 2, 1};      // C-5 plays D-5 of sample 1
    b.Instruments[0].Keyboard[C5 + 1] = {C5 - 12, 2}; // C#5 plays C-4 of sample 2
    b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
    b.Put(0, 0, 1, {C5 + 1, 1, -1, 0, 0});
    // D-5 has no entry set here. The expectation requires the same frequency as channel 0, which
    // plays D-5 of sample 1.
    b.Put(0, 0, 2, {C5 + 2, 1, -1, 0, 0});              // D-5: its own key
    auto m = Start(b);
    m->Tick();
    // The tolerance is 0.3 % of 8363 Hz, about 25 Hz, which separates a whole-tone transposition
    // from a plain C-5.
    EXPECT_NEAR(m->FChannels[0]->FFrequency, 8363 * std::exp2(2.0 / 12), 8363 * 0.003);
    EXPECT_NEAR(m->FChannels[1]->FFrequency, 16726 / 2, 8363 * 0.003);
    EXPECT_NEAR(m->FChannels[2]->FFrequency, 8363 * std::exp2(2.0 / 12), 8363 * 0.003);
}

TEST(ImpulseVoice, SampleAutoVibratoGrowsBySweepAndSwingsPlusMinusDepth)
{
    struct Case {
        const char* What;
        int Speed, Depth, Rate, Type;
        // Speed 64 advances the wave a quarter cycle each tick, so the four ticks cover one full
        // cycle at depth 8.
        std::vector<int> Late; // pitch units on four ticks once the depth is full
    };
    static const Case cases[] = {
        {"sine, rising first", 64, 8, 64, 0, {0, 8, 0, -8}},
        {"ramp down from +max", 64, 8, 64, 1, {8, 4, 0, -4}},
        {"square, one-sided", 64, 8, 64, 2, {8, 8, 0, 0}},
        {"rate 0: no vibrato develops", 64, 8, 0, 0, {0, 0, 0, 0}},
        // Speed 0: the wave stands at its start, where a square or ramp is at +max; it adds nothing.
        {"speed 0 with a square: nothing", 0, 8, 64, 2, {0, 0, 0, 0}},
        {"speed 0 with a ramp: nothing", 0, 8, 64, 1, {0, 0, 0, 0}},
        {"speed 0 with the random wave: nothing", 0, 8, 64, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument(64);
        b.Samples[0].VibratoSpeed = c.Speed;
        b.Samples[0].VibratoDepth = c.Depth;
        b.Samples[0].VibratoRate = c.Rate;
        b.Samples[0].VibratoType = c.Type;
        b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
        auto m = Start(b);
        m->Tick();
        // The depth starts at zero, so the first tick adds no pitch change whatever the wave type.
        EXPECT_EQ(m->FChannels[0]->FPeriodDelta, 0) << c.What << ": the depth starts at 0";
        for (int t = 1; t < 32; ++t)
            m->Tick(); // depth 8 after 8 x 256 / 64 ticks
        std::vector<int> late;
        for (int t = 0; t < 4; ++t) {
            m->Tick();
            late.push_back(m->FChannels[0]->FPeriodDelta);
        }
        EXPECT_EQ(late, c.Late) << c.What;
    }
}

TEST(ImpulseVoice, ACarriedEnvelopeGoesOnUnderTheNextNote)
{
    // Down 4 a tick from 64; a note on row 0 and another on row 2 (tick 8).
    struct Case {
        const char* What;
        int Flags;
        bool CutOnRow1;
        // The envelope falls 4 a tick over 16 ticks. On tick 8 a carried envelope reads 64 - 4 x 8
        // = 32, while a restarted one reads 64 again.
        int Values[2]; // on ticks 8 and 9
    };
    static const Case cases[] = {
        {"no carry: the envelope starts again", 1, false, {64, 60}},
        {"carry: it goes on", 9, false, {32, 28}},
        {"a cut note is not carried", 9, true, {64, 60}},
    };
    for (const Case& c : cases) {
        ItBuilder b = OneInstrument();
        b.Instruments[0].Volume = ItEnvelope{c.Flags, {{0, 64}, {16, 0}}};
        b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
        if (c.CutOnRow1)
            b.Put(0, 1, 0, {kNoteCutByte, 0, -1, 0, 0});
        b.Put(0, 2, 0, {C5, 1, -1, 0, 0});
        auto m = Start(b);
        // These eight ticks play rows 0 and 1. The next two ticks are the first two of row 2's
        // note.
        for (int t = 0; t < 8; ++t)
            m->Tick();
        for (int value : c.Values) {
            m->Tick();
            EXPECT_EQ(m->FChannels[0]->FVolumeEnvelopeValue, value) << c.What;
        }
    }
}
