// Whole renders of a small module, pinned by checksums: any change of output shows here.
// When a change of output is intended, the new checksums are printed by the failure.
#include "tests/support/EngineAccess.h"
#include "tests/support/ModuleBuilder.h"
#include "xm/mixer/MivoXM.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace mivoxm;
using testing_support::XmBuilder;

namespace {

// Builds a three-channel XM of one 32-row pattern; with Filter set, it lays macro and resonance
// effects over some cells and adds a MIDI chunk, so each checksum case renders one of two modules.
testing_support::Bytes GoldenModule(bool Filter)
{
    XmBuilder b;
    b.Channels = 3;
    b.Speed = 3;
    b.Tempo = 140;
    b.AddPattern(32);
    testing_support::XmInstrument lead;
    testing_support::XmSample tone;
    // Two sines with periods of 50 and 12.5 frames, so the 200 frames hold 4 and 16 whole cycles
    // and the sample joins up smoothly at its end.
    for (int i = 0; i < 200; ++i)
        tone.Values.push_back(static_cast<std::int16_t>(12000 * std::sin(i * 6.283185307 / 50) + 3000 * std::sin(i * 6.283185307 / 12.5)));
    tone.Bits16 = true;
    tone.LoopType = 1;
    // At 2 bytes a 16-bit frame, the loop runs from frame 50 over 150 frames, ending exactly at
    // frame 200, the end of the sample.
    tone.LoopStart = 100;   // bytes
    tone.LoopLength = 300;
    lead.Samples.push_back(tone);
    lead.Volume = {{{0, 64}, {20, 40}, {60, 0}}, 3, 1, 0, 0};
    lead.Fadeout = 2000;
    lead.VibratoType = 0, lead.VibratoDepth = 6, lead.VibratoRate = 30, lead.VibratoSweep = 10;
    b.Instruments.push_back(lead);
    testing_support::XmInstrument pad;
    testing_support::XmSample wave;
    // A square wave of amplitude 90: 32 frames high, then 32 low.
    for (int i = 0; i < 64; ++i)
        wave.Values.push_back(static_cast<std::int16_t>((i < 32 ? 1 : -1) * 90));
    wave.Stereo = true;
    wave.LoopType = 2;
    wave.LoopStart = 0;
    wave.LoopLength = 64;
    pad.Samples.push_back(wave);
    pad.Panning = {{{0, 0}, {30, 64}}, 1};
    b.Instruments.push_back(pad);

    b.Cell(0, 0, 0) = {49, 1, 0, fx::Vibrato, 0x46};
    b.Cell(0, 4, 0) = {56, 0, 0, fx::TonePortamento, 0x20};
    b.Cell(0, 8, 0) = {52, 1, 0x30, fx::Arpeggio, 0x37};
    b.Cell(0, 16, 0) = {97, 0, 0, 0, 0};
    b.Cell(0, 20, 0) = {61, 1, 0, fx::SampleOffset, 0};
    b.Cell(0, 0, 1) = {37, 2, 0, fx::VolumeSlide, 0x01};
    b.Cell(0, 12, 1) = {44, 2, 0xC8, fx::Tremolo, 0x48};
    b.Cell(0, 24, 1) = {0, 0, 0, fx::ExtraFine, 0x9F};
    b.Cell(0, 2, 2) = {25, 1, 0x20, fx::MultiRetrigger, 0x83};
    b.Cell(0, 18, 2) = {30, 2, 0, fx::Extended, 0xC4};
    if (Filter) {
        // Only the effect and its parameter change, so row 0 keeps note 49 and instrument 1 and
        // loses its vibrato.
        b.Cell(0, 0, 0).Effect = fx::Macro, b.Cell(0, 0, 0).Parameter = 40;
        b.Cell(0, 6, 0) = {0, 0, 0, fx::SetResonance, 90};
        b.Cell(0, 12, 0) = {0, 0, 0, fx::SmoothMacro, 100};
        b.Cell(0, 4, 1) = {0, 0, 0, fx::Macro, 30};
        b.Cell(0, 5, 1) = {0, 0, 0, fx::ExtraFine, 0x9D};
        b.Cell(0, 10, 2) = {0, 0, 0, fx::Macro, 60};
        // The chunk is split into 32-byte text slots, as in MacroConfig; 288 is slot 9 and the
        // second string goes into slot 10.
        testing_support::Bytes midi(4896, 0);
        std::memcpy(midi.data() + 288, "F0F000z", 7);
        std::memcpy(midi.data() + 288 + 32, "F0F00210", 8);
        b.AddChunk("MIDI", midi);
        b.Cell(0, 14, 1) = {0, 0, 0, fx::Extended, 0xF1};
        b.Cell(0, 15, 1) = {0, 0, 0, fx::Macro, 0};
    }
    return b.Build();
}

// Voices that end inside a block: one-shot samples at several pitches, cut short by new
// notes, volume slides (ramps) and a stereo sample in a ping-pong loop beside them.
testing_support::Bytes EndingVoicesModule()
{
    XmBuilder b;
    b.Channels = 4;
    b.Speed = 2;
    b.Tempo = 150;
    b.AddPattern(16);
    testing_support::XmInstrument shot;
    testing_support::XmSample saw;
    // For i below 166, i * 397 stays under 65536 and the values climb from -32768; at i = 166 the
    // product is 65902, so the value drops back to -32402 and climbs once more.
    for (int i = 0; i < 333; ++i)
        saw.Values.push_back(static_cast<std::int16_t>((i * 397) % 65536 - 32768));
    saw.Bits16 = true;
    shot.Samples.push_back(saw);
    b.Instruments.push_back(shot);
    testing_support::XmInstrument pad;
    testing_support::XmSample wave;
    for (int i = 0; i < 90; ++i)
        wave.Values.push_back(static_cast<std::int16_t>(i % 2 == 0 ? (i * 51) % 256 - 128 : 127 - (i * 13) % 256));
    wave.Stereo = true;
    wave.LoopType = 2;
    wave.LoopStart = 10;
    wave.LoopLength = 70;
    pad.Samples.push_back(wave);
    b.Instruments.push_back(pad);
    const int notes[] = {49, 61, 73, 37, 85, 25, 56, 68};
    // Channel 0 plays a note on every row; channels 1, 2 and 3 play every 3rd, 5th and 8th row, so
    // their notes overlap and cut each other at different times.
    for (int row = 0; row < 16; ++row) {
        b.Cell(0, row, 0) = {notes[row % 8], 1, 0, 0, 0};
        if (row % 3 == 0)
            b.Cell(0, row, 1) = {notes[(row + 3) % 8], 1, 0, fx::VolumeSlide, 0x0F};
        if (row % 5 == 0)
            b.Cell(0, row, 2) = {notes[(row + 5) % 8] + 12, 1, 0x40, fx::VolumeSlide, 0x40};
        // row / 8 is 0 or 1 here, so channel 3 plays notes 49 and 61.
        if (row % 8 == 0)
            b.Cell(0, row, 3) = {notes[row / 8], 2, 0, fx::VolumeSlide, 0x02};
    }
    return b.Build();
}

// Hashes 120 blocks of 1000 frames, which is 120000 frames or about 2.7 seconds at 44.1 kHz;
// stereo samples come interleaved.
std::uint64_t RenderChecksum(bool Filter, std::uint8_t Interpolation, bool Stereo)
{
    TMivoXM engine(44100, 1000, Stereo);
    // Interpolation is set before loading and rewinding, as every render in this document does.
    engine.FInterpolation = Interpolation;
    EXPECT_TRUE(engine.FModule->LoadFromMemory(GoldenModule(Filter)));
    engine.Rewind();
    std::vector<std::int16_t> block(static_cast<std::size_t>(1000 * engine.FOutputChannels));
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the samples
    bool sound = false;
    for (int b = 0; b < 120; ++b) {
        engine.FillBuffer(block.data());
        for (std::int16_t s : block) {
            sound |= s != 0;
            // Each sample is hashed as its unsigned 16-bit pattern, so negative values hash the
            // same way on any platform.
            hash = (hash ^ static_cast<std::uint16_t>(s)) * 1099511628211ull;
        }
    }
    // A checksum of silence would pin nothing, so the render must hold at least one nonzero
    // sample.
    EXPECT_TRUE(sound);
    return hash;
}

} // namespace

TEST(GoldenRender, Checksums)
{
    struct Case {
        bool Filter;
        std::uint8_t Interpolation;
        bool Stereo;
        std::uint64_t Expected;
    } cases[] = {
#include "tests/mixer/GoldenChecksums.inc"
    };
    for (const Case& c : cases) {
        const std::uint64_t got = RenderChecksum(c.Filter, c.Interpolation, c.Stereo);
        // On a mismatch this prints the entry in the form GoldenChecksums.inc uses, ready to
        // replace the old line.
        EXPECT_EQ(got, c.Expected) << "    {" << (c.Filter ? "true" : "false") << ", " << int{c.Interpolation} << ", "
                                   << (c.Stereo ? "true" : "false") << ", " << got << "ull},";
    }
}

// The AVX2 voice mixers and frame path render byte for byte what the portable ones render,
// for every interpolation, with loops of both kinds, ramps, the filter and voices ending
// inside blocks; blocks of an odd length end inside the vector passes.
TEST(GoldenRender, VectorPathsRenderThePortableBytes)
{
    // The test is skipped rather than failed on processors that have no AVX2.
    if (!SimdMixersUsable())
        GTEST_SKIP() << "this processor has no AVX2";
    const testing_support::Bytes modules[] = {GoldenModule(false), GoldenModule(true), EndingVoicesModule()};
    for (const testing_support::Bytes& module : modules)
        for (std::uint8_t interpolation = 0; interpolation < 4; ++interpolation)
            for (const bool stereo : {false, true})
                for (const bool clipping : {true, false}) {
                    std::vector<std::int16_t> rendered[2];
                    for (int simd = 0; simd < 2; ++simd) {
                        // 777 is odd, so the blocks end inside the vector passes; 80 blocks give
                        // 62160 frames.
                        TMivoXM engine(44100, 777, stereo);
                        // The two passes share every setting and differ only in the mixer set:
                        // index 0 is portable, index 1 is SIMD.
                        TMivoXMTestAccess::UseMixers(engine, simd ? SimdMixers : PortableMixers);
                        engine.FInterpolation = interpolation;
                        engine.FClipping = clipping;
                        ASSERT_TRUE(engine.FModule->LoadFromMemory(module));
                        engine.Rewind();
                        std::vector<std::int16_t> block(static_cast<std::size_t>(777 * engine.FOutputChannels));
                        for (int b = 0; b < 80; ++b) {
                            engine.FillBuffer(block.data());
                            rendered[simd].insert(rendered[simd].end(), block.begin(), block.end());
                        }
                    }
                    // &module - modules gives the module's index, 0 to 2, for the failure message.
                    const std::string what = "module " + std::to_string(&module - modules) + " interpolation " +
                                             std::to_string(interpolation) + (stereo ? " stereo" : " mono") +
                                             (clipping ? " clipping" : " wrapping");
                    // The portable render must not be silent, so that equality is not just a match
                    // of two silences.
                    EXPECT_TRUE(std::any_of(rendered[0].begin(), rendered[0].end(), [](std::int16_t v) { return v != 0; })) << what;
                    // The whole outputs are compared as vectors, so a single differing sample
                    // fails the case.
                    EXPECT_TRUE(rendered[0] == rendered[1]) << what;
                }
}
