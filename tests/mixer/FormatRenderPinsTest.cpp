// Whole renders of one small, rich module of each format (and of each header flag that changes
// how a format plays), and of the real modules ./test fetches, pinned by checksums of the 16-bit
// output at every interpolation: a rework of the playback must leave every one of them as it is,
// and a behaviour fix says which pins it moves. A failure prints the line that pins the new render.
#include "xm/mixer/MivoXM.h"
#include "xm/playback/NumberedEffects.h"

#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace mivoxm;
using namespace testing_support;

namespace {

std::vector<std::int16_t> Wave16(int Length, double Period, double Amplitude, double Overtone = 0)
{
    std::vector<std::int16_t> v;
    for (int i = 0; i < Length; ++i)
        v.push_back(static_cast<std::int16_t>(std::lround(Amplitude * std::sin(6.283185307179586 * i / Period) +
                                                          Overtone * std::sin(6.283185307179586 * i * 3 / Period))));
    return v;
}

// ---- MOD: ProTracker's effects, 0..F and E0..EF, over two patterns ----

Bytes PinMod()
{
    ModBuilder b;
    b.SongLength = 3;
    b.Orders[0] = 0, b.Orders[1] = 1, b.Orders[2] = 0;
    b.AddPattern();
    b.AddPattern();
    b.Samples.push_back({Sine8(64, 32, 110), 0, 64, 0, 32});           // looped whole
    b.Samples.push_back({Sine8(400, 19, 90), 3, 48, 0, 1});             // one shot, finetune +3
    b.Samples.push_back({Sine8(128, 8, 70), 13, 56, 16, 48});           // looped tail, finetune -3
    // Pattern 0: speed and tempo, arpeggio, slides, tone portamento, vibrato, tremolo.
    b.Cell(0, 0, 0) = {428, 1, 0xF, 0x04};
    b.Cell(0, 1, 0) = {0, 0, 0x0, 0x47};
    b.Cell(0, 2, 0) = {0, 0, 0x0, 0x00};
    b.Cell(0, 3, 0) = {0, 0, 0x1, 0x08};
    b.Cell(0, 5, 0) = {0, 0, 0x2, 0x10};
    b.Cell(0, 7, 0) = {320, 0, 0x3, 0x0C};
    b.Cell(0, 8, 0) = {0, 0, 0x3, 0x00};
    b.Cell(0, 9, 0) = {0, 0, 0x5, 0x02};
    b.Cell(0, 10, 0) = {0, 0, 0x4, 0x6A};
    b.Cell(0, 12, 0) = {0, 0, 0x6, 0x30};
    b.Cell(0, 14, 0) = {0, 0, 0xE, 0x41};          // ramp vibrato
    b.Cell(0, 15, 0) = {0, 0, 0x4, 0x00};
    b.Cell(0, 16, 0) = {0, 0, 0xE, 0x11};
    b.Cell(0, 17, 0) = {0, 0, 0xE, 0x22};
    b.Cell(0, 18, 0) = {254, 2, 0xE, 0x31};        // glissando
    b.Cell(0, 19, 0) = {360, 0, 0x3, 0x20};
    b.Cell(0, 21, 0) = {0, 0, 0xE, 0x30};
    b.Cell(0, 22, 0) = {453, 3, 0xE, 0x5A};        // set finetune with the note
    b.Cell(0, 24, 0) = {0, 0, 0xC, 0x20};
    b.Cell(0, 0, 1) = {856, 2, 0x9, 0x02};
    b.Cell(0, 2, 1) = {0, 0, 0xA, 0x04};
    b.Cell(0, 4, 1) = {214, 3, 0x7, 0x48};
    b.Cell(0, 6, 1) = {0, 0, 0xE, 0x72};           // square tremolo
    b.Cell(0, 7, 1) = {0, 0, 0x7, 0x00};
    b.Cell(0, 9, 1) = {0, 0, 0xE, 0x43};           // random vibrato
    b.Cell(0, 10, 1) = {0, 0, 0x4, 0x4F};
    b.Cell(0, 12, 1) = {0, 0, 0xA, 0x30};
    b.Cell(0, 14, 1) = {0, 0, 0xE, 0xA4};
    b.Cell(0, 15, 1) = {0, 0, 0xE, 0xB9};
    b.Cell(0, 16, 1) = {285, 1, 0xE, 0x93};        // retrigger
    b.Cell(0, 18, 1) = {285, 1, 0xE, 0xC2};        // cut
    b.Cell(0, 20, 1) = {381, 2, 0xE, 0xD3};        // delay
    b.Cell(0, 22, 1) = {0, 0, 0x8, 0x40};
    b.Cell(0, 0, 2) = {570, 3, 0x0, 0x37};
    b.Cell(0, 4, 2) = {0, 0, 0xE, 0x60};           // pattern loop x2
    b.Cell(0, 5, 2) = {640, 1, 0xA, 0x02};
    b.Cell(0, 7, 2) = {0, 0, 0xE, 0x62};
    b.Cell(0, 8, 2) = {0, 2, 0x0, 0x00};           // instrument alone
    b.Cell(0, 10, 2) = {0, 0, 0xE, 0xE2};          // pattern delay
    b.Cell(0, 11, 2) = {508, 3, 0x9, 0xF0};        // offset past the loop
    b.Cell(0, 0, 3) = {1016, 1, 0xC, 0x30};
    b.Cell(0, 2, 3) = {0, 0, 0x1, 0xFF};           // slides against the limits
    b.Cell(0, 4, 3) = {113, 3, 0x2, 0x00};
    b.Cell(0, 6, 3) = {0, 0, 0x2, 0xFF};
    b.Cell(0, 8, 3) = {0, 0, 0xF, 0x60};
    b.Cell(0, 12, 3) = {0, 0, 0xF, 0x03};
    b.Cell(0, 26, 3) = {0, 0, 0xD, 0x10};          // break to row 10 of the next
    // Pattern 1: break and jump, fine slides, more waves.
    b.Cell(1, 10, 0) = {339, 1, 0x0, 0xC4};
    b.Cell(1, 12, 0) = {0, 0, 0x4, 0x8C};
    b.Cell(1, 13, 0) = {0, 0, 0xE, 0x42};          // square vibrato
    b.Cell(1, 15, 0) = {0, 0, 0xE, 0x14};
    b.Cell(1, 10, 1) = {0, 2, 0x7, 0x86};
    b.Cell(1, 11, 1) = {0, 0, 0xE, 0x71};
    b.Cell(1, 13, 1) = {190, 3, 0xE, 0x90};
    b.Cell(1, 14, 1) = {0, 0, 0xE, 0xC0};
    b.Cell(1, 15, 1) = {226, 1, 0xE, 0xD0};
    b.Cell(1, 16, 1) = {302, 0, 0x5, 0x40};
    b.Cell(1, 10, 2) = {0, 0, 0xE, 0x61};
    b.Cell(1, 11, 2) = {762, 2, 0x6, 0x0F};
    b.Cell(1, 12, 2) = {0, 0, 0xE, 0x60};
    b.Cell(1, 13, 2) = {0, 0, 0xE, 0x61};
    b.Cell(1, 18, 3) = {0, 0, 0xB, 0x02};
    return b.Build();
}

// ---- XM: envelopes (sustain, loops), fade-out, auto-vibrato, the volume column, K L P R T X H ----

Bytes PinXm(bool LinearSlides)
{
    XmBuilder b;
    b.Channels = 4;
    b.Speed = 4;
    b.Tempo = 130;
    b.Flags = LinearSlides ? 1 : 0;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern(32);
    b.AddPattern(24);
    XmInstrument lead;
    XmSample tone;
    tone.Values = Wave16(256, 64, 11000, 3000);
    tone.Bits16 = true;
    tone.LoopType = 1;
    tone.LoopStart = 128;
    tone.LoopLength = 384;
    tone.Finetune = -20;
    tone.RelativeNote = 2;
    lead.Samples.push_back(tone);
    XmSample high = tone;
    high.Values = Wave16(128, 16, 9000);
    high.LoopType = 2;
    high.LoopStart = 0;
    high.LoopLength = 256;
    high.Panning = 40;
    lead.Samples.push_back(high);
    for (std::size_t n = 48; n < 96; ++n)
        lead.SampleMap[n] = 1;
    lead.Volume = {{{0, 10}, {4, 64}, {12, 32}, {20, 48}, {40, 0}}, 7, 2, 2, 3};
    lead.Panning = {{{0, 32}, {6, 0}, {12, 64}}, 5, 0, 0, 2};
    lead.Fadeout = 1500;
    lead.VibratoType = 1, lead.VibratoSweep = 8, lead.VibratoDepth = 10, lead.VibratoRate = 40;
    b.Instruments.push_back(lead);
    XmInstrument pad;
    XmSample wave;
    wave.Values = Wave16(100, 50, 60);
    wave.Stereo = true;
    wave.LoopType = 1;
    wave.LoopStart = 10;
    wave.LoopLength = 40;
    pad.Samples.push_back(wave);
    pad.Volume = {{{0, 64}, {10, 48}}, 1};
    pad.Fadeout = 4000;
    pad.VibratoType = 2, pad.VibratoDepth = 4, pad.VibratoRate = 10;
    b.Instruments.push_back(pad);
    XmInstrument drum;
    XmSample hit;
    for (int i = 0; i < 600; ++i)
        hit.Values.push_back(static_cast<std::int16_t>(((i * 7919) % 255 - 127) * (600 - i) / 600));
    hit.Volume = 50;
    drum.Samples.push_back(hit);
    b.Instruments.push_back(drum);

    // Channel 0: the lead, envelopes, key off and fade, envelope position.
    b.Cell(0, 0, 0) = {49, 1, 0, fx::Vibrato, 0x44};
    b.Cell(0, 3, 0) = {0, 0, 0xB5, 0, 0};                       // vibrato (volume column)
    b.Cell(0, 5, 0) = {0, 0, 0xA8, 0, 0};                       // vibrato speed
    b.Cell(0, 6, 0) = {0, 0, 0, fx::EnvelopePosition, 10};
    b.Cell(0, 8, 0) = {97, 0, 0, 0, 0};                         // key off: fade
    b.Cell(0, 12, 0) = {61, 1, 0x30, fx::Arpeggio, 0x47};
    b.Cell(0, 14, 0) = {0, 0, 0xF8, 0, 0};                      // tone portamento (volume column)
    b.Cell(0, 15, 0) = {65, 0, 0xF8, 0, 0};
    b.Cell(0, 18, 0) = {0, 0, 0, fx::KeyOff, 2};
    b.Cell(0, 20, 0) = {56, 1, 0, fx::Tremor, 0x21};
    b.Cell(0, 23, 0) = {0, 0, 0, fx::Tremor, 0};
    b.Cell(0, 26, 0) = {56, 1, 0, fx::ExtraFine, 0x18};
    b.Cell(0, 27, 0) = {0, 0, 0, fx::ExtraFine, 0x2F};
    b.Cell(0, 28, 0) = {0, 0, 0, fx::ExtraFine, 0x10};
    // Channel 1: the volume column's slides and panning.
    b.Cell(0, 0, 1) = {37, 2, 0x50, 0, 0};
    b.Cell(0, 2, 1) = {0, 0, 0x63, 0, 0};
    b.Cell(0, 4, 1) = {0, 0, 0x72, 0, 0};
    b.Cell(0, 6, 1) = {0, 0, 0x84, 0, 0};
    b.Cell(0, 7, 1) = {0, 0, 0x93, 0, 0};
    b.Cell(0, 8, 1) = {0, 0, 0xC2, 0, 0};
    b.Cell(0, 9, 1) = {0, 0, 0xE4, 0, 0};
    b.Cell(0, 11, 1) = {0, 0, 0xD6, 0, 0};
    b.Cell(0, 13, 1) = {0, 0, 0, fx::PanningSlide, 0x30};
    b.Cell(0, 15, 1) = {0, 0, 0, fx::PanningSlide, 0};
    b.Cell(0, 16, 1) = {44, 2, 0x10, fx::VolumeSlide, 0x40};
    b.Cell(0, 20, 1) = {97, 0, 0, 0, 0};
    b.Cell(0, 22, 1) = {0, 2, 0, 0, 0};                         // instrument alone after the key off
    b.Cell(0, 24, 1) = {0, 0, 0, fx::SetPanning, 0xE0};
    b.Cell(0, 25, 1) = {47, 2, 0, fx::Extended, 0xD2};
    // Channel 2: the drum, retrigger, offsets, cuts.
    b.Cell(0, 0, 2) = {30, 3, 0, fx::MultiRetrigger, 0x82};
    b.Cell(0, 2, 2) = {0, 0, 0, fx::MultiRetrigger, 0};
    b.Cell(0, 4, 2) = {32, 3, 0, fx::MultiRetrigger, 0xA3};
    b.Cell(0, 6, 2) = {30, 3, 0x38, fx::Extended, 0x92};
    b.Cell(0, 8, 2) = {30, 3, 0, fx::SampleOffset, 2};
    b.Cell(0, 10, 2) = {35, 3, 0, fx::Extended, 0xC1};
    b.Cell(0, 12, 2) = {30, 3, 0, fx::SampleOffset, 0};
    b.Cell(0, 14, 2) = {0, 0, 0, fx::Extended, 0x62};
    b.Cell(0, 16, 2) = {0, 0, 0, fx::Extended, 0x60};
    b.Cell(0, 17, 2) = {0, 0, 0, fx::Extended, 0x61};
    // Channel 3: global volume, portamento, tremolo, panning wave.
    b.Cell(0, 0, 3) = {25, 1, 0, fx::GlobalVolume, 0x30};
    b.Cell(0, 2, 3) = {0, 0, 0, fx::GlobalVolumeSlide, 0x20};
    b.Cell(0, 4, 3) = {0, 0, 0, fx::PortamentoUp, 0x08};
    b.Cell(0, 6, 3) = {0, 0, 0, fx::PortamentoDown, 0x04};
    b.Cell(0, 8, 3) = {0, 0, 0, fx::Tremolo, 0x6C};
    b.Cell(0, 10, 3) = {0, 0, 0, fx::Extended, 0x71};
    b.Cell(0, 11, 3) = {0, 0, 0, fx::Tremolo, 0};
    b.Cell(0, 13, 3) = {0, 0, 0, fx::GlobalVolumeSlide, 0x03};
    b.Cell(0, 16, 3) = {36, 2, 0, fx::TonePortamentoVolumeSlide, 0x01};
    b.Cell(0, 17, 3) = {0, 0, 0, fx::TonePortamento, 0x10};
    b.Cell(0, 18, 3) = {48, 0, 0, fx::TonePortamento, 0};
    b.Cell(0, 22, 3) = {0, 0, 0, fx::VibratoVolumeSlide, 0x02};
    b.Cell(0, 30, 3) = {0, 0, 0, fx::PatternBreak, 0x04};
    // Pattern 1: notes over key-offs, envelopes re-entered, speed change, fine slides.
    b.Cell(1, 0, 0) = {0, 0, 0, fx::SpeedTempo, 3};
    b.Cell(1, 4, 0) = {60, 1, 0, fx::Extended, 0x1F};
    b.Cell(1, 5, 0) = {0, 0, 0, fx::Extended, 0x2F};
    b.Cell(1, 6, 0) = {0, 0, 0, fx::Extended, 0x57};
    b.Cell(1, 8, 0) = {97, 1, 0, 0, 0};
    b.Cell(1, 10, 0) = {0, 0, 0, fx::Extended, 0xAF};
    b.Cell(1, 11, 0) = {0, 0, 0, fx::Extended, 0xB3};
    b.Cell(1, 4, 1) = {50, 2, 0, fx::Extended, 0xE1};
    b.Cell(1, 12, 1) = {0, 0, 0, fx::SpeedTempo, 0x90};
    b.Cell(1, 6, 2) = {40, 3, 0, fx::Extended, 0x31};
    b.Cell(1, 7, 2) = {52, 0, 0, fx::TonePortamento, 0x30};
    b.Cell(1, 20, 3) = {0, 0, 0, fx::PositionJump, 0};
    return b.Build();
}

// ---- S3M: shared effect memory, fast or normal volume slides, ST3's waves and timing ----

Bytes PinS3m(int Flags, int Cwt)
{
    S3mBuilder b;
    b.Flags = Flags;
    b.Cwt = Cwt;
    b.Ffi = 1;
    b.Speed = 4;
    b.Tempo = 140;
    b.Orders = {0, 254, 1, 0, 255};
    b.ChannelSettings = S3mBuilder::DefaultSettings(4);
    b.PanTable = {};
    b.PanTable[1] = 0x23, b.PanTable[2] = 0x2C;
    S3mInstrument a;
    a.Values = Wave16(64, 32, 16000);
    a.Loop = true;
    a.LoopBegin = 0;
    a.LoopEnd = 64;
    a.C2Spd = 8363;
    S3mInstrument w;
    w.Values = Wave16(300, 25, 12000, 4000);
    w.Bits16 = true;
    w.Volume = 50;
    w.C2Spd = 16726;
    w.Loop = true;
    w.LoopBegin = 200;
    w.LoopEnd = 300;
    S3mInstrument s;
    s.Values = Wave16(160, 20, 9000);
    s.Stereo = true;
    s.C2Spd = 22000;
    s.Volume = 40;
    b.Instruments = {a, w, s};
    b.AddPattern();
    b.AddPattern();
    auto c = [&](int p, int row, int ch, S3mCell cell) { b.Cell(p, row, ch) = cell; };
    const int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, I = 9, J = 10, K = 11, L = 12, O = 15, Q = 17,
              R = 18, S = 19, T = 20, U = 21, V = 22, X = 24;
    // Channel 0: slides through the shared memory (D, then E/F/K/L with 00 reusing it).
    c(0, 0, 0, {S3mNote(4, 0), 1, 255, D, 0x03});
    c(0, 2, 0, {255, 0, 255, D, 0x00});
    c(0, 3, 0, {255, 0, 255, E, 0x00});
    c(0, 4, 0, {255, 0, 255, D, 0x20});
    c(0, 5, 0, {255, 0, 255, K, 0x00});
    c(0, 6, 0, {255, 0, 255, D, 0xF2});
    c(0, 7, 0, {255, 0, 255, D, 0x00});
    c(0, 8, 0, {255, 0, 255, D, 0x3F});
    c(0, 9, 0, {255, 0, 255, D, 0x23});
    c(0, 10, 0, {255, 0, 255, F, 0xE4});
    c(0, 11, 0, {255, 0, 255, E, 0xF3});
    c(0, 12, 0, {255, 0, 255, F, 0x00});
    c(0, 13, 0, {S3mNote(4, 7), 0, 255, G, 0x08});
    c(0, 14, 0, {S3mNote(5, 0), 0, 255, G, 0x00});
    c(0, 16, 0, {255, 0, 255, L, 0x00});
    c(0, 18, 0, {255, 0, 255, J, 0x37});
    c(0, 20, 0, {255, 0, 255, J, 0x00});
    c(0, 21, 0, {255, 0, 255, I, 0x21});
    c(0, 23, 0, {255, 0, 255, I, 0x00});
    c(0, 25, 0, {S3mNote(3, 9), 1, 30, Q, 0x83});
    c(0, 27, 0, {255, 0, 255, Q, 0x00});
    c(0, 29, 0, {254, 0, 255, 0, 0});
    // Channel 1: vibrato, fine vibrato, tremolo and their waves, offsets.
    c(0, 0, 1, {S3mNote(5, 4), 2, 255, H, 0x48});
    c(0, 3, 1, {255, 0, 255, U, 0x00});
    c(0, 5, 1, {255, 0, 255, S, 0x31});
    c(0, 6, 1, {255, 0, 255, H, 0x00});
    c(0, 8, 1, {255, 0, 255, S, 0x32});
    c(0, 9, 1, {255, 0, 255, U, 0x8F});
    c(0, 11, 1, {255, 0, 255, R, 0x66});
    c(0, 13, 1, {255, 0, 255, S, 0x42});
    c(0, 14, 1, {255, 0, 255, R, 0x00});
    c(0, 16, 1, {S3mNote(5, 0), 2, 255, O, 0x01});
    c(0, 18, 1, {S3mNote(5, 2), 0, 255, 0, 0});               // the bare note reuses the offset
    c(0, 20, 1, {S3mNote(5, 0), 2, 255, O, 0x05});            // past the end: into the loop
    c(0, 22, 1, {S3mNote(4, 0), 2, 255, S, 0x25});            // finetune
    c(0, 24, 1, {255, 0, 255, S, 0xC2});
    c(0, 26, 1, {S3mNote(4, 5), 2, 20, S, 0xD2});
    c(0, 28, 1, {S3mNote(4, 5), 2, 20, S, 0xD0});
    c(0, 30, 1, {S3mNote(4, 5), 2, 20, S, 0xC0});
    // Channel 2: panning, volumes, loops, tempo and global volume.
    c(0, 0, 2, {S3mNote(3, 0), 3, 64, X, 0x20});
    c(0, 2, 2, {255, 0, 255, S, 0x8C});
    c(0, 4, 2, {255, 0, 255, X, 0xA4});                       // beyond X80
    c(0, 6, 2, {255, 0, 255, V, 0x20});
    c(0, 8, 2, {255, 0, 255, S, 0xB0});
    c(0, 9, 2, {S3mNote(3, 2), 3, 50, D, 0x0F});
    c(0, 10, 2, {255, 0, 255, S, 0xB1});
    c(0, 12, 2, {255, 0, 255, S, 0xE1});
    c(0, 14, 2, {255, 0, 255, T, 0x90});
    c(0, 16, 2, {255, 0, 255, A, 0x03});
    c(0, 18, 2, {255, 0, 255, V, 0x40});
    c(0, 20, 2, {S3mNote(6, 0), 4, 255, 0, 0});               // an instrument that has no sample
    c(0, 22, 2, {S3mNote(2, 11), 1, 255, E, 0x30});
    c(0, 0, 3, {S3mNote(4, 0), 2, 255, 0, 0});
    c(0, 1, 3, {255, 0, 255, 13, 0x10});                      // M (an IT effect)
    c(0, 2, 3, {255, 0, 255, 25, 0x44});                      // Y (an IT effect)
    c(0, 4, 3, {255, 0, 255, 14, 0x01});                      // N
    c(0, 6, 3, {255, 0, 255, S, 0x91});                       // surround
    c(0, 8, 3, {255, 0, 255, S, 0x61});                       // fine pattern delay
    c(0, 40, 3, {255, 0, 255, C, 0x12});                      // break to row 12
    c(1, 12, 0, {S3mNote(4, 4), 1, 255, H, 0x2C});
    c(1, 13, 0, {255, 0, 255, K, 0x01});
    c(1, 14, 0, {255, 0, 255, S, 0x33});
    c(1, 15, 0, {255, 0, 255, H, 0x00});
    c(1, 12, 1, {S3mNote(4, 7), 2, 255, T, 0x05});
    c(1, 14, 1, {255, 0, 255, T, 0x13});
    c(1, 12, 2, {S3mNote(4, 11), 1, 255, S, 0xB0});
    c(1, 13, 2, {255, 0, 255, E, 0xF1});
    c(1, 14, 2, {255, 0, 255, S, 0xB2});
    c(1, 20, 3, {255, 0, 255, B, 0x04});
    return b.Build();
}

// ---- IT: instruments, new-note actions, envelopes with sustain loops, the filter and macros ----

Bytes MacroConfig()
{
    Bytes b(4896, 0);
    auto put = [&](int slot, const char* text) { std::memcpy(b.data() + slot * 32, text, std::strlen(text)); };
    put(0, "FF");
    put(9, "F0F000z");     // SF0: cutoff
    put(10, "F0F001z");    // SF1: resonance
    put(11, "F0 F0 02 10"); // SF2: high-pass
    put(25, "F0F00040F0F00160");
    put(26, "F0F000h");
    return b;
}

Bytes PinIt(int Flags)
{
    ItBuilder b;
    b.Flags = Flags;
    b.Speed = 4;
    b.Tempo = 135;
    b.Orders = {0, 1, 254, 0, 255};
    b.ChannelPan[1] = 10, b.ChannelPan[2] = 54, b.ChannelPan[3] = 100; // 100: surround
    b.ChannelVolume[2] = 48;
    b.MidiConfig = MacroConfig();
    ItSample tone;
    tone.Values = Wave16(256, 64, 14000, 3000);
    tone.Bits16 = true;
    tone.Loop = true, tone.LoopBegin = 64, tone.LoopEnd = 256;
    tone.Sustain = true, tone.SustainPingPong = true, tone.SustainBegin = 16, tone.SustainEnd = 48;
    tone.VibratoSpeed = 10, tone.VibratoDepth = 12, tone.VibratoRate = 40, tone.VibratoType = 1;
    tone.GlobalVolume = 56;
    tone.C5Speed = 22050;
    ItSample bell;
    bell.Values = Wave16(200, 10, 90, 20);
    bell.Loop = true, bell.PingPong = true, bell.LoopBegin = 50, bell.LoopEnd = 200;
    bell.Pan = 48;
    bell.VibratoSpeed = 20, bell.VibratoDepth = 4, bell.VibratoRate = 255, bell.VibratoType = 3;
    ItSample hit;
    for (int i = 0; i < 900; ++i)
        hit.Values.push_back(static_cast<std::int16_t>(((i * 7919) % 255 - 127) * (900 - i) / 900 * 200));
    hit.Bits16 = true;
    hit.C5Speed = 11025;
    b.Samples = {tone, bell, hit};

    ItInstrument lead;                         // fade on a new note, sustain loops everywhere
    lead.Nna = 3, lead.Dct = 1, lead.Dca = 2, lead.Fadeout = 40;
    lead.Pps = 8, lead.Ppc = 60;
    lead.RandomVolume = 25, lead.RandomPan = 16;
    lead.Volume = {0x07, {{0, 64}, {3, 20}, {6, 50}, {9, 30}, {20, 0}}, 0, 4, 1, 2};
    lead.Panning = {0x05, {{0, -20}, {5, 20}, {10, 0}}, 0, 0, 0, 1};
    lead.Pitch = {0x05, {{0, 0}, {4, 8}, {8, -8}}, 0, 0, 1, 2};
    lead.Keyboard = ItInstrument::Keys(1);
    for (std::size_t n = 72; n < 120; ++n)
        lead.Keyboard[n] = {static_cast<std::uint8_t>(n - 12), 2};
    ItInstrument pad;                          // continue; a filter envelope with a carried loop
    pad.Nna = 1, pad.Dct = 2, pad.Dca = 0, pad.Fadeout = 12;
    pad.GlobalVolume = 100, pad.Pan = 20;
    pad.Cutoff = 0x80 | 70, pad.Resonance = 0x80 | 60;
    pad.Volume = {0x03, {{0, 30}, {8, 60}, {16, 40}}, 1, 2, 0, 0};
    pad.Pitch = {0x8F, {{0, 20}, {6, -20}, {12, 10}}, 0, 2, 1, 1};
    pad.Keyboard = ItInstrument::Keys(2);
    ItInstrument drum;                         // note off; duplicates cut by sample
    drum.Nna = 2, drum.Dct = 3, drum.Dca = 0, drum.Fadeout = 200;
    drum.Keyboard = ItInstrument::Keys(3);
    drum.Cutoff = 0x80 | 120;
    b.Instruments = {lead, pad, drum};

    b.AddPattern(32);
    b.AddPattern(24);
    const int A = 1, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, I = 9, J = 10, K = 11, L = 12, M = 13, N = 14, O = 15,
              P = 16, Q = 17, R = 18, S = 19, T = 20, U = 21, V = 22, W = 23, X = 24, Y = 25, Z = 26;
    auto put = [&](int p, int row, int ch, ItCell cell) { b.Put(p, row, ch, cell); };
    // Channel 0: the lead; new-note actions leave background voices; key off, fade, cut.
    put(0, 0, 0, {ItNote(5, 0), 1, 64, H, 0x46});
    put(0, 2, 0, {ItNote(5, 4), 1, -1, 0, 0});
    put(0, 4, 0, {ItNote(5, 7), 1, 200, 0, 0});              // volume column: vibrato
    put(0, 6, 0, {ItNote(5, 7), 1, 70, S, 0x73});             // NNA fade for this note
    put(0, 8, 0, {255, 0, -1, 0, 0});                         // note off
    put(0, 10, 0, {ItNote(6, 0), 1, -1, J, 0x47});
    put(0, 12, 0, {ItNote(6, 0), 1, -1, S, 0x70});            // past notes cut
    put(0, 13, 0, {ItNote(5, 9), 1, 195, 0, 0});              // volume column: tone portamento
    put(0, 15, 0, {ItNote(6, 2), 0, -1, G, 0x10});
    put(0, 17, 0, {130, 0, -1, 0, 0});                        // note fade
    put(0, 19, 0, {ItNote(5, 2), 1, 20, D, 0x0F});
    put(0, 20, 0, {-1, 0, 90, D, 0xF3});
    put(0, 21, 0, {-1, 0, 100, D, 0x30});
    put(0, 23, 0, {ItNote(5, 2), 1, -1, S, 0x78});            // pitch envelope off, then on
    put(0, 24, 0, {-1, 0, -1, S, 0x7C});
    put(0, 25, 0, {-1, 0, -1, S, 0x77});
    put(0, 26, 0, {-1, 0, -1, S, 0x7A});
    put(0, 27, 0, {254, 0, -1, 0, 0});
    put(0, 28, 0, {ItNote(4, 0), 1, 110, I, 0x21});           // pitch slides (volume column)
    put(0, 30, 0, {-1, 0, 120, 0, 0});
    // Channel 1: the pad, its filter, macros and resonance.
    put(0, 0, 1, {ItNote(4, 0), 2, -1, Z, 0x40});
    put(0, 2, 1, {-1, 0, -1, S, 0xF1});
    put(0, 3, 1, {-1, 0, -1, Z, 0x30});
    put(0, 4, 1, {ItNote(4, 7), 2, -1, S, 0xF0});
    put(0, 5, 1, {-1, 0, -1, Z, 0x20});
    put(0, 6, 1, {-1, 0, -1, Z, 0x80});
    put(0, 8, 1, {ItNote(3, 7), 2, -1, Z, 0x81});
    put(0, 10, 1, {ItNote(4, 0), 2, -1, S, 0xF2});
    put(0, 11, 1, {-1, 0, -1, Z, 0x10});
    put(0, 12, 1, {-1, 0, -1, S, 0xF0});
    put(0, 13, 1, {-1, 0, -1, Z, 0x7F});
    put(0, 14, 1, {ItNote(4, 0), 2, 180, P, 0x0F});           // panning in the volume column
    put(0, 16, 1, {-1, 0, -1, Y, 0x48});
    put(0, 18, 1, {-1, 0, -1, S, 0x53});
    put(0, 19, 1, {-1, 0, -1, Y, 0x00});
    put(0, 21, 1, {-1, 0, -1, X, 0x10});
    put(0, 22, 1, {255, 0, -1, 0, 0});
    put(0, 24, 1, {ItNote(4, 5), 2, -1, S, 0x71});            // past notes off
    put(0, 26, 1, {ItNote(4, 5), 2, -1, S, 0x72});            // past notes fade
    // Channel 2: the drum; duplicate checks, retrigger, offsets, cuts and delays.
    put(0, 0, 2, {ItNote(5, 0), 3, -1, Q, 0x82});
    put(0, 2, 2, {ItNote(5, 0), 3, -1, Q, 0x00});
    put(0, 4, 2, {ItNote(5, 0), 3, -1, O, 0x02});
    put(0, 5, 2, {ItNote(5, 0), 3, -1, S, 0xA1});             // high offset
    put(0, 6, 2, {ItNote(5, 0), 3, -1, O, 0x00});
    put(0, 8, 2, {ItNote(5, 5), 3, -1, S, 0xC2});
    put(0, 9, 2, {ItNote(5, 5), 3, -1, S, 0xD2});
    put(0, 10, 2, {ItNote(5, 5), 3, -1, S, 0xC0});
    put(0, 11, 2, {ItNote(5, 7), 3, 40, M, 0x30});
    put(0, 12, 2, {-1, 0, -1, N, 0x02});
    put(0, 13, 2, {-1, 0, -1, N, 0xF1});
    put(0, 14, 2, {ItNote(4, 0), 3, -1, E, 0x10});
    put(0, 15, 2, {-1, 0, -1, F, 0xE8});
    put(0, 16, 2, {-1, 0, -1, E, 0xF4});
    put(0, 17, 2, {ItNote(5, 0), 4, -1, 0, 0});               // an instrument that is not there
    put(0, 18, 2, {ItNote(5, 0), 3, -1, O, 0xFF});            // past the end
    put(0, 20, 2, {ItNote(5, 0), 0, -1, 0, 0});
    put(0, 21, 2, {-1, 2, -1, 0, 0});                         // another instrument alone
    // Channel 3: tremolo, tremor, global volume, tempo and loops.
    put(0, 0, 3, {ItNote(6, 0), 2, 32, R, 0x66});
    put(0, 3, 3, {-1, 0, -1, S, 0x42});
    put(0, 4, 3, {-1, 0, -1, R, 0x00});
    put(0, 6, 3, {-1, 0, -1, U, 0x8F});
    put(0, 8, 3, {-1, 0, -1, K, 0x04});
    put(0, 9, 3, {-1, 0, -1, L, 0x40});
    put(0, 10, 3, {-1, 0, -1, V, 0x60});
    put(0, 11, 3, {-1, 0, -1, W, 0x0F});
    put(0, 12, 3, {-1, 0, -1, W, 0x20});
    put(0, 14, 3, {-1, 0, -1, T, 0x10});
    put(0, 15, 3, {-1, 0, -1, T, 0x02});
    put(0, 16, 3, {-1, 0, -1, S, 0xB0});
    put(0, 17, 3, {-1, 0, -1, S, 0x61});
    put(0, 18, 3, {-1, 0, -1, S, 0xB1});
    put(0, 19, 3, {-1, 0, -1, S, 0xE1});
    put(0, 20, 3, {-1, 0, -1, T, 0x80});
    put(0, 22, 3, {-1, 0, -1, A, 0x03});
    put(0, 31, 3, {-1, 0, -1, C, 0x04});
    // Pattern 1: many notes in a row (background voices pile up), volume column a..d.
    for (int row = 0; row < 16; ++row) {
        put(1, row, 0, {ItNote(4 + row % 3, row % 12), 1 + row % 3, 66 + row % 4 * 10, row % 5 == 0 ? S : 0,
                        row % 5 == 0 ? 0x73 + row % 3 : 0});
        if (row % 4 == 1)
            put(1, row, 1, {ItNote(3, row), 2, 87, Z, 0x10 + row * 4});
    }
    put(1, 16, 0, {-1, 0, -1, S, 0x70});
    put(1, 18, 2, {ItNote(5, 0), 3, 97, 0, 0});
    put(1, 20, 3, {ItNote(5, 0), 1, -1, 0, 0});
    put(1, 23, 3, {-1, 0, -1, 2, 0x00});
    return b.Build();
}

// The FNV-1a hash of the 16-bit stereo output of the first Blocks x 1000 frames at 44.1 kHz.
std::uint64_t RenderHash(const Bytes& Module, std::uint8_t Interpolation, int Blocks, bool& Sound)
{
    TMivoXM engine(44100, 1000, true);
    engine.FInterpolation = Interpolation;
    EXPECT_TRUE(engine.FModule->LoadFromMemory(Module));
    engine.Rewind();
    std::vector<std::int16_t> block(static_cast<std::size_t>(1000 * engine.FOutputChannels));
    std::uint64_t hash = 14695981039346656037ull;
    Sound = false;
    for (int b = 0; b < Blocks; ++b) {
        engine.FillBuffer(block.data());
        for (std::int16_t s : block) {
            Sound |= s != 0;
            hash = (hash ^ static_cast<std::uint16_t>(s)) * 1099511628211ull;
        }
    }
    return hash;
}

struct TPin {
    const char* Name;
    std::uint64_t Hashes[4]; // per interpolation
};

// Checks one module's renders against its pin, printing the pin line when any differs.
void CheckPin(const std::string& Name, const Bytes& Module, int Blocks, const std::map<std::string, TPin>& Pins)
{
    std::uint64_t got[4];
    bool sound = true;
    for (std::uint8_t interpolation = 0; interpolation < 4; ++interpolation) {
        bool heard = false;
        got[interpolation] = RenderHash(Module, interpolation, Blocks, heard);
        sound &= heard;
    }
    EXPECT_TRUE(sound) << Name << " renders silence";
    const auto pin = Pins.find(Name);
    const bool same = pin != Pins.end() && std::equal(std::begin(got), std::end(got), std::begin(pin->second.Hashes));
    EXPECT_TRUE(same) << Name << " renders differently; its pin would be:\n    {\"" << Name << "\", {" << got[0] << "ull, "
                      << got[1] << "ull, " << got[2] << "ull, " << got[3] << "ull}},";
}

std::map<std::string, TPin> Table(std::initializer_list<TPin> Pins)
{
    std::map<std::string, TPin> m;
    for (const TPin& p : Pins)
        m.emplace(p.Name, p);
    return m;
}

} // namespace

TEST(FormatRenderPins, BuiltModulesOfEachFormat)
{
    const auto pins = Table({
#include "tests/mixer/FormatRenderPins.inc"
    });
    CheckPin("mod", PinMod(), 700, pins);
    CheckPin("xm linear", PinXm(true), 500, pins);
    CheckPin("xm amiga", PinXm(false), 500, pins);
    CheckPin("s3m", PinS3m(0, 0x1320), 500, pins);
    CheckPin("s3m fast slides", PinS3m(0x40, 0x1320), 500, pins);
    CheckPin("s3m st3.00 amiga limits", PinS3m(0x10, 0x1300), 500, pins);
    CheckPin("s3m impulse-written", PinS3m(0, 0x3214), 500, pins);
    CheckPin("it", PinIt(0x0D), 500, pins);
    CheckPin("it old effects compatible gxx", PinIt(0x3D), 500, pins);
    CheckPin("it amiga slides", PinIt(0x05), 500, pins);
    CheckPin("it samples", PinIt(0x09), 500, pins);
}

// The first 40 seconds of each real module, by file name.
TEST(FormatRenderPins, RealModules)
{
    namespace fs = std::filesystem;
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !fs::is_directory(dir))
        GTEST_SKIP() << "ZORVIK_REAL_MODULES names no folder of modules: real files not pinned";
    const auto pins = Table({
#include "tests/mixer/RealModulePins.inc"
    });
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        for (char& ch : ext)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm" && ext != ".s3m" && ext != ".it"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CheckPin(e.path().filename().string(), bytes, 1764, pins);
        ++seen;
    }
    EXPECT_GT(seen, 0);
}
