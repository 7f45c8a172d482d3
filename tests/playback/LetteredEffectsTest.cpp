// S3M and IT effects tick by tick: small songs built with S3mBuilder and ItBuilder, and the
// values one channel shows after each tick, worked out by hand from how Scream Tracker 3 and
// Impulse Tracker play them.
//
// S3M: C-4 of a sample at C2SPD 8363 is period 1712 (14317056 Hz / 1712 = 8363 Hz); slides move
// 4 units per step of a parameter (E02: 8 a tick). ST3's waves peak at 127: vibrato Hxy swings
// wave x 4y >> 6 periods (about 8y), tremolo wave x y >> 5 (about 4y).
// IT with linear slides: C-5 is period 4608 and one unit is 1/768 octave (F01: 4 units a
// tick); IT's waves peak at 64: vibrato wave x 4y / 64 units, tremolo wave x y / 32.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/mixer/MivoXM.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItCell;
using testing_support::ItEnvelope;
using testing_support::ItInstrument;
using testing_support::ItNote;
using testing_support::ItSample;
using testing_support::LoadModule;
using testing_support::S3mBuilder;
using testing_support::S3mCell;
using testing_support::S3mInstrument;
using testing_support::S3mNote;

namespace tracker_ticks {

using TProbe = std::function<int(const TMivoXMModule&, const TMivoXMChannel&)>;

int Period(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FPeriod + c.FPeriodDelta; } // what sounds (Amiga)
int PeriodDelta(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FPeriodDelta; }
int LinearPeriod(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FPeriod; }
int Volume(const TMivoXMModule&, const TMivoXMChannel& c) { return std::clamp(c.FVolume + c.FVolumeDelta, 0, 64); }
int Panning(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FPanning + c.FPanningDelta; }
int Active(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FActive ? 1 : 0; }
int StartFrame(const TMivoXMModule&, const TMivoXMChannel& c) { return static_cast<int>(c.FPosition >> 32); }
int ChannelVolume(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FChannelVolume; }
int Tempo(const TMivoXMModule& m, const TMivoXMChannel&) { return m.FTempo; }
int GlobalVolume(const TMivoXMModule& m, const TMivoXMChannel&) { return m.FGlobalVolume; }
int Row(const TMivoXMModule& m, const TMivoXMChannel&) { return m.FPlayedRow; }
int Frequency(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FFrequency; }
int Cutoff(const TMivoXMModule&, const TMivoXMChannel& c) { return c.FCutoff; }

// Channel 0's value after each tick of the song's start.
std::vector<int> Ticks(const std::vector<std::uint8_t>& File, const TProbe& Probe, std::size_t Count)
{
    auto m = LoadModule(File);
    EXPECT_TRUE(m->FLoaded);
    m->FSampleRate = 44100;
    m->Reset();
    std::vector<int> values;
    for (std::size_t t = 0; t < Count; ++t) {
        m->Tick();
        values.push_back(Probe(*m, *m->FChannels[0]));
    }
    return values;
}

// ---- S3M ----

struct S3mCase {
    const char* What;
    std::vector<std::pair<int, S3mCell>> Rows; // (row, cell) of channel 0
    TProbe Probe;
    std::vector<int> Expected;
    int Speed = 4;
    int Flags = 0;
    std::vector<std::pair<int, S3mCell>> Second = {}; // channel 1
    int Cwt = 0x1320;                                 // the writer: Scream Tracker 3.20
};

constexpr int C4 = 4 << 4; // S3M's C-4

S3mCell Note(int Volume, int Command, int Info, int Note = C4) { return {Note, 1, Volume, Command, Info}; }
S3mCell Effect(int Command, int Info) { return {255, 0, 255, Command, Info}; }

std::vector<std::uint8_t> S3mSong(const S3mCase& c)
{
    S3mBuilder b;
    b.Orders = {0, 0};
    b.Speed = c.Speed;
    b.Flags = c.Flags;
    b.Cwt = c.Cwt;
    b.AddPattern();
    S3mInstrument in;
    in.Values.assign(4096, 0x2000);
    in.Loop = true;
    in.LoopBegin = 0x400;
    in.LoopEnd = 0x800;
    b.Instruments.push_back(in);
    for (const auto& [row, cell] : c.Rows)
        b.Cell(0, row, 0) = cell;
    for (const auto& [row, cell] : c.Second)
        b.Cell(0, row, 1) = cell;
    return b.Build();
}

std::vector<S3mCase> S3mCases()
{
    const int A = Letter('A'), C = Letter('C'), D = Letter('D'), E = Letter('E'), F = Letter('F'), G = Letter('G'),
              H = Letter('H'), I = Letter('I'), J = Letter('J'), K = Letter('K'), O = Letter('O'), Q = Letter('Q'),
              R = Letter('R'), S = Letter('S'), T = Letter('T'), U = Letter('U'), V = Letter('V'), X = Letter('X');
    (void)A;
    (void)C;
    return {
        // Pitch slides.
        {"E02: +8 on each later tick", {{0, Note(255, E, 0x02)}}, Period, {1712, 1720, 1728, 1736}},
        {"FF2: -8 once, on the first tick", {{0, Note(255, F, 0xF2)}}, Period, {1704, 1704, 1704, 1704}},
        {"EE3: +3 once", {{0, Note(255, E, 0xE3)}}, Period, {1715, 1715, 1715, 1715}},
        {"G: the portamento moves 4 x 8 a tick to C-5 (856) and stops there",
         {{0, Note(255, 0, 0)}, {1, {5 << 4, 0, 255, G, 0x08}}, {2, Effect(G, 0xFF)}},
         Period,
         {1712, 1712, 1712, 1712, 1712, 1680, 1648, 1616, 1616, 856, 856, 856}},
        // The shared memory: every info byte feeds D E F I J K L Q R S; G and O have their own.
        {"D05 then E00: the portamento takes 05 (+20 a tick)", {{0, Note(40, D, 0x05)}, {1, Effect(E, 0)}}, Period,
         {1712, 1712, 1712, 1712, 1712, 1732, 1752, 1772}},
        {"DF3 then E00 is EF3: +12 once", {{0, Note(40, D, 0xF3)}, {1, Effect(E, 0)}}, Period,
         {1712, 1712, 1712, 1712, 1724, 1724, 1724, 1724}},
        {"F03 then G00: G's own memory is empty, nothing moves",
         {{0, Note(255, F, 0x03)}, {1, {5 << 4, 0, 255, G, 0}}},
         Period,
         {1712, 1700, 1688, 1676, 1676, 1676, 1676, 1676}},
        {"an info byte without a command, then J00: arpeggio 3, 7", {{0, Note(255, 0, 0x37)}, {1, Effect(J, 0)}}, Period,
         {1712, 1712, 1712, 1712, 1712, 1440, 1140, 1712}},
        // Volume slides: ST3's reading of Dxy.
        {"D04 from 40: -4 on each later tick", {{0, Note(40, D, 0x04)}}, Volume, {40, 36, 32, 28}},
        {"D0F: -15 on every tick, the first too", {{0, Note(60, D, 0x0F)}}, Volume, {45, 30, 15, 0}},
        {"D2F: +2 once", {{0, Note(40, D, 0x2F)}}, Volume, {42, 42, 42, 42}},
        {"D23: the low nibble wins, -3 a tick", {{0, Note(40, D, 0x23)}}, Volume, {40, 37, 34, 31}},
        {"fast volume slides (flag 0x40): D04 on the first tick too", {{0, Note(40, D, 0x04)}}, Volume, {36, 32, 28, 24}, 4, 0x40},
        // K and L: no volume slide on the first tick in a file ST3 wrote (so never a fine one).
        {"an Impulse Tracker S3M: K2F, the volume part as D, on the first tick too", {{0, Note(40, K, 0x2F)}}, Volume,
         {42, 42, 42, 42}, 4, 0, {}, 0x3320},
        {"ST3's S3M: K2F does nothing", {{0, Note(40, K, 0x2F)}}, Volume, {40, 40, 40, 40}},
        {"ST3's S3M, fast volume slides: K04 and L04 slide on the later ticks only",
         {{0, Note(40, K, 0x04)}, {1, Effect(Letter('L'), 0x04)}}, Volume, {40, 36, 32, 28, 28, 24, 20, 16}, 4, 0x40},
        {"an OpenMPT S3M, fast volume slides: K04 on the first tick too", {{0, Note(40, K, 0x04)}}, Volume,
         {36, 32, 28, 24}, 4, 0x40, {}, 0x5120},
        // Vibrato: the first tick plays the current position without moving it.
        {"H4F from a new note, then H00",
         {{0, Note(255, H, 0x4F)}, {1, Effect(H, 0)}},
         Period,
         {1712, 1712, 1757, 1796, 1821, 1821, 1831, 1821}},
        {"U4F: a quarter of H4F", {{0, Note(255, U, 0x4F)}, {1, Effect(U, 0)}}, Period, {1712, 1712, 1723, 1733, 1739, 1739, 1741, 1739}},
        {"U4F then H00 plays H4F's depth (the memory keeps the bare y)",
         {{0, Note(255, U, 0x4F)}, {1, Effect(H, 0)}},
         Period,
         {1712, 1712, 1723, 1733, 1821, 1821, 1831, 1821}},
        {"S31: a ramp from the top", {{0, Note(255, S, 0x31)}, {1, Effect(H, 0x4F)}}, Period,
         {1712, 1712, 1712, 1712, 1831, 1831, 1816, 1801}},
        // Tremolo, tremor, arpeggio.
        {"R48 from 32", {{0, Note(32, R, 0x48)}}, Volume, {32, 32, 44, 54}},
        {"I21: on 3 ticks, off 2, across rows", {{0, Note(255, I, 0x21)}, {1, Effect(I, 0)}}, Volume, {64, 64, 64, 0, 0, 64, 64, 64}},
        {"J47 on the later ticks: +4 and +7 semitones, ST3's periods of E-4 and G-4", {{0, Note(255, J, 0x47)}}, Period,
         {1712, 1356, 1140, 1712}},
        {"JCC at speed 6 ends on C-5; F04 slides up from there", {{0, Note(255, J, 0xCC)}, {1, Effect(F, 0x04)}}, Period,
         {1712, 856, 856, 1712, 856, 856, 856, 840, 824, 808, 792, 776}, 6},
        {"F04 then J0C: the steps come from the note, not the slid pitch", {{0, Note(255, F, 0x04)}, {1, Effect(J, 0x0C)}},
         Period, {1712, 1696, 1680, 1664, 1664, 1712, 856, 1712}},
        // Retrigger: every 3 ticks from the note, across rows, +2 volume each time (x = A).
        {"QA3 then Q00", {{0, Note(32, Q, 0xA3)}, {1, Effect(Q, 0)}}, Volume, {32, 32, 32, 34, 34, 34, 36, 36}},
        // Offsets.
        {"O06 starts at 0x600; a bare note after it too", {{0, Note(255, O, 0x06)}, {1, {C4, 0, 255, 0, 0}}}, StartFrame,
         {0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0x600}},
        {"a note with an instrument starts at 0, and a bare note after it too (the offset is forgotten)",
         {{0, Note(255, O, 0x06)}, {1, Note(255, 0, 0)}, {2, {C4, 0, 255, 0, 0}}},
         StartFrame,
         {0x600, 0x600, 0x600, 0x600, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an instrument number alone forgets the offset as well",
         {{0, Note(255, O, 0x06)}, {1, {255, 1, 255, 0, 0}}, {2, {C4, 0, 255, 0, 0}}},
         StartFrame,
         {0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0, 0, 0, 0}},
        {"Q restarts the sample from its start, not from the note's offset",
         {{0, Note(255, O, 0x06)}, {1, Effect(Q, 0x02)}},
         StartFrame,
         {0x600, 0x600, 0x600, 0x600, 0x600, 0x600, 0, 0}},
        {"O08, at the loop's end, starts at the loop's start", {{0, Note(255, O, 0x08)}}, StartFrame, {0x400, 0x400}},
        {"O20 past the loop's end wraps into it", {{0, Note(255, O, 0x20)}}, StartFrame, {0x400, 0x400, 0x400, 0x400}},
        // S commands.
        {"SC2 cuts on tick 2", {{0, Note(255, S, 0xC2)}}, Volume, {64, 64, 0, 0}},
        {"SC0 never cuts", {{0, Note(255, S, 0xC0)}}, Volume, {64, 64, 64, 64}},
        {"SD2 plays note and volume on tick 2", {{0, Note(20, S, 0xD2)}}, Active, {0, 0, 1, 1}},
        {"SD0 drops the note", {{0, Note(20, S, 0xD0)}}, Active, {0, 0, 0, 0}},
        {"S8F: hard right; X40: the centre", {{0, Note(255, S, 0x8F)}, {1, Effect(X, 0x40)}}, Panning,
         {255, 255, 255, 255, 128, 128, 128, 128}},
        {"SE1 in another channel repeats the row with its first tick: EF1 acts twice",
         {{0, Note(255, 0, 0)}, {1, Effect(E, 0xF1)}},
         Period,
         {1712, 1712, 1716, 1716, 1720, 1720, 1720},
         2,
         0,
         {{1, Effect(S, 0xE1)}}},
        // Song-wide.
        {"T05 is no tempo slide in ST3", {{0, Note(255, T, 0x05)}}, Tempo, {125, 125, 125, 125}},
        {"V20 sets the global volume; V41 is ignored", {{0, Note(255, V, 0x20)}, {1, Effect(V, 0x41)}}, GlobalVolume,
         {32, 32, 32, 32, 32, 32, 32, 32}},
        {"C12 breaks to row 12 (decimal)", {{0, Note(255, Letter('C'), 0x12)}}, Row, {0, 0, 0, 0, 12}},
    };
}

TEST(S3mEffects, PerTickValues)
{
    for (const S3mCase& c : S3mCases())
        EXPECT_EQ(Ticks(S3mSong(c), c.Probe, c.Expected.size()), c.Expected) << c.What;
}

// Qxy brings back a note that ended by itself (the sample ran out); a cut note stays cut.
TEST(S3mEffects, RetriggerRevivesAnEndedNoteButNotACutOne)
{
    const int Q = Letter('Q'), S = Letter('S');
    for (const bool cut : {false, true}) {
        auto m = LoadModule(S3mSong({"", {{0, Note(255, cut ? S : 0, cut ? 0xC1 : 0)}, {1, Effect(Q, 0x01)}}, Active, {}}));
        m->FSampleRate = 44100;
        m->Reset();
        TMivoXMChannel& c = *m->FChannels[0];
        for (int t = 0; t < 4; ++t)
            m->Tick();
        c.FActive = false; // the sample ran out (or was cut on tick 1)
        std::vector<int> active;
        for (int t = 0; t < 3; ++t) {
            m->Tick();
            active.push_back(c.FActive ? 1 : 0);
        }
        EXPECT_EQ(active, cut ? (std::vector<int>{0, 0, 0}) : (std::vector<int>{0, 1, 1})) << (cut ? "cut" : "ended");
    }
}

TEST(S3mEffects, AmigaLimitsHoldTheStoredPeriod)
{
    const int E = Letter('E'), F = Letter('F');
    // Flag 0x10: periods stay within 452..3424, notes too.
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, F, 0x10, 5 << 4)}}, Period, {}, 4, 0x10}), Period, 4),
              (std::vector<int>{856, 792, 728, 664}));
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, F, 0x40, 5 << 4)}}, Period, {}, 4, 0x10}), Period, 4),
              (std::vector<int>{856, 600, 452, 452}));
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, 0, 0, 7 << 4)}}, Period, {}, 4, 0x10}), Period, 1), (std::vector<int>{452}));
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, E, 0x40, 3 << 4)}}, Period, {}, 4, 0x10}), Period, 4),
              (std::vector<int>{3424, 3424, 3424, 3424}));
    // Without it: the ceiling 32767, and a period slid to 0 or below stops the note.
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, E, 0xDF, 0)}}, Period, {}, 8}), Period, 8),
              (std::vector<int>{27392, 28284, 29176, 30068, 30960, 31852, 32744, 32767}));
    EXPECT_EQ(Ticks(S3mSong({"", {{0, Note(255, F, 0x70, 7 << 4)}}, Period, {}, 4}), Active, 3), (std::vector<int>{1, 0, 0}));
}

TEST(S3mPitch, NotesOfEveryOctave)
{
    struct Row {
        int Note;          // the stored byte, octave << 4 | semitone
        std::uint32_t C2Spd;
        int Period, Frequency;
    };
    const Row rows[] = {
        {4 << 4, 8363, 1712, 8363},
        {4 << 4, 16726, 856, 16726},
        {5 << 4 | 11, 8363, 453, 31605},  // B-5: 8363 x 16 x 907 >> 5 / 8363, multiplied first
        {0, 8363, 27392, 523},            // C-0
        {9 << 4, 8363, 53, 223704},       // C-9: heard no higher than period 64
        {9 << 4 | 11, 8363, 28, 223704},  // B-9
    };
    for (const Row& r : rows) {
        S3mBuilder b;
        b.AddPattern();
        S3mInstrument in;
        in.Values.assign(64, 0x2000);
        in.Loop = true;
        in.LoopEnd = 64;
        in.C2Spd = r.C2Spd;
        b.Instruments.push_back(in);
        b.Cell(0, 0, 0) = {r.Note, 1, 255, 0, 0};
        const auto file = b.Build();
        EXPECT_EQ(Ticks(file, Period, 1)[0], r.Period) << r.Note;
        EXPECT_EQ(Ticks(file, Frequency, 1)[0], r.Frequency) << r.Note;
    }
}

TEST(S3mPitch, TrackersAfterSt3TuneInEqualTemperament)
{
    struct Row {
        int Note;
        std::uint32_t C2Spd;
        int St3Period, EqualPeriod; // 14317056 / (C2Spd x 2^((note - C-4) / 12)), rounded
    };
    const Row rows[] = {
        {4 << 4, 8363, 1712, 1712},
        {4 << 4 | 9, 8363, 1016, 1018},     // the table's A is 3.4 cents sharp
        {3 << 4 | 9, 8363, 2032, 2036},
        {4 << 4 | 4, 8363, 1356, 1359},     // E-4: 1358.78
        {4 << 4 | 9, 22050, 385, 386},      // 386.08
    };
    for (const Row& r : rows)
        for (const int cwt : {0x1320, 0x3216, 0x4050, 0x5129, 0x2013}) {
            S3mBuilder b;
            b.Cwt = cwt;
            b.AddPattern();
            S3mInstrument in;
            in.Values.assign(64, 0x2000);
            in.Loop = true;
            in.LoopEnd = 64;
            in.C2Spd = r.C2Spd;
            b.Instruments.push_back(in);
            b.Cell(0, 0, 0) = {r.Note, 1, 255, 0, 0};
            const bool equal = cwt >> 12 == 3 || cwt >> 12 == 4;
            EXPECT_EQ(Ticks(b.Build(), Period, 1)[0], equal ? r.EqualPeriod : r.St3Period) << r.Note << " " << std::hex << cwt;
        }
}

// ---- IT ----

struct ItCase {
    const char* What;
    std::vector<std::pair<int, ItCell>> Rows; // (row, cell) of channel 0
    TProbe Probe;
    std::vector<int> Expected;
    int Flags = 0x09; // stereo, linear slides, sample mode
    int Speed = 4;
    std::vector<std::pair<int, ItCell>> Second = {}; // channel 1
    int ChannelVolume = 64;
};

constexpr int C5 = 60;

ItCell ItAt(int Volume, int Command, int Parameter, int Note = C5) { return {Note, 1, Volume, Command, Parameter}; }
ItCell ItEffect(int Command, int Parameter) { return {-1, 0, -1, Command, Parameter}; }

std::vector<std::uint8_t> ItSong(const ItCase& c)
{
    ItBuilder b;
    b.Flags = c.Flags;
    b.Speed = c.Speed;
    b.ChannelVolume[0] = static_cast<std::uint8_t>(c.ChannelVolume);
    b.AddPattern(32);
    ItSample s;
    s.Values.assign(4096, 0x2000);
    s.Loop = true;
    s.LoopBegin = 0;
    s.LoopEnd = 4096;
    b.Samples.push_back(s);
    for (const auto& [row, cell] : c.Rows)
        b.Put(0, row, 0, cell);
    for (const auto& [row, cell] : c.Second)
        b.Put(0, row, 1, cell);
    return b.Build();
}

std::vector<ItCase> ItCases()
{
    const int D = Letter('D'), E = Letter('E'), F = Letter('F'), G = Letter('G'), H = Letter('H'), I = Letter('I'),
              J = Letter('J'), M = Letter('M'), N = Letter('N'), O = Letter('O'), P = Letter('P'), Q = Letter('Q'),
              R = Letter('R'), S = Letter('S'), T = Letter('T'), V = Letter('V'), W = Letter('W'), X = Letter('X'),
              Y = Letter('Y');
    constexpr int kOldEffects = 0x19, kCompatibleGxx = 0x29, kAmiga = 0x01;
    return {
        // Pitch slides in 1/768 octave.
        {"F01: 4 units up a later tick", {{0, ItAt(-1, F, 0x01)}}, LinearPeriod, {4608, 4604, 4600, 4596}},
        {"EF2 once; EE2 by 2", {{0, ItAt(-1, E, 0xF2)}, {1, ItEffect(E, 0xE2)}}, LinearPeriod,
         {4616, 4616, 4616, 4616, 4618, 4618, 4618, 4618}},
        {"Amiga slides: F01 -4 a tick from 1712", {{0, ItAt(-1, F, 0x01)}}, Period, {1712, 1708, 1704, 1700}, kAmiga},
        // Memories: each effect its own; G with E/F unless Compatible Gxx.
        {"D05 then E00: E's memory is empty", {{0, ItAt(40, D, 0x05)}, {1, ItEffect(E, 0)}}, LinearPeriod,
         {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608}},
        {"F02 then G00 to C-6: G takes E/F's 02",
         {{0, ItAt(-1, F, 0x02)}, {1, {72, 0, -1, G, 0}}},
         LinearPeriod,
         {4608, 4600, 4592, 4584, 4584, 4576, 4568, 4560}},
        {"F03 then L00 to C-6: L's portamento takes the memory G shares with E/F",
         {{0, ItAt(-1, F, 0x03)}, {1, {72, 0, -1, Letter('L'), 0}}},
         LinearPeriod,
         {4608, 4596, 4584, 4572, 4572, 4560, 4548, 4536}},
        {"a portamento that reached its note does not slide back to it",
         {{0, ItAt(-1, 0, 0)}, {1, {C5 + 2, 0, -1, G, 0x40}}, {2, ItEffect(F, 0x01)}, {3, ItEffect(G, 0)}},
         LinearPeriod,
         {4608, 4608, 4608, 4608, 4608, 4480, 4480, 4480, 4480, 4476, 4472, 4468, 4468, 4468, 4468, 4468},
         kCompatibleGxx},
        {"Compatible Gxx: G00 has its own, empty memory",
         {{0, ItAt(-1, F, 0x02)}, {1, {72, 0, -1, G, 0}}},
         LinearPeriod,
         {4608, 4600, 4592, 4584, 4584, 4584, 4584, 4584},
         kCompatibleGxx},
        // IT's reading of Dxy, and N and W the same way on their scales.
        {"D23 does nothing", {{0, ItAt(40, D, 0x23)}}, Volume, {40, 40, 40, 40}},
        {"D0F: -15 on the first tick too", {{0, ItAt(60, D, 0x0F)}}, Volume, {45, 30, 15, 0}},
        {"DF0: +15 on the first tick too", {{0, ItAt(4, D, 0xF0)}}, Volume, {19, 34, 49, 64}},
        {"M20 then N04", {{0, ItAt(-1, M, 0x20)}, {1, ItEffect(N, 0x04)}}, ChannelVolume, {32, 32, 32, 32, 32, 28, 24, 20}},
        {"N0F: no step on the first tick", {{0, ItAt(-1, N, 0x0F)}}, ChannelVolume, {40, 25, 10, 0}, 0x09, 4, {}, 40},
        {"M41 is ignored", {{0, ItAt(-1, M, 0x41)}}, ChannelVolume, {64, 64}},
        {"W02 on the global volume, 0..128", {{0, ItAt(-1, W, 0x02)}}, GlobalVolume, {128, 126, 124, 122}},
        {"V40 halves it; V81 is ignored", {{0, ItAt(-1, V, 0x40)}, {1, ItEffect(V, 0x81)}}, GlobalVolume,
         {64, 64, 64, 64, 64, 64, 64, 64}},
        // Vibrato moves before it plays, from the first tick.
        {"H8F: 45 x 60 / 64 = 42 is 40 in whole steps of 4", {{0, ItAt(-1, H, 0x8F)}}, PeriodDelta, {40, 60, 40, 0, -40}, 0x09, 5},
        {"H84: below 16 units the steps are fine", {{0, ItAt(-1, H, 0x84)}}, PeriodDelta, {11, 16, 11, 0, -11}, 0x09, 5},
        {"Amiga slides: H8F in periods, no coarse steps", {{0, ItAt(-1, H, 0x8F)}}, PeriodDelta, {-42, -60, -42, 0, 42}, kAmiga, 5},
        {"Old effects: H8F from the second tick, twice as deep, downwards first", {{0, ItAt(-1, H, 0x8F)}}, PeriodDelta,
         {0, 0, -84, -120, -84}, kOldEffects, 5},
        {"S32: IT's square is one-sided", {{0, ItAt(-1, S, 0x32)}, {1, ItEffect(H, 0x8F)}}, PeriodDelta,
         {0, 0, 0, 0, 60, 60, 60, 0}, 0x09, 4},
        // Tremolo plays, then moves.
        {"R48 from 32", {{0, ItAt(32, R, 0x48)}}, Volume, {32, 38, 43, 46}},
        // Tremor: x on, y off (Old effects: x+1, y+1).
        {"I21", {{0, ItAt(-1, I, 0x21)}}, Volume, {64, 64, 0, 64, 64, 0}, 0x09, 6},
        {"I31 then I13 on tick 2: the on phase keeps its 3 ticks, then 3 off and 1 on",
         {{0, ItAt(-1, I, 0x31)}, {1, ItEffect(I, 0x13)}, {2, ItEffect(I, 0x13)}, {3, ItEffect(I, 0x13)}, {4, ItEffect(I, 0x13)}},
         Volume, {64, 64, 64, 0, 0, 0, 64, 0, 0, 0}, 0x09, 2},
        {"I13 then I31 on tick 2: the on tick, the off phase keeps its 3 ticks, then 3 on",
         {{0, ItAt(-1, I, 0x13)}, {1, ItEffect(I, 0x31)}, {2, ItEffect(I, 0x31)}, {3, ItEffect(I, 0x31)}}, Volume,
         {64, 0, 0, 0, 64, 64, 64, 0}, 0x09, 2},
        {"Old effects: I21", {{0, ItAt(-1, I, 0x21)}}, Volume, {64, 64, 64, 0, 0, 64}, kOldEffects, 6},
        {"J47 on the current pitch", {{0, ItAt(-1, J, 0x47)}}, PeriodDelta, {0, 256, 448, 0}},
        // Retrigger's count ignores a changed y until it runs out.
        {"Q04 then Q01, +1 volume each time", {{0, ItAt(32, Q, 0x94)}, {1, ItEffect(Q, 0x91)}}, Volume,
         {32, 32, 32, 32, 33, 34, 35, 36}},
        // Offsets: SAy, and past the end.
        {"O08", {{0, ItAt(-1, O, 0x08)}}, StartFrame, {0x800, 0x800}},
        {"O20 past the end is ignored", {{0, ItAt(-1, O, 0x20)}}, StartFrame, {0, 0}},
        {"Old effects: O20 past the end is silent", {{0, ItAt(-1, O, 0x20)}}, Active, {0, 0}, kOldEffects},
        // Panning: X, S8x, P, Y, surround.
        {"X80 then P04 (right 4 a tick)", {{0, ItAt(-1, X, 0x80)}, {1, ItEffect(P, 0x04)}}, Panning,
         {128, 128, 128, 128, 128, 144, 160, 176}},
        {"Y84: panbrello, 8 positions a tick, depth 4", {{0, ItAt(-1, Y, 0x84)}}, Panning, {128, 134, 140, 146}},
        {"vol-col panning 192 is hard right", {{0, ItAt(192, 0, 0)}}, Panning, {255}},
        // Macros: IT's default SF0 sets the filter's cutoff to Zxx; SF1 has no macro.
        {"Z30 with SF0", {{0, ItAt(-1, Letter('Z'), 0x30)}}, Cutoff, {0x30, 0x30}},
        {"SF1 then Z30", {{0, ItAt(-1, S, 0xF1)}, {1, ItEffect(Letter('Z'), 0x30)}}, Cutoff, {127, 127, 127, 127, 127}},
        // Tempo slides, S6x and SEx.
        {"T05: -5 a later tick", {{0, ItAt(-1, T, 0x05)}}, Tempo, {125, 120, 115, 110}},
        {"T12 then T00: +2 a later tick", {{0, ItAt(-1, T, 0x12)}, {1, ItEffect(T, 0)}}, Tempo,
         {125, 127, 129, 131, 131, 133, 135, 137}},
        {"S62: the row lasts 2 ticks longer", {{0, ItAt(-1, S, 0x62)}}, Row, {0, 0, 0, 0, 0, 0, 1}, 0x09, 4},
        {"the first SEx counts, SE0 too", {{0, ItAt(-1, S, 0xE0)}}, Row, {0, 0, 1}, 0x09, 2, {{0, ItEffect(S, 0xE3)}}},
        {"SE3 repeats the row 3 times", {{0, ItAt(-1, S, 0xE3)}}, Row, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0x09, 2},
        {"SC0 is SC1", {{0, ItAt(-1, S, 0xC0)}}, Active, {1, 0, 0}},
        {"SD0 is SD1", {{0, ItAt(-1, S, 0xD0)}}, Active, {0, 1, 1}},
        {"a cut keeps the volume", {{0, ItAt(40, 0, 0)}, {1, {254, 0, -1, 0, 0}}}, Volume, {40, 40, 40, 40, 40}},
        // The volume column.
        {"a5: +5 once", {{0, ItAt(40, 0, 0)}, {1, {-1, 0, 70, 0, 0}}}, Volume, {40, 40, 40, 40, 45, 45, 45, 45}},
        {"c3: +3 a later tick", {{0, ItAt(40, 0, 0)}, {1, {-1, 0, 88, 0, 0}}}, Volume, {40, 40, 40, 40, 40, 43, 46, 49}},
        {"e2: 4 x 2 units = 8 a later tick, down", {{0, ItAt(107, 0, 0)}}, LinearPeriod, {4608, 4640, 4672, 4704}},
        {"EF2 then e0: the memory's byte slides whole", {{0, ItAt(-1, E, 0xF2)}, {1, {-1, 0, 105, 0, 0}}}, LinearPeriod,
         {4616, 4616, 4616, 4616, 4616, 4616 + 968, 4616 + 2 * 968, 4616 + 3 * 968}},
        {"g3 (speed 8) to C-6", {{0, ItAt(-1, 0, 0)}, {1, {72, 0, 196, 0, 0}}}, LinearPeriod,
         {4608, 4608, 4608, 4608, 4608, 4576, 4544, 4512}},
    };
}

TEST(ItEffects, PerTickValues)
{
    for (const ItCase& c : ItCases())
        EXPECT_EQ(Ticks(ItSong(c), c.Probe, c.Expected.size()), c.Expected) << c.What;
}

TEST(ItPitch, NotesFromC0ToB9)
{
    struct Row {
        int Note;  // 0..119
        int Flags;
        int Frequency;
    };
    const Row rows[] = {
        {C5, 0x09, 8363},   {0, 0x09, 261},     {119, 0x09, 252596}, // linear: C5Speed x 2^((note - 60) / 12)
        {C5, 0x01, 8363},   {0, 0x01, 261},     {119, 0x01, 251183}, // Amiga: 8363 x 1712 / period (57 at B-9)
    };
    for (const Row& r : rows) {
        ItCase c{"", {{0, ItAt(-1, 0, 0, r.Note)}}, Frequency, {}, r.Flags};
        EXPECT_EQ(Ticks(ItSong(c), Frequency, 1)[0], r.Frequency) << r.Note << " " << r.Flags;
    }
}

// ---- Notes, instruments and portamento on the first tick ----

// Channel 0 on each row (speed 1): the sounding sample's rate, its volume, whether it sounds.
struct TRowState {
    int Rate, Volume, Active;
    friend bool operator==(const TRowState&, const TRowState&) = default;
    friend std::ostream& operator<<(std::ostream& o, const TRowState& r)
    {
        return o << "{" << r.Rate << ", " << r.Volume << ", " << r.Active << "}";
    }
};

std::vector<TRowState> Rows(const std::vector<std::uint8_t>& File, std::size_t Count)
{
    auto m = LoadModule(File);
    EXPECT_TRUE(m->FLoaded);
    m->FSampleRate = 44100;
    m->Reset();
    std::vector<TRowState> rows;
    for (std::size_t t = 0; t < Count; ++t) {
        m->Tick();
        const TMivoXMChannel& c = *m->FChannels[0];
        rows.push_back({c.FRate, c.FVolume, c.FActive ? 1 : 0});
    }
    return rows;
}

TEST(S3mTrigger, NoteInstrumentAndPortamentoMatrix)
{
    const int G = Letter('G');
    const int C4 = 4 << 4, D4 = 4 << 4 | 2;
    struct Case {
        const char* What;
        std::vector<S3mCell> Cells; // rows 0, 1, ...
        std::vector<TRowState> Expected;
    };
    const Case cases[] = {
        {"a bare note keeps the volume", {{C4, 1, 30, 0, 0}, {C4, 0, 255, 0, 0}}, {{8363, 30, 1}, {8363, 30, 1}}},
        {"the same instrument alone: its volume again", {{C4, 1, 30, 0, 0}, {255, 1, 255, 0, 0}}, {{8363, 30, 1}, {8363, 50, 1}}},
        {"another instrument alone: its volume, the sample goes on", {{C4, 1, 255, 0, 0}, {255, 2, 255, 0, 0}},
         {{8363, 50, 1}, {8363, 20, 1}}},
        {"note + G of another instrument: the old sample slides, at the new volume", {{C4, 1, 255, 0, 0}, {D4, 2, 255, G, 1}},
         {{8363, 50, 1}, {8363, 20, 1}}},
        {"an instrument that names nothing: the note plays the sound there is", {{C4, 1, 30, 0, 0}, {C4, 5, 255, 0, 0}},
         {{8363, 30, 1}, {8363, 30, 1}}},
        {"after ^^ a bare note stays silent", {{C4, 1, 255, 0, 0}, {254, 0, 255, 0, 0}, {C4, 0, 255, 0, 0}},
         {{8363, 50, 1}, {8363, 0, 0}, {8363, 0, 1}}},
    };
    for (const Case& c : cases) {
        S3mBuilder b;
        b.Speed = 1;
        b.AddPattern();
        S3mInstrument first, second;
        first.Values.assign(4096, 0x2000);
        first.Volume = 50;
        second.Values.assign(4096, 0x1000);
        second.Volume = 20;
        second.C2Spd = 16726;
        b.Instruments = {first, second};
        for (std::size_t r = 0; r < c.Cells.size(); ++r)
            b.Cell(0, static_cast<int>(r), 0) = c.Cells[r];
        EXPECT_EQ(Rows(b.Build(), c.Expected.size()), c.Expected) << c.What;
    }
}

TEST(ItTrigger, NoteInstrumentAndPortamentoMatrix)
{
    const int G = Letter('G');
    struct Case {
        const char* What;
        std::vector<ItCell> Cells;
        std::vector<TRowState> Expected;
        int Flags = 0x09; // sample mode, linear slides
    };
    const Case cases[] = {
        {"a bare note keeps the volume", {{C5, 1, 30, 0, 0}, {C5, 0, -1, 0, 0}}, {{8363, 30, 1}, {8363, 30, 1}}},
        {"another sample alone starts at the last note", {{C5, 1, -1, 0, 0}, {-1, 2, -1, 0, 0}}, {{8363, 50, 1}, {16726, 20, 1}}},
        {"note + G of another sample: the new sample slides", {{C5, 1, -1, 0, 0}, {C5 + 2, 2, -1, G, 1}},
         {{8363, 50, 1}, {16726, 20, 1}}},
        {"Compatible Gxx: the old sample slides, at the new volume", {{C5, 1, -1, 0, 0}, {C5 + 2, 2, -1, G, 1}},
         {{8363, 50, 1}, {8363, 20, 1}}, 0x29},
        {"sample mode: a sample number that names nothing cuts", {{C5, 1, -1, 0, 0}, {C5, 5, -1, 0, 0}}, {{8363, 50, 1}, {8363, 50, 0}}},
        {"after ^^^ a bare note plays at the kept volume", {{C5, 1, 40, 0, 0}, {254, 0, -1, 0, 0}, {C5, 0, -1, 0, 0}},
         {{8363, 40, 1}, {8363, 40, 0}, {8363, 40, 1}}},
    };
    for (const Case& c : cases) {
        ItBuilder b;
        b.Flags = c.Flags;
        b.Speed = 1;
        b.AddPattern(16);
        ItSample first, second;
        first.Values.assign(4096, 0x2000);
        first.Volume = 50;
        second.Values.assign(4096, 0x1000);
        second.Volume = 20;
        second.C5Speed = 16726;
        b.Samples = {first, second};
        for (std::size_t r = 0; r < c.Cells.size(); ++r)
            b.Put(0, static_cast<int>(r), 0, c.Cells[r]);
        EXPECT_EQ(Rows(b.Build(), c.Expected.size()), c.Expected) << c.What;
    }
    // With instruments, a note next to an instrument number that names nothing is not played:
    // the old note goes on at its pitch.
    ItBuilder b;
    b.Flags = 0x0D;
    b.Speed = 1;
    b.AddPattern(16);
    ItSample s;
    s.Values.assign(4096, 0x2000);
    b.Samples = {s};
    b.Instruments.resize(1);
    b.Put(0, 0, 0, {C5, 1, -1, 0, 0});
    b.Put(0, 1, 0, {C5 + 12, 5, -1, 0, 0});
    EXPECT_EQ(Ticks(b.Build(), LinearPeriod, 2), (std::vector<int>{4608, 4608}));
}

// IT: what an instrument (or sample) number does beside no note, a note-off, a note its
// keyboard cannot play, or a portamento; and notes after one that named nothing. Channel 0's
// value after each tick (speed 2). Samples: 1 at 8363 Hz, volume 50; 2 at 16726 Hz, volume 20.
// Instruments: 1 plays sample 1 (new-note action cut); 2 plays sample 2, key C#5 nothing (new-note
// action continue); 3 plays sample 1 under a volume envelope 64, 0 that ends on tick 1; 4 plays
// sample 1 with a fade-out that takes a tick; 5 plays sample 1 under an envelope 64..0 over 32 ticks.
TEST(ItTrigger, InstrumentNumbersAroundStoppedNotesGapsAndPortamento)
{
    const int G = Letter('G'), O = Letter('O'), S = Letter('S');
    const int Off = 255, Cut = 254, Fade = 246, PortamentoColumn9 = 202;
    const int Samples = 0x09, Instruments = 0x0D, OldEffects = 0x10, CompatibleGxx = 0x20;
    auto rate = [](const TMivoXMModule&, const TMivoXMChannel& c) { return c.FRate; };
    auto volume = [](const TMivoXMModule&, const TMivoXMChannel& c) { return c.FVolume.Get(); };
    // Heard: the voice runs with a volume above 0 (its envelope and fade-out not at 0).
    auto heard = [](const TMivoXMModule&, const TMivoXMChannel& c) {
        return c.FActive && c.FFadeout > 0 && (!c.FVolumeEnvelope.Playable() || c.FVolumeEnvelopeValue > 0) ? 1 : 0;
    };
    auto envelope = [](const TMivoXMModule&, const TMivoXMChannel& c) { return c.FVolumeEnvelopeValue; };
    auto background = [](const TMivoXMModule& m, const TMivoXMChannel&) {
        int n = 0;
        for (std::int32_t v = 0; v < m.FVoicesInUse; ++v)
            n += m.FVoices[static_cast<std::size_t>(v)].FActive ? 1 : 0;
        return n;
    };
    struct Case {
        const char* What;
        int Flags;
        std::vector<ItCell> Cells; // rows 0, 1, ...
        TProbe Probe;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {"a sample number alone after SCx brings the note back", Samples,
         {{C5, 1, -1, S, 0xC1}, {-1, 1, -1, 0, 0}}, Active, {1, 0, 1, 1}},
        {"... not after a cut note in the note column", Samples, {{C5, 1, -1, 0, 0}, {Cut, 0, -1, 0, 0}, {-1, 1, -1, 0, 0}},
         Active, {1, 1, 0, 0, 0, 0}},
        {"... and with a portamento too", Samples, {{C5, 1, -1, S, 0xC1}, {-1, 1, PortamentoColumn9, 0, 0}}, Active,
         {1, 0, 1, 1}},
        {"a sample number alone that names nothing cuts", Samples, {{C5, 1, -1, 0, 0}, {-1, 5, -1, 0, 0}}, Active,
         {1, 1, 0, 0}},
        {"an instrument alone after the envelope ended at 0: heard again", Instruments,
         {{C5, 3, -1, 0, 0}, {-1, 3, -1, 0, 0}}, heard, {1, 0, 1, 0}},
        {"... after the fade-out ran down: not", Instruments, {{C5, 4, -1, 0, 0}, {Fade, 0, -1, 0, 0}, {-1, 4, -1, 0, 0}},
         heard, {1, 1, 1, 0, 0, 0}},
        {"an instrument alone after a key-off: the envelope goes on", Instruments,
         {{C5, 5, -1, 0, 0}, {Off, 0, -1, 0, 0}, {-1, 5, -1, 0, 0}}, envelope, {64, 62, 60, 58, 56, 54}},
        {"Old Effects: it starts again", Instruments | OldEffects, {{C5, 5, -1, 0, 0}, {Off, 0, -1, 0, 0}, {-1, 5, -1, 0, 0}},
         envelope, {64, 62, 60, 58, 64, 62}},
        {"Old Effects, beside the key-off: it starts again after it", Instruments | OldEffects,
         {{C5, 5, -1, 0, 0}, {Off, 5, -1, 0, 0}}, envelope, {64, 62, 64, 62}},
        {"Old Effects, with a portamento: it goes on", Instruments | OldEffects,
         {{C5, 5, -1, 0, 0}, {-1, 5, PortamentoColumn9, 0, 0}}, envelope, {64, 62, 60, 58}},
        {"Compatible Gxx, with a portamento: it starts again", Instruments | CompatibleGxx,
         {{C5, 5, -1, 0, 0}, {-1, 5, PortamentoColumn9, 0, 0}}, envelope, {64, 62, 64, 62}},
        {"another instrument beside a note-off keeps the sample, takes its volume", Instruments,
         {{C5, 1, -1, 0, 0}, {Off, 2, -1, 0, 0}}, rate, {8363, 8363, 8363, 8363}},
        {"... takes its volume", Instruments, {{C5, 1, -1, 0, 0}, {Off, 2, -1, 0, 0}}, volume, {50, 50, 20, 20}},
        {"a note the keyboard maps to nothing: the old note goes on, its volume unread", Instruments,
         {{C5, 1, -1, 0, 0}, {C5 + 1, 2, 10, 0, 0}}, volume, {50, 50, 50, 50}},
        {"... the next bare note plays through that instrument's keyboard", Instruments,
         {{C5, 1, -1, 0, 0}, {C5 + 1, 2, -1, 0, 0}, {C5, 0, -1, 0, 0}}, rate, {8363, 8363, 8363, 8363, 16726, 16726}},
        {"... while the old note's own new-note action (cut) ends it", Instruments,
         {{C5, 1, -1, 0, 0}, {C5 + 1, 2, -1, 0, 0}, {C5, 0, -1, 0, 0}}, background, {0, 0, 0, 0, 0, 0}},
        {"a note delayed past the row: its instrument is the next bare note's", Instruments,
         {{C5, 1, -1, 0, 0}, {C5, 2, -1, S, 0xD5}, {C5, 0, -1, 0, 0}}, rate, {8363, 8363, 8363, 8363, 16726, 16726}},
        {"an instrument alone that names nothing: the bare notes after it do not play", Instruments,
         {{C5, 1, -1, 0, 0}, {-1, 9, -1, 0, 0}, {C5 + 12, 0, -1, 0, 0}}, LinearPeriod, {4608, 4608, 4608, 4608, 4608, 4608}},
        {"a bare portamento note keeps the sample its keyboard would change", Instruments,
         {{C5, 1, -1, 0, 0}, {C5 + 1, 0, -1, G, 1}}, rate, {8363, 8363, 8363, 8363}},
        {"... with an instrument number it changes", Instruments, {{C5, 1, -1, 0, 0}, {C5 + 2, 2, -1, G, 1}}, rate,
         {8363, 8363, 16726, 16726}},
        {"a plain note leaves the portamento no target: G after F does not slide back", Samples,
         {{C5, 1, -1, Letter('F'), 4}, {-1, 0, -1, G, 4}}, LinearPeriod, {4608, 4592, 4592, 4592}},
        {"... a portamento note does", Samples, {{C5, 1, -1, 0, 0}, {C5, 0, -1, Letter('F'), 4}, {C5, 0, -1, G, 4}},
         LinearPeriod, {4608, 4608, 4608, 4592, 4592, 4608}},
        {"an offset beside a portamento note moves the sample", Samples, {{C5, 1, -1, 0, 0}, {C5 + 2, 0, PortamentoColumn9, O, 8}},
         StartFrame, {0, 0, 0x800, 0x800}},
    };
    for (const Case& c : cases) {
        ItBuilder b;
        b.Flags = c.Flags;
        b.Speed = 2;
        b.AddPattern(16);
        ItSample first, second;
        first.Values.assign(4096, 0x2000);
        first.Loop = true;
        first.LoopEnd = 4096;
        first.Volume = 50;
        second = first;
        second.Volume = 20;
        second.C5Speed = 16726;
        b.Samples = {first, second};
        ItInstrument one, two, three, four, five;
        two.Keyboard = ItInstrument::Keys(2);
        two.Keyboard[C5 + 1].second = 0;
        two.Nna = 1;
        three.Volume = ItEnvelope{1, {{0, 64}, {1, 0}}};
        four.Fadeout = 512;
        five.Volume = ItEnvelope{1, {{0, 64}, {32, 0}}};
        b.Instruments = {one, two, three, four, five};
        for (std::size_t r = 0; r < c.Cells.size(); ++r)
            b.Put(0, static_cast<int>(r), 0, c.Cells[r]);
        EXPECT_EQ(Ticks(b.Build(), c.Probe, c.Expected.size()), c.Expected) << c.What;
    }
}

TEST(TrackerLoops, PatternLoopLeavesAFinishedLoopBehind)
{
    // SB0 / SB1 / SB1 on rows 0, 1, 2: once the first loop is done, the second SB1 loops back
    // only to the row after it.
    const int S = Letter('S');
    S3mBuilder s;
    s.Speed = 1;
    s.AddPattern();
    s.Instruments.push_back({});
    s.Cell(0, 0, 0) = Effect(S, 0xB0);
    s.Cell(0, 1, 0) = Effect(S, 0xB1);
    s.Cell(0, 2, 0) = Effect(S, 0xB1);
    const std::vector<int> rows{0, 1, 0, 1, 2, 2, 3};
    EXPECT_EQ(Ticks(s.Build(), Row, rows.size()), rows);
    // ST3 starts the loop again from row 0 in a new pattern, also one a break lands in the
    // middle of: the SB1 on row 5 of order 1 goes back to its row 0, not to row 3.
    S3mBuilder t;
    t.Speed = 1;
    t.Orders = {0, 1};
    t.AddPattern();
    t.AddPattern();
    t.Instruments.push_back({});
    t.Cell(0, 3, 0) = Effect(S, 0xB0);
    t.Cell(0, 4, 0) = Effect(Letter('C'), 0x04);
    t.Cell(1, 5, 0) = Effect(S, 0xB1);
    const std::vector<int> broken{0, 1, 2, 3, 4, 4, 5, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Ticks(t.Build(), Row, broken.size()), broken);
    ItBuilder i;
    i.Speed = 1;
    i.AddPattern(8);
    i.Put(0, 0, 0, ItEffect(S, 0xB0));
    i.Put(0, 1, 0, ItEffect(S, 0xB1));
    i.Put(0, 2, 0, ItEffect(S, 0xB1));
    EXPECT_EQ(Ticks(i.Build(), Row, rows.size()), rows);
}

int Position(const TMivoXMModule& m, const TMivoXMChannel&) { return m.FPlayedOrder * 100 + m.FPlayedRow; }

// A pattern loop and a jump or break on one row: play goes to the loop's row in this order or
// to the jump's target, never the jump's order with the loop's row (or the loop's order with the
// break's row). Positions are order x 100 + row, one row a tick.
TEST(TrackerLoops, LoopAndJumpOnOneRowNeverMix)
{
    const int S = Letter('S'), B = Letter('B'), C = Letter('C');
    struct Case {
        const char* What;
        std::vector<std::pair<int, S3mCell>> Row1; // (channel, cell) on row 1 of order 0
        std::vector<int> Expected;
    } cases[] = {
        {"break right of the loop: the loop wins", {{0, Effect(S, 0xB1)}, {1, Effect(C, 0x05)}}, {0, 1, 0, 1, 105, 106}},
        {"break left of the loop: the loop wins", {{0, Effect(C, 0x05)}, {1, Effect(S, 0xB1)}}, {0, 1, 0, 1, 105, 106}},
        {"jump right of the loop cancels it", {{0, Effect(S, 0xB1)}, {1, Effect(B, 0x02)}}, {0, 1, 200, 201}},
        {"jump left of the loop, break right", {{0, Effect(B, 0x02)}, {1, Effect(S, 0xB1)}, {2, Effect(C, 0x05)}},
         {0, 1, 0, 1, 205, 206}},
    };
    for (const Case& c : cases) {
        S3mBuilder s;
        s.Speed = 1;
        s.Orders = {0, 1, 2};
        for (int p = 0; p < 3; ++p)
            s.AddPattern();
        s.Instruments.push_back({});
        s.Cell(0, 0, 0) = Effect(S, 0xB0);
        for (const auto& [channel, cell] : c.Row1)
            s.Cell(0, 1, channel) = cell;
        EXPECT_EQ(Ticks(s.Build(), Position, c.Expected.size()), c.Expected) << c.What;
        ItBuilder i;
        i.Speed = 1;
        i.Orders = {0, 1, 2, 255};
        for (int p = 0; p < 3; ++p)
            i.AddPattern(8);
        i.Put(0, 0, 0, ItEffect(S, 0xB0));
        for (const auto& [channel, cell] : c.Row1)
            i.Put(0, 1, channel, ItEffect(cell.Command, cell.Info));
        EXPECT_EQ(Ticks(i.Build(), Position, c.Expected.size()), c.Expected) << c.What << " (IT)";
    }
}

// A break on the last order before the end wraps to the first order at the break's row.
TEST(TrackerLoops, BreakPastTheLastOrderKeepsItsRow)
{
    S3mBuilder s;
    s.Speed = 1;
    s.Orders = {0, 1, 255};
    s.AddPattern();
    s.AddPattern();
    s.Instruments.push_back({});
    s.Cell(0, 0, 0) = Effect(Letter('C'), 0x00);
    s.Cell(1, 0, 0) = Effect(Letter('C'), 0x03);
    const std::vector<int> rows{0, 100, 3, 4};
    EXPECT_EQ(Ticks(s.Build(), Position, rows.size()), rows);
}

// S3M: SE0 is no delay and does not stop a later SEx on the row from counting; in IT it is the
// row's first delay, and the SE2 beside it does nothing.
TEST(TrackerLoops, SeZeroBesideAnotherDelay)
{
    const int S = Letter('S');
    S3mBuilder s;
    s.Speed = 1;
    s.AddPattern();
    s.Instruments.push_back({});
    s.Cell(0, 0, 0) = Effect(S, 0xE0);
    s.Cell(0, 0, 1) = Effect(S, 0xE2);
    EXPECT_EQ(Ticks(s.Build(), Row, 4), (std::vector<int>{0, 0, 0, 1}));
    ItBuilder i;
    i.Speed = 1;
    i.AddPattern(8);
    i.Put(0, 0, 0, ItEffect(S, 0xE0));
    i.Put(0, 0, 1, ItEffect(S, 0xE2));
    EXPECT_EQ(Ticks(i.Build(), Row, 3), (std::vector<int>{0, 1, 2}));
}

// A cut (S3M's ^^ and SCx, IT's ^^^) stops the voice at once; click removal then carries its last
// level down to silence, so the output never drops from the note's level to 0 in one frame.
TEST(TrackerCut, ClickRemovalCarriesTheLastLevelDown)
{
    const int S = Letter('S');
    const S3mCase cases[] = {
        {"^^ on the next row", {{0, Note(64, 0, 0)}, {1, {254, 0, 255, 0, 0}}}, nullptr, {}},
        {"SC2", {{0, Note(64, S, 0xC2)}}, nullptr, {}},
    };
    for (const S3mCase& c : cases) {
        TMivoXM engine(44100, 1000, false);
        engine.FInterpolation = kInterpolationNone;
        ASSERT_TRUE(engine.FModule->LoadFromMemory(S3mSong(c))) << c.What;
        engine.Rewind();
        std::vector<std::int16_t> out(9000);
        for (std::size_t at = 0; at < out.size(); at += 1000)
            engine.FillBuffer(out.data() + at);
        int peak = 0, step = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            peak = std::max(peak, std::abs(int{out[i]}));
            step = std::max(step, std::abs(out[i] - out[i - 1]));
        }
        EXPECT_GT(peak, 1000) << c.What;
        EXPECT_EQ(out.back(), 0) << c.What; // the cut note is gone
        EXPECT_LT(step, peak / 8) << c.What;
    }
}

} // namespace tracker_ticks
