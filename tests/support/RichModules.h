// Two richer modules built in memory, shared by the loader's robustness tests and the
// fuzz targets' seeds: they reach most branches of both readers and of playback.
#pragma once

#include "tests/support/ModuleBuilder.h"

#include <string>

namespace testing_support {

// An XM with patterns of two lengths, effects in both columns, an instrument with both
// envelopes, fade-out and auto-vibrato, a looping sample, and (if asked) extension chunks.
inline Bytes RichXm(int Version, bool Stereo16, bool Chunks)
{
    XmBuilder b;
    b.Version = Version;
    b.Channels = 3;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern(8);
    b.AddPattern(4);
    b.Cell(0, 0, 0) = {49, 1, 0x40, 0x04, 0x36};
    b.Cell(0, 2, 1) = {52, 1, 0xF4, 0x03, 0x10};
    b.Cell(0, 4, 2) = {0, 0, 0x68, 0x23, 0x90};
    b.Cell(1, 0, 0) = {97, 0, 0, 0x0E, 0x62};
    b.Cell(1, 1, 1) = {60, 1, 0, 0x1A, 0x40};
    b.Cell(1, 3, 2) = {0, 0, 0, 0x0D, 0x01};
    XmInstrument in;
    in.Volume = {{{0, 64}, {8, 20}, {16, 40}}, 7, 1, 1, 2};
    in.Panning = {{{0, 0}, {6, 64}}, 1};
    in.Fadeout = 800;
    in.VibratoDepth = 4, in.VibratoRate = 20, in.VibratoSweep = 3;
    XmSample s;
    for (int i = 0; i < 24; ++i)
        s.Values.push_back(static_cast<std::int16_t>((i % 8 - 4) * (Stereo16 ? 3000 : 20)));
    s.Bits16 = s.Stereo = Stereo16;
    s.LoopType = Stereo16 ? 2 : 1;
    s.LoopStart = 4;
    s.LoopLength = 8;
    in.Samples.push_back(s);
    b.Instruments.push_back(in);
    if (Chunks) {
        b.AddChunk("text", {'s', 'e', 'e', 'd', 13});
        b.AddChunk("PNAM", Bytes(64, 'p'));
        b.AddChunk("CNAM", Bytes(40, 'c'));
        b.AddChunk("CHFX", {1, 0, 0, 0});
        b.AddChunk("FX01", {1, 2, 3});
    }
    return b.Build();
}

// A MOD of two patterns with effects and two samples, one of them looping. Startrekker's
// 8-channel tags store each pattern in two halves, and their orders count the halves;
// Soundtracker's untagged form has no finetune.
inline Bytes RichMod(const std::string& Tag, int Channels)
{
    ModBuilder b;
    b.Tag = Tag;
    b.Channels = Channels;
    b.SplitPatterns = Tag == "FLT8" || Tag == "EXO8";
    b.SongLength = 2;
    b.Orders[1] = b.SplitPatterns ? 2 : 1;
    b.AddPattern();
    b.AddPattern();
    b.Cell(0, 0, 0) = {428, 1, 0x0, 0x37};
    b.Cell(0, 1, 1) = {214, 2, 0xA, 0x0F};
    b.Cell(0, 4, 2) = {856, 1, 0x9, 0x01};
    b.Cell(1, 0, 3) = {0, 0, 0xB, 0x00};
    b.Cell(1, 2, 0) = {453, 2, 0xE, 0xD2};
    b.Samples.push_back({Sine8(48, 12), Tag.empty() ? 0 : 2, 60, 8, 16});
    b.Samples.push_back({Sine8(20, 5), Tag.empty() ? 0 : 12, 40, 0, 1});
    return b.Build();
}

} // namespace testing_support
