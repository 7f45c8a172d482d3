// "Monday" in A minor at 125 beats a minute (speed 6: four rows a beat, sixteen a bar, four
// bars a pattern).
//
//   intro      pad chords Am F C G, hats, then the bass and a first motif
//   groove A   kick on every beat (instrument 11 on channel 4), snare on 2 and 4, driving
//              bass, the melody in two phrases, chip chords by arpeggio, a fill
//   break B    Dm Am F E: no kick; the pad takes channel 4, long sung notes with vibrato,
//              then a snare build-up
//   return     groove A again, the melody an octave up first time, and an outro that fades
//              into the intro when the song loops
#include "tools/compose/Score.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace compose {
namespace {

// "A-4", "C#5": the MOD note number (1 = C-2 ... 60 = B-6).
int N(const std::string& name)
{
    static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    for (int s = 0; s < 12; ++s)
        if (name.compare(0, 2, kNames[s]) == 0) {
            const int note = (name[2] - '2') * 12 + s + 1;
            if (note < 1 || note > 60)
                break;
            return note;
        }
    throw std::invalid_argument("bad note " + name);
}

constexpr int kMinor = 0x37; // arpeggio: minor third and fifth
constexpr int kMajor = 0x47; // major third and fifth

struct TChord {
    const char* Root; // as the pad and pluck play it
    const char* Bass; // the bass's name of the root (one octave above its real pitch)
    int Quality;
};

constexpr TChord kGrooveChords[4] = {{"A-4", "A-3", kMinor}, {"F-4", "F-3", kMajor}, {"C-4", "C-4", kMajor}, {"G-4", "G-3", kMajor}};
constexpr TChord kBreakChords[4] = {{"D-4", "D-3", kMinor}, {"A-4", "A-3", kMinor}, {"F-4", "F-3", kMajor}, {"E-4", "E-3", kMajor}};

class TPatternWriter {
public:
    explicit TPatternWriter(TPattern& p) : P(p) {}
    void Note(int Row, int Channel, int Note, int Instrument, int Effect = 0, int Parameter = 0)
    {
        P[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Channel)] = {Note, Instrument, Effect, Parameter};
    }
    void Effect(int Row, int Channel, int Effect, int Parameter)
    {
        TCell& c = P[static_cast<std::size_t>(Row)][static_cast<std::size_t>(Channel)];
        c.Effect = Effect;
        c.Parameter = Parameter;
    }
    TPattern& P;
};

// Kick on every beat: the flashes of the show.
void Kick(TPatternWriter& w, int FromBar = 0, int ToBar = 4)
{
    for (int row = FromBar * 16; row < ToBar * 16; row += 4)
        w.Note(row, kBeatChannel, N("C-4"), kKick);
}

// Hats on the off-beats (and soft ones on the beats), snare on beats 2 and 4.
void Drums(TPatternWriter& w, bool Snare = true, int FromBar = 0, int ToBar = 4)
{
    for (int bar = FromBar; bar < ToBar; ++bar) {
        const int b = bar * 16;
        for (int r : {0, 8})
            w.Note(b + r, kDrumChannel, N("C-5"), kHiHat, 0xC, 18);
        for (int r : {2, 6, 10, 14})
            w.Note(b + r, kDrumChannel, N("C-5"), kHiHat, 0xC, 34);
        if (Snare)
            for (int r : {4, 12})
                w.Note(b + r, kDrumChannel, N("C-4"), kSnare);
    }
}

// A snare roll over the last bar, growing louder.
void Fill(TPatternWriter& w, int FromRow = 48)
{
    for (int row = FromRow; row < 64; ++row)
        w.Note(row, kDrumChannel, N("C-4"), kSnare, 0xC, 14 + (row - FromRow) * 40 / (64 - FromRow));
}

int Up(int Note, int Semitones) { return Note + Semitones; }

// Root, root, octave, root, root, fifth, octave, a passing note: eighths that drive.
void DrivingBass(TPatternWriter& w, const TChord (&Chords)[4])
{
    for (int bar = 0; bar < 4; ++bar) {
        const int root = N(Chords[bar].Bass);
        const int steps[8] = {0, 0, 12, 0, 0, 7, 12, bar % 2 ? 10 : 3};
        for (int k = 0; k < 8; ++k)
            w.Note(bar * 16 + 2 * k, kBassChannel, Up(root, steps[k]), kBass, 0xC, k % 2 ? 40 : 52);
    }
}

// Half notes, for the quieter parts.
void LongBass(TPatternWriter& w, const TChord (&Chords)[4], int Volume = 44)
{
    for (int bar = 0; bar < 4; ++bar) {
        w.Note(bar * 16, kBassChannel, N(Chords[bar].Bass), kBass, 0xC, Volume);
        w.Note(bar * 16 + 8, kBassChannel, Up(N(Chords[bar].Bass), 7), kBass, 0xC, Volume - 8);
    }
}

// A chord held for a bar on one channel: the note, then the arpeggio on every row.
void ChordBar(TPatternWriter& w, int Channel, int Bar, const TChord& Chord, int Instrument, int Volume)
{
    const int b = Bar * 16;
    w.Note(b, Channel, N(Chord.Root), Instrument, 0xC, Volume);
    for (int r = 1; r < 16; ++r)
        w.Effect(b + r, Channel, 0x0, Chord.Quality);
}

// Plucked chip chords: a pluck every beat, each ringing with the chord's arpeggio.
void PluckChords(TPatternWriter& w, const TChord (&Chords)[4])
{
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            const int row = bar * 16 + beat * 4;
            const int octave = beat == 3 ? 12 : 0;
            w.Note(row, kMelodyChannel, Up(N(Chords[bar].Root), octave), kPluck, 0x0, Chords[bar].Quality);
            for (int r = 1; r < 4; ++r)
                w.Effect(row + r, kMelodyChannel, 0x0, Chords[bar].Quality);
        }
}

struct TMelodyNote {
    int Row;
    const char* Note;
    int Effect = 0;
    int Parameter = 0;
    int Vibrato = 0; // vibrato on the rows after the note until the next one (0: none)
};

void Melody(TPatternWriter& w, std::initializer_list<TMelodyNote> Notes, int Transpose = 0, int Volume = 44)
{
    const TMelodyNote* previous = nullptr;
    auto vibratoUntil = [&](int End) {
        if (previous && previous->Vibrato)
            for (int r = previous->Row + 2; r < End; ++r)
                w.Effect(r, kMelodyChannel, 0x4, previous->Vibrato);
    };
    for (const TMelodyNote& n : Notes) {
        vibratoUntil(n.Row);
        if (n.Effect)
            w.Note(n.Row, kMelodyChannel, Up(N(n.Note), Transpose), kLead, n.Effect, n.Parameter);
        else
            w.Note(n.Row, kMelodyChannel, Up(N(n.Note), Transpose), kLead, 0xC, Volume);
        previous = &n;
    }
    vibratoUntil(64);
}

// The two phrases of the groove's melody, over Am F C G.
void PhraseOne(TPatternWriter& w, int Transpose = 0)
{
    Melody(w, {{0, "E-5"}, {6, "D-5"}, {8, "C-5"}, {10, "B-4"}, {12, "A-4"},
               {16, "A-4"}, {20, "C-5"}, {24, "F-5", 0, 0, 0x36},
               {32, "E-5"}, {36, "G-5"}, {40, "E-5"}, {44, "C-5"},
               {48, "D-5", 0, 0, 0x34}, {56, "B-4"}, {60, "G-4"}},
           Transpose);
}

void PhraseTwo(TPatternWriter& w)
{
    Melody(w, {{0, "A-5"}, {4, "G-5"}, {8, "E-5"}, {12, "C-5"},
               {16, "F-5", 0, 0, 0x36}, {24, "E-5"}, {28, "C-5"},
               {32, "G-5"}, {38, "E-5"}, {40, "C-5"}, {44, "E-5"},
               {48, "B-4"}, {52, "D-5", 0x3, 0x18, 0}, {56, "B-4"}, {60, "A-4", 0, 0, 0x24}});
}

// The break's long sung line over Dm Am F E, softer.
void BreakMelody(TPatternWriter& w, bool Answer)
{
    if (!Answer)
        Melody(w, {{0, "F-5", 0, 0, 0x46}, {8, "E-5"}, {12, "D-5"},
                   {16, "C-5", 0, 0, 0x46}, {24, "E-5", 0, 0, 0x34},
                   {32, "A-5", 0, 0, 0x46}, {40, "G-5"}, {44, "F-5"},
                   {48, "E-5", 0, 0, 0x56}, {56, "G#4"}, {60, "B-4"}},
               0, 34);
    else
        Melody(w, {{0, "A-5", 0, 0, 0x46}, {8, "F-5"}, {12, "D-5"},
                   {16, "E-5", 0, 0, 0x46}, {24, "C-5", 0, 0, 0x34},
                   {32, "C-6", 0, 0, 0x46}, {40, "A-5"}, {44, "F-5"},
                   {48, "G#5", 0, 0, 0x56}, {56, "E-5"}, {60, "B-4"}},
               0, 34);
}

TPattern Intro(bool Second)
{
    TPattern p{};
    TPatternWriter w(p);
    for (int bar = 0; bar < 4; ++bar)
        ChordBar(w, kBeatChannel, bar, kGrooveChords[bar], kPad, Second ? 40 : 20 + 6 * bar);
    if (!Second) {
        Drums(w, false, 2, 4);
        return p;
    }
    Drums(w, false, 0, 3);
    LongBass(w, kGrooveChords, 40);
    Melody(w, {{32, "E-5", 0, 0, 0x34}, {40, "G-5"}, {44, "A-5", 0, 0, 0x44}}, 0, 30);
    Fill(w);
    return p;
}

TPattern Groove(int Variant)
{
    TPattern p{};
    TPatternWriter w(p);
    Kick(w);
    Drums(w);
    DrivingBass(w, kGrooveChords);
    switch (Variant) {
    case 0: PhraseOne(w); break;
    case 1: PhraseTwo(w); break;
    case 2: PluckChords(w, kGrooveChords); break;
    case 3:
        PhraseOne(w);
        Drums(w, true, 3, 4);
        Fill(w, 56);
        break;
    default: PhraseOne(w, 12); break; // the melody an octave up
    }
    return p;
}

TPattern Break(int Variant)
{
    TPattern p{};
    TPatternWriter w(p);
    for (int bar = 0; bar < 4; ++bar)
        ChordBar(w, kBeatChannel, bar, kBreakChords[bar], kPad, Variant == 3 ? 44 : 36);
    if (Variant < 3) {
        LongBass(w, kBreakChords);
        BreakMelody(w, Variant == 1);
        for (int row = 0; row < 64; row += 8) // a quiet tick of hats keeps the time
            w.Note(row + 4, kDrumChannel, N("C-5"), kHiHat, 0xC, 22);
        if (Variant == 2)
            for (int row = 12; row < 64; row += 16)
                w.Note(row, kDrumChannel, N("C-4"), kSnare, 0xC, 36);
    } else {
        // The build-up: a pedal on E, snare in growing density and volume.
        for (int row = 0; row < 64; row += 2)
            w.Note(row, kBassChannel, N(row % 4 ? "E-4" : "E-3"), kBass, 0xC, 36 + row / 4);
        for (int row = 0; row < 32; row += 4)
            w.Note(row, kDrumChannel, N("C-4"), kSnare, 0xC, 16 + row / 2);
        for (int row = 32; row < 48; row += 2)
            w.Note(row, kDrumChannel, N("C-4"), kSnare, 0xC, 24 + (row - 32));
        Fill(w);
        Melody(w, {{48, "B-4"}, {52, "D-5"}, {56, "E-5"}, {60, "G#5", 0, 0, 0x48}}, 0, 36);
    }
    return p;
}

TPattern Outro()
{
    TPattern p{};
    TPatternWriter w(p);
    const TChord a = kGrooveChords[0];
    for (int bar = 0; bar < 4; ++bar)
        ChordBar(w, kBeatChannel, bar, a, kPad, 36 - 8 * bar);
    w.Note(0, kBassChannel, N(a.Bass), kBass, 0xC, 44);
    for (int row = 1; row < 48; ++row)
        w.Effect(row, kBassChannel, 0xA, 0x01); // fades over three bars
    Melody(w, {{0, "A-4", 0, 0, 0x34}}, 0, 40);
    for (int row = 24; row < 48; ++row)
        w.Effect(row, kMelodyChannel, 0x6, 0x01); // vibrato and fading
    Drums(w, false, 0, 2);
    return p;
}

} // namespace

TModule Monday()
{
    TModule m;
    m.Title = "monday";
    m.Samples[kBass - 1] = Bass();
    m.Samples[kLead - 1] = Lead();
    m.Samples[kPluck - 1] = Pluck();
    m.Samples[kPad - 1] = Pad();
    m.Samples[kSnare - 1] = Snare();
    m.Samples[kHiHat - 1] = HiHat();
    m.Samples[kKick - 1] = Kick();
    m.Patterns = {Intro(false), Intro(true), Groove(0), Groove(1), Groove(2), Groove(3),
                  Break(0),     Break(1),    Break(2),  Break(3),  Outro(),   Groove(4)};
    //            intro   groove A     groove A     break B          return      outro
    m.Orders = {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 7, 6, 8, 9, 11, 3, 4, 5, 2, 3, 4, 10};
    m.Restart = 0;
    return m;
}

} // namespace compose
