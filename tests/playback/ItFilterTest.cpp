// Impulse Tracker's resonant filter: its response against the formula, which notes it
// filters, the instrument's cutoff and resonance, the filter envelope, and Zxx macros
// through the file's macro block and through the defaults.
#include "tests/support/EngineAccess.h"
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/VoiceMixer.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItCell;
using testing_support::ItEnvelope;
using testing_support::ItInstrument;
using testing_support::ItNote;
using testing_support::ItSample;

// A module loaded from File, told the output rate as an engine would tell it.
std::unique_ptr<TMivoXMModule> LoadAtRate(const testing_support::Bytes& File)
{
    auto m = testing_support::LoadModule(File);
    m->FSampleRate = 44100;
    return m;
}

namespace {

constexpr int kRate = 44100;

// IT's filter as its documentation gives it, in double precision.
struct Biquad {
    double A0, B1, B2;
};
Biquad ItFormula(double Cutoff, int Resonance, double Rate = kRate)
{
    const double fc = 110.0 * std::pow(2.0, 0.25 + Cutoff / 24.0);
    const double damp = std::pow(10.0, -Resonance * 24.0 / (128.0 * 20.0));
    const double k = Rate / (2.0 * std::numbers::pi * fc);
    const double d = damp * k + damp - 1.0;
    const double e = k * k;
    return {1.0 / (1.0 + d + e), (d + 2.0 * e) / (1.0 + d + e), -e / (1.0 + d + e)};
}
// The older form with the damping counted twice, which IT does not play.
Biquad TwiceDamped(double Cutoff, int Resonance, double Rate = kRate)
{
    const double fc = 110.0 * std::pow(2.0, 0.25 + Cutoff / 24.0);
    const double damp = std::pow(10.0, -Resonance * 24.0 / (128.0 * 20.0));
    const double k = Rate / (2.0 * std::numbers::pi * fc);
    const double d = 2.0 * damp * k + 2.0 * damp - 1.0;
    const double e = k * k;
    return {1.0 / (1.0 + d + e), (d + 2.0 * e) / (1.0 + d + e), -e / (1.0 + d + e)};
}

std::vector<double> Filtered(const std::vector<double>& In, const Biquad& f)
{
    std::vector<double> out(In.size());
    double y1 = 0, y2 = 0;
    for (std::size_t n = 0; n < In.size(); ++n) {
        const double y = f.A0 * In[n] + f.B1 * y1 + f.B2 * y2;
        y2 = y1;
        y1 = y;
        out[n] = y;
    }
    return out;
}

// One channel, one long note of noise at the output rate, from an instrument with the
// given filter bytes (-1: none).
testing_support::Bytes NoiseSong(int Cutoff, int Resonance)
{
    ItBuilder b;
    b.MixingVolume = 128; // the mix at full level: the 16-bit rounding stays small beside it
    b.AddPattern(64);
    ItSample s;
    s.Bits16 = true;
    s.C5Speed = kRate;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s.Values.push_back(static_cast<std::int16_t>(static_cast<int>(seed >> 20) - 2048));
    }
    b.Samples.push_back(s);
    ItInstrument in;
    in.Cutoff = Cutoff;
    in.Resonance = Resonance;
    b.Instruments.push_back(in);
    b.Put(0, 0, 0, {ItNote(5, 0), 1, -1, 0, 0});
    return b.Build();
}

// The mix in sample units, before the output level rounds it to 16 bits (at full volume a
// voice's values pass as they are, so only the filter's own rounding is left in it).
std::vector<double> Render(const testing_support::Bytes& File, int Frames)
{
    TMivoXM engine(kRate, 1000, false);
    engine.FInterpolation = kInterpolationNone;
    EXPECT_TRUE(engine.FModule->LoadFromMemory(File));
    engine.Rewind();
    std::vector<double> out;
    while (static_cast<int>(out.size()) < Frames) {
        const std::int32_t n = TMivoXMTestAccess::MixFrames(engine, 1000);
        for (std::int32_t i = 0; i < n; ++i)
            out.push_back(static_cast<double>(engine.FMixBuffer[static_cast<std::size_t>(i)]) / kUnitVolume);
        std::fill(engine.FMixBuffer.begin(), engine.FMixBuffer.end(), 0);
    }
    out.resize(static_cast<std::size_t>(Frames));
    return out;
}

} // namespace

// The filtered render is the unfiltered one run through the formula's filter (the filter is
// linear, so the mixer's gain and the frames it reads drop out); after the note's first
// volume ramp has died away in the filter's memory the two agree to the filter's own rounding
// (within 0.6 here), while the form with twice the damping misses by hundreds.
TEST(ItFilter, OutputFollowsTheFormula)
{
    constexpr int kFrames = 20000, kSettled = 4410;
    const std::vector<double> plain = Render(NoiseSong(-1, -1), kFrames);
    struct Case {
        int Cutoff, Resonance;
    } cases[] = {{0x30, 0}, {0x30, 0x70}, {0x60, 0x7F}, {0x10, 0x40}, {0x7E, 0}};
    for (const Case& c : cases) {
        const std::vector<double> got = Render(NoiseSong(c.Cutoff, c.Resonance), kFrames);
        const std::vector<double> want = Filtered(plain, ItFormula(c.Cutoff, c.Resonance));
        const std::vector<double> other = Filtered(plain, TwiceDamped(c.Cutoff, c.Resonance));
        double worst = 0, otherWorst = 0, peak = 0;
        for (int n = kSettled; n < kFrames; ++n) {
            worst = std::max(worst, std::abs(got[static_cast<std::size_t>(n)] - want[static_cast<std::size_t>(n)]));
            otherWorst = std::max(otherWorst, std::abs(got[static_cast<std::size_t>(n)] - other[static_cast<std::size_t>(n)]));
            peak = std::max(peak, std::abs(want[static_cast<std::size_t>(n)]));
        }
        const std::string what = std::to_string(c.Cutoff) + "/" + std::to_string(c.Resonance);
        EXPECT_GT(peak, 300) << what;
        EXPECT_LT(worst, 1.5) << what;
        // The case tells IT's form from the one with twice the damping.
        EXPECT_GT(otherWorst, 30.0) << what;
    }
}

// A square wave through a low cutoff at full resonance rings beyond its own level. At the
// sample's full scale the ringing passes (held to the 16-bit range, it clipped resonant IT
// songs once every interpolation read at the sample's level); at twice that, the most an
// interpolation's overshoot brings in, the output and the history are held at twice the
// 16-bit range, so the recursion neither wraps nor runs away.
TEST(ItFilter, ScreamingResonanceIsHeldWithinTwiceTheSampleRange)
{
    const Biquad f = ItFormula(0x10, 0x7F);
    const auto fine = [](double c) { return static_cast<std::int64_t>(std::llround(c * (1 << 24))); };
    for (int filter : {3, 4}) {
        for (const std::int32_t high : {32767, 65535}) {
            std::int32_t y1 = 0, y2 = 0;
            int atLimit = 0, peak = 0;
            for (int n = 0; n < 20000; ++n) {
                const std::int32_t x = (n / 150) % 2 == 0 ? high : -high - 1;
                const std::int32_t y = filter == 3 ? voice::FilterStep<3>(x, y1, y2, fine(f.A0), fine(f.B1), fine(f.B2))
                                                   : voice::FilterStep<4>(x, y1, y2, fine(1.0 - f.A0), fine(f.B1), fine(f.B2));
                ASSERT_GE(y, -65536) << filter << " " << n;
                ASSERT_LE(y, 65535) << filter << " " << n;
                atLimit += (y == 65535 || y == -65536) ? 1 : 0;
                peak = std::max(peak, std::abs(y));
            }
            const std::string what = std::to_string(filter) + " at " + std::to_string(high);
            if (high == 32767)
                EXPECT_GT(peak, 32768) << what; // rings past the sample's range, unclipped
            else
                EXPECT_GT(atLimit, 100) << what; // the case does need the limit
        }
    }
}

// Which notes run through the filter: the instrument's cutoff and resonance (with bit 7)
// set the channel's on a note; cutoff 127 with resonance 0 is no filter.
TEST(ItFilter, InstrumentCutoffAndResonanceOnANote)
{
    struct Case {
        int Cutoff, Resonance; // -1: the instrument sets none
        bool Filtered;
        int ChannelCutoff, ChannelResonance;
    } cases[] = {
        {-1, -1, false, 127, 0}, {0x40, -1, true, 0x40, 0}, {-1, 0x20, true, 127, 0x20},
        {0x7F, 0, false, 127, 0}, {0x7F, 1, true, 127, 1}, {0x7E, 0, true, 126, 0},
    };
    for (const Case& c : cases) {
        auto m = LoadAtRate(NoiseSong(c.Cutoff, c.Resonance));
        m->Reset();
        m->Tick();
        const TMivoXMChannel& ch = *m->FChannels[0];
        const std::string what = std::to_string(c.Cutoff) + "/" + std::to_string(c.Resonance);
        EXPECT_EQ(ch.FFilterActive, c.Filtered) << what;
        EXPECT_EQ(ch.FCutoff, c.ChannelCutoff) << what;
        EXPECT_EQ(ch.FResonance, c.ChannelResonance) << what;
        if (c.Filtered) {
            const Biquad f = ItFormula(c.ChannelCutoff, c.ChannelResonance);
            EXPECT_NEAR(ch.FFilterA0, f.A0 * (1 << 24), 1) << what;
            EXPECT_NEAR(ch.FFilterB0, f.B1 * (1 << 24), 1) << what;
            EXPECT_NEAR(ch.FFilterB1, f.B2 * (1 << 24), 1) << what;
        }
    }
}

// A note with a portamento keeps the channel's cutoff; a new note starts with a clear
// history and is filtered only when its values ask for it, but a note already filtered stays
// filtered when its cutoff goes back to 127.
TEST(ItFilter, PortamentoAndTheFilterOfTheNoteBefore)
{
    auto m = LoadAtRate(NoiseSong(0x20, -1));
    m->Reset();
    m->Tick();
    TMivoXMChannel& ch = *m->FChannels[0];
    ASSERT_TRUE(ch.FFilterActive);
    ch.FFilterHistory = {5, 6, 7, 8};
    ch.FCutoff = 0x50;
    ch.NoteStartsFilter(true); // under a portamento the instrument does not set the cutoff
    EXPECT_EQ(ch.FCutoff, 0x50);
    ch.Update();
    EXPECT_TRUE(ch.FFilterActive);
    EXPECT_EQ(ch.FFilterHistory, (std::array<std::int32_t, 4>{}));

    // Z7F during the note, without resonance: still filtered, with the filter it had (cutoff
    // 0x50), not opened to cutoff 127's 5 kHz low-pass.
    const std::array<std::int32_t, 3> before{ch.FFilterA0, ch.FFilterB0, ch.FFilterB1};
    EXPECT_NEAR(ch.FFilterA0, ItFormula(0x50, 0).A0 * (1 << 24), 1);
    ch.FCutoff = 127;
    ch.Update();
    EXPECT_TRUE(ch.FFilterActive);
    EXPECT_EQ((std::array<std::int32_t, 3>{ch.FFilterA0, ch.FFilterB0, ch.FFilterB1}), before);
    ch.FResonance = 0x10; // with resonance, cutoff 127 is computed
    ch.Update();
    EXPECT_NEAR(ch.FFilterA0, ItFormula(127, 0x10).A0 * (1 << 24), 1);
    ch.FResonance = 0;

    ch.FInstrument = nullptr;
    ch.NoteStartsFilter(false); // Z7F next to a new note: not filtered
    ch.FInstrument = m->FInstruments[1].get();
    ch.Update();
    EXPECT_FALSE(ch.FFilterActive);
}

// The pitch envelope with its filter flag scales the cutoff by (E + 32) / 64 each tick and
// leaves the pitch alone.
TEST(ItFilter, FilterEnvelopeMovesTheCutoff)
{
    ItBuilder b;
    b.AddPattern(64);
    ItSample s;
    s.Values.assign(2000, 1000);
    s.Loop = true;
    s.LoopEnd = 2000;
    b.Samples.push_back(s);
    ItInstrument in;
    in.Cutoff = 0x40;
    in.Pitch.Flags = 0x81; // on, filter
    in.Pitch.Nodes = {{0, 32}, {4, -32}, {6, -32}};
    b.Instruments.push_back(in);
    b.Put(0, 0, 0, {ItNote(5, 0), 1, -1, 0, 0});
    auto m = LoadAtRate(b.Build());
    m->Reset();
    const double cutoffs[] = {64, 48, 32, 16, 0, 0};
    std::int32_t frequency = 0;
    for (int t = 0; t < 6; ++t) {
        m->Tick();
        const TMivoXMChannel& ch = *m->FChannels[0];
        ASSERT_TRUE(ch.FFilterActive) << t;
        EXPECT_EQ(ch.FCutoff, 0x40) << "the channel's cutoff stays; tick " << t;
        const Biquad f = ItFormula(cutoffs[t], 0);
        EXPECT_NEAR(ch.FFilterA0, f.A0 * (1 << 24), 1) << t;
        EXPECT_NEAR(ch.FFilterB0, f.B1 * (1 << 24), 1) << t;
        EXPECT_NEAR(ch.FFilterB1, f.B2 * (1 << 24), 1) << t;
        if (t == 0)
            frequency = ch.FFrequency;
        EXPECT_EQ(ch.FFrequency, frequency) << t;
    }
}

namespace {

// A macro block with the given texts in its slots (0..8 global, 9..24 SF0..SFF, 25.. Z80..ZFF).
testing_support::Bytes MacroBlock(const std::vector<std::pair<int, std::string>>& Slots)
{
    testing_support::Bytes b(static_cast<std::size_t>(kMidiConfigBytes), 0);
    for (const auto& [slot, text] : Slots)
        std::memcpy(b.data() + slot * kMacroChars, text.data(), std::min<std::size_t>(text.size(), kMacroChars));
    return b;
}

struct MacroCase {
    const char* Name;
    int ActiveMacro; // SFx
    int Parameter;   // Zxx
    int Channel;
    int Cutoff, Resonance, Mode; // after the macro, from cutoff 100, resonance 10, mode 0
};

void RunMacroCases(const testing_support::Bytes& File, const std::vector<MacroCase>& Cases)
{
    for (const MacroCase& c : Cases) {
        auto m = LoadAtRate(File);
        ASSERT_EQ(m->FFormat, TMivoXMFormat::It);
        m->Reset();
        TMivoXMChannel& ch = *m->FChannels[static_cast<std::size_t>(c.Channel)];
        ch.FCutoff = 100;
        ch.FResonance = 10;
        ch.FActiveMacro = c.ActiveMacro;
        ch.RunMacro(fx::Macro, c.Parameter);
        EXPECT_EQ(ch.FCutoff, c.Cutoff) << c.Name;
        EXPECT_EQ(ch.FResonance, c.Resonance) << c.Name;
        EXPECT_EQ(ch.FFilterMode, c.Mode) << c.Name;
    }
}

} // namespace

// Without a macro block in the file, IT's defaults: SF0 sets the cutoff, Z80..Z8F the
// resonance in steps of 8, everything else does nothing.
TEST(ItFilter, ZxxThroughTheDefaultMacros)
{
    ItBuilder b;
    b.AddPattern(8);
    b.Samples.push_back({});
    RunMacroCases(b.Build(), {
                                 {"Z30", 0, 0x30, 0, 0x30, 10, 0},
                                 {"Z7F", 0, 0x7F, 0, 0x7F, 10, 0},
                                 {"Z80", 0, 0x80, 0, 100, 0, 0},
                                 {"Z8F", 0, 0x8F, 0, 100, 120, 0},
                                 {"Z90 is empty", 0, 0x90, 0, 100, 10, 0},
                                 {"SF1 is empty", 1, 0x30, 0, 100, 10, 0},
                             });
}

// The file's own block replaces the defaults; a text may hold several messages, spaces and
// variables.
TEST(ItFilter, ZxxThroughTheFilesMacroBlock)
{
    ItBuilder b;
    b.AddPattern(8);
    b.Samples.push_back({});
    b.MidiConfig = MacroBlock({
        {0, "FF"},
        {9, "F0F001z"},            // SF0: z sets the resonance
        {10, "F0 F0 00 z"},        // SF1: the cutoff, written with spaces
        {11, "F0F000h"},           // SF2: the channel's number as cutoff
        {12, "F0F00210"},          // SF3: high-pass
        {13, "90 40 7F"},          // SF4: a MIDI note, not sent
        {25, "F0F00060F0F00150"},  // Z80: cutoff 0x60 and resonance 0x50
        {26, "F0F000z"},           // Z81: z is 0x81 there, no cutoff
        {27, "FC"},                // Z82: the filter opens
        {28, "F0F000"},            // Z83: a message cut short does nothing
    });
    RunMacroCases(b.Build(), {
                                 {"SF0 Z22", 0, 0x22, 0, 100, 0x22, 0},
                                 {"SF1 Z22", 1, 0x22, 0, 0x22, 10, 0},
                                 {"SF2 on channel 3", 2, 0x00, 3, 3, 10, 0},
                                 {"SF3", 3, 0x00, 0, 100, 10, 1},
                                 {"SF4", 4, 0x10, 0, 100, 10, 0},
                                 {"Z80", 0, 0x80, 0, 0x60, 0x50, 0},
                                 {"Z81", 0, 0x81, 0, 100, 10, 0},
                                 {"Z82", 0, 0x82, 0, 127, 0, 0},
                                 {"Z83", 0, 0x83, 0, 100, 10, 0},
                                 {"Z8F is empty here", 0, 0x8F, 0, 100, 10, 0},
                             });
}

// The variables n (the note as written) and o (the last Oxx) in a pattern, one row a tick.
TEST(ItFilter, MacroVariablesNoteAndOffset)
{
    ItBuilder b;
    b.Speed = 1;
    b.AddPattern(16);
    ItSample s;
    s.Values.assign(0x4000, 1000);
    b.Samples.push_back(s);
    b.Instruments.push_back({});
    b.MidiConfig = MacroBlock({
        {9, "F0F000n"},  // SF0: the note as cutoff
        {10, "F0F001o"}, // SF1: the offset's parameter as resonance
        {11, "F0F000m"}, // SF2: m as the cutoff too
    });
    const int z = Letter('Z'), S = Letter('S'), O = Letter('O');
    struct Row {
        ItCell Cell;
        int Cutoff, Resonance;
    } rows[] = {
        {{ItNote(4, 2), 1, -1, z, 0}, 50, 0},
        {{-1, 0, -1, S, 0xF1}, 50, 0},
        {{-1, 0, -1, z, 0}, 50, 0},          // no Oxx yet
        {{ItNote(5, 4), 1, -1, O, 0x33}, 50, 0},
        {{-1, 0, -1, z, 0}, 50, 0x33},
        {{-1, 0, -1, S, 0xF2}, 50, 0x33},
        {{-1, 0, -1, z, 0}, 64, 0x33},       // E-5
    };
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r)
        b.Put(0, r, 0, rows[r].Cell);
    auto m = LoadAtRate(b.Build());
    m->Reset();
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        m->Tick();
        const TMivoXMChannel& ch = *m->FChannels[0];
        EXPECT_EQ(ch.FCutoff, rows[r].Cutoff) << "row " << r;
        EXPECT_EQ(ch.FResonance, rows[r].Resonance) << "row " << r;
    }
}

// Zxx and SFx in a pattern (IT's default macros), one row a tick: the macros run after the
// row's note, so a Z7F next to a new note leaves it unfiltered, but not next to a portamento;
// a portamento does not take the instrument's cutoff.
TEST(ItFilter, ZxxAndSFxInAPattern)
{
    constexpr int kPortamento = 194; // the volume column's g1
    ItBuilder b;
    b.Speed = 1;
    b.AddPattern(16);
    ItSample s;
    s.Values.assign(2000, 1000);
    s.Loop = true;
    s.LoopEnd = 2000;
    b.Samples.push_back(s);
    b.Instruments.push_back({});
    ItInstrument second;
    second.Cutoff = 0x20;
    b.Instruments.push_back(second);
    const int z = Letter('Z'), S = Letter('S');
    const int c5 = ItNote(5, 0);
    struct Row {
        ItCell Cell;
        bool Filtered;
        int Cutoff, Resonance;
    } rows[] = {
        {{c5, 1, -1, z, 0x30}, true, 0x30, 0},
        {{-1, 0, -1, S, 0xF1}, true, 0x30, 0},
        {{-1, 0, -1, z, 0x20}, true, 0x30, 0}, // SF1 is empty
        {{-1, 0, -1, S, 0xF0}, true, 0x30, 0},
        {{-1, 0, -1, z, 0x8F}, true, 0x30, 120},
        {{-1, 0, -1, z, 0x80}, true, 0x30, 0},
        {{-1, 0, -1, z, 0x7F}, true, 0x7F, 0}, // during the note: still filtered
        {{c5, 0, -1, z, 0x7F}, false, 0x7F, 0}, // next to a new note: not
        {{-1, 0, -1, z, 0x40}, true, 0x40, 0},
        {{c5, 0, kPortamento, z, 0x7F}, true, 0x7F, 0}, // next to a portamento: still filtered
        {{c5, 2, kPortamento, 0, 0}, true, 0x7F, 0},    // the instrument's cutoff waits for a note
        {{c5, 2, -1, 0, 0}, true, 0x20, 0},
    };
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r)
        b.Put(0, r, 0, rows[r].Cell);
    auto m = LoadAtRate(b.Build());
    m->Reset();
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        m->Tick();
        const TMivoXMChannel& ch = *m->FChannels[0];
        EXPECT_EQ(ch.FFilterActive, rows[r].Filtered) << "row " << r;
        EXPECT_EQ(ch.FCutoff, rows[r].Cutoff) << "row " << r;
        EXPECT_EQ(ch.FResonance, rows[r].Resonance) << "row " << r;
    }
}
