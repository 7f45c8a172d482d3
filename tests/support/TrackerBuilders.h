// Builders of small S3M and IT files in memory, beside the MOD and XM builders: each field
// a test may need to set, written where the formats put it, blocks reached by pointers.
#pragma once

#include "tests/support/ModuleBuilder.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Zero-fills until the size is a multiple: 0x63 bytes with Multiple 16 grow to 0x70, so a block
// placed there gets the exact parapointer 0x70 / 16 = 7.
inline void PadTo(Bytes& b, std::size_t Multiple)
{
    while (b.size() % Multiple != 0)
        b.push_back(0);
}

// Values on a 16-bit scale as stored PCM: 8 or 16 bits, signed or unsigned, a stereo
// sample's left values first, then its right ones.
inline Bytes StoredPcm(const std::vector<std::int16_t>& Values, bool Bits16, bool Stereo, bool Signed)
{
    Bytes b;
    const std::size_t channels = Stereo ? 2 : 1;
    // Left values are the even indices, right the odd ones; 8-bit storage keeps the high byte and
    // unsigned storage flips the sign bit, so 0x2000 gives 0x20 signed or 0xA0 unsigned and -4096
    // (0xF000) gives 0xF0 or 0x70.
    for (std::size_t side = 0; side < channels; ++side)
        for (std::size_t f = side; f < Values.size(); f += channels) {
            const auto v = static_cast<std::uint16_t>(Values[f]);
            if (Bits16)
                AppendLE(b, Signed ? v : static_cast<std::uint16_t>(v ^ 0x8000), 2);
            else
                b.push_back(static_cast<std::uint8_t>((v >> 8) ^ (Signed ? 0 : 0x80)));
        }
    return b;
}

// ---- S3M ----

struct S3mCell {
    int Note = 255;       // the stored byte: 255 none, 254 cut, octave << 4 | semitone
    int Instrument = 0;
    int Volume = 255;     // 255 none
    int Command = 0, Info = 0;
    // PackedRows skips a cell only when all five fields hold these none values.
    bool Empty() const { return Note == 255 && Instrument == 0 && Volume == 255 && Command == 0 && Info == 0; }
};

// Octave in the high nibble: (5, 7) gives 0x57.
inline int S3mNote(int Octave, int Semitone) { return Octave << 4 | Semitone; }

// A header is written for every Type, but a data block only for Type 1 with Values or Stored.
struct S3mInstrument {
    int Type = 1;                        // 1 sample, 0 empty, 2..7 AdLib
    std::string Name = "sample";
    std::vector<std::int16_t> Values;    // frames (interleaved when Stereo)
    bool Bits16 = false, Stereo = false;
    int Volume = 64;
    std::uint32_t C2Spd = 8363;
    bool Loop = false;
    std::uint32_t LoopBegin = 0, LoopEnd = 0;
    std::int64_t LengthField = -1;       // -1: the frames of Values
    int Pack = 0;
    bool DataAbsent = false;             // the data parapointer points past the file
    Bytes Stored;                        // when not empty: the sample data as stored (Values unused)
};

struct S3mPattern {
    // Always 32 channel slots by 64 rows; Cell indexes Row * 32 + Channel.
    std::vector<S3mCell> Cells = std::vector<S3mCell>(64 * 32); // row-major, 32 slots
    Bytes Raw;                           // when not empty: the packed rows as written
    bool Absent = false;                 // parapointer 0
};

struct S3mBuilder {
    std::string Title = "test s3m";
    std::vector<std::uint8_t> Orders{0};
    int Flags = 0;
    int Cwt = 0x1320;
    int Ffi = 2;                         // 2 unsigned samples, 1 signed
    int GlobalVolume = 64, Speed = 6, Tempo = 125;
    int MasterVolume = 0xB0;             // bit 7 stereo
    std::array<std::uint8_t, 32> ChannelSettings = DefaultSettings(4);
    int DefaultPan = 0xFC;
    std::array<std::uint8_t, 32> PanTable{}; // written when DefaultPan is 0xFC
    std::vector<S3mInstrument> Instruments;
    std::vector<S3mPattern> Patterns;

    // Channel c gets c / 2 when even and 8 + c / 2 when odd, the rest 255: four channels give 0,
    // 8, 1, 9, then 255 up to slot 31.
    static std::array<std::uint8_t, 32> DefaultSettings(int Channels)
    {
        std::array<std::uint8_t, 32> s;
        s.fill(255);
        for (int c = 0; c < Channels; ++c)
            s[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c % 2 == 0 ? c / 2 : 8 + c / 2);
        return s;
    }
    S3mPattern& AddPattern()
    {
        Patterns.emplace_back();
        return Patterns.back();
    }
    S3mCell& Cell(int Pattern, int Row, int Channel)
    {
        return Patterns[static_cast<std::size_t>(Pattern)].Cells[static_cast<std::size_t>(Row * 32 + Channel)];
    }
    // Per row, each non-empty cell is a what byte (channel in the low 5 bits, 0x20 note and
    // instrument, 0x40 volume, 0x80 command and info) followed by those bytes, and a 0 ends the
    // row: channel 1 with {0x57, 2, 0x82, 8, 0x44} gives 0xE1, 0x57, 0x02, 0x82, 0x08, 0x44, and
    // an empty pattern packs to 64 zeros.
    static Bytes PackedRows(const S3mPattern& p)
    {
        if (!p.Raw.empty())
            return p.Raw;
        Bytes b;
        for (int row = 0; row < 64; ++row) {
            for (int ch = 0; ch < 32; ++ch) {
                const S3mCell& c = p.Cells[static_cast<std::size_t>(row * 32 + ch)];
                if (c.Empty())
                    continue;
                int what = ch;
                // A cell with only an instrument still writes note byte 255 beside it.
                what |= (c.Note != 255 || c.Instrument != 0) ? 0x20 : 0;
                what |= c.Volume != 255 ? 0x40 : 0;
                what |= (c.Command != 0 || c.Info != 0) ? 0x80 : 0;
                b.push_back(static_cast<std::uint8_t>(what));
                if (what & 0x20) {
                    b.push_back(static_cast<std::uint8_t>(c.Note));
                    b.push_back(static_cast<std::uint8_t>(c.Instrument));
                }
                if (what & 0x40)
                    b.push_back(static_cast<std::uint8_t>(c.Volume));
                if (what & 0x80) {
                    b.push_back(static_cast<std::uint8_t>(c.Command));
                    b.push_back(static_cast<std::uint8_t>(c.Info));
                }
            }
            b.push_back(0);
        }
        return b;
    }

    // Blocks go in order: header, channel settings at 0x40, orders at 0x60, the two parapointer
    // tables, the optional pan table, then instrument headers, patterns and sample data, each at a
    // 16-byte boundary so its parapointer is its offset / 16.
    Bytes Build() const
    {
        Bytes b;
        AppendText(b, Title, 28);
        b.push_back(0x1A);
        b.push_back(16);
        AppendLE(b, 0, 2);
        AppendLE(b, static_cast<std::uint32_t>(Orders.size()), 2);
        AppendLE(b, static_cast<std::uint32_t>(Instruments.size()), 2);
        AppendLE(b, static_cast<std::uint32_t>(Patterns.size()), 2);
        AppendLE(b, static_cast<std::uint32_t>(Flags), 2);
        AppendLE(b, static_cast<std::uint32_t>(Cwt), 2);
        AppendLE(b, static_cast<std::uint32_t>(Ffi), 2);
        // Title 28, 0x1A, one byte and a 16-bit zero make 32 bytes; the six 16-bit fields put the
        // tag at 0x2C and the settings bytes at 0x30.
        AppendText(b, "SCRM", 4);
        for (int v : {GlobalVolume, Speed, Tempo, MasterVolume, 16, DefaultPan})
            b.push_back(static_cast<std::uint8_t>(v));
        // Zero up to 0x40, where the 32 channel settings start.
        b.resize(0x40, 0);
        b.insert(b.end(), ChannelSettings.begin(), ChannelSettings.end());
        b.insert(b.end(), Orders.begin(), Orders.end());
        const std::size_t instrumentTable = b.size();
        // Both tables start as zeros; entries of absent patterns stay 0.
        b.resize(b.size() + 2 * Instruments.size() + 2 * Patterns.size(), 0);
        const std::size_t patternTable = instrumentTable + 2 * Instruments.size();
        if (DefaultPan == 0xFC)
            b.insert(b.end(), PanTable.begin(), PanTable.end());
        std::vector<std::size_t> headers;
        for (std::size_t i = 0; i < Instruments.size(); ++i) {
            PadTo(b, 16);
            PutLE(b, instrumentTable + 2 * i, static_cast<std::uint32_t>(b.size() / 16), 2);
            headers.push_back(b.size());
            const S3mInstrument& in = Instruments[i];
            b.push_back(static_cast<std::uint8_t>(in.Type));
            AppendText(b, "file.smp", 12);
            // The 3-byte data parapointer sits at header offsets 0x0D–0x0F and is patched once the
            // data's place is known.
            AppendLE(b, 0, 3); // data parapointer, set below
            const std::size_t frames = in.Values.size() / (in.Stereo ? 2 : 1);
            // Counted in frames, not bytes: 64 interleaved stereo values store 32.
            AppendLE(b, static_cast<std::uint32_t>(in.LengthField >= 0 ? in.LengthField : static_cast<std::int64_t>(frames)), 4);
            AppendLE(b, in.LoopBegin, 4);
            AppendLE(b, in.LoopEnd, 4);
            b.push_back(static_cast<std::uint8_t>(in.Volume));
            b.push_back(0);
            b.push_back(static_cast<std::uint8_t>(in.Pack));
            b.push_back(static_cast<std::uint8_t>((in.Loop ? 1 : 0) | (in.Stereo ? 2 : 0) | (in.Bits16 ? 4 : 0)));
            AppendLE(b, in.C2Spd, 4);
            // Twelve zero bytes reach 0x30; the 28-byte name and the 4-byte tag end the header at
            // 0x50.
            b.resize(b.size() + 12, 0);
            AppendText(b, in.Name, 28);
            // Type 0 gets four zero bytes here.
            AppendText(b, in.Type == 1 ? "SCRS" : in.Type >= 2 ? "SCRI" : "", 4);
        }
        for (std::size_t p = 0; p < Patterns.size(); ++p) {
            if (Patterns[p].Absent)
                continue;
            PadTo(b, 16);
            PutLE(b, patternTable + 2 * p, static_cast<std::uint32_t>(b.size() / 16), 2);
            const Bytes rows = PackedRows(Patterns[p]);
            // The length counts its own two bytes: an empty pattern's 64 row ends give 66.
            AppendLE(b, static_cast<std::uint32_t>(rows.size() + 2), 2);
            b.insert(b.end(), rows.begin(), rows.end());
        }
        for (std::size_t i = 0; i < Instruments.size(); ++i) {
            const S3mInstrument& in = Instruments[i];
            if (in.Type != 1 || (in.Values.empty() && in.Stored.empty()))
                continue;
            PadTo(b, 16);
            // 0xFFFFFF as a parapointer is the byte offset 268,435,440.
            const std::uint32_t para = in.DataAbsent ? 0xFFFFFF : static_cast<std::uint32_t>(b.size() / 16);
            // High byte at 0x0D, low 16 bits little-endian at 0x0E: parapointer 0x012345 stores
            // 0x01, 0x45, 0x23.
            b[headers[i] + 0x0D] = static_cast<std::uint8_t>(para >> 16);
            PutLE(b, headers[i] + 0x0E, para & 0xFFFF, 2);
            if (!in.DataAbsent) {
                // Ffi 1 stores signed PCM, any other value unsigned.
                const Bytes data = !in.Stored.empty() ? in.Stored : StoredPcm(in.Values, in.Bits16, in.Stereo, Ffi == 1);
                b.insert(b.end(), data.begin(), data.end());
            }
        }
        return b;
    }
};

// ---- IT ----

struct ItCell {
    int Note = -1;        // the stored byte, -1 none (0..119 notes, 254 cut, 255 off, 120..253 fade)
    int Instrument = 0;
    int Volume = -1;      // the volume-column byte, -1 none
    int Command = 0, Parameter = 0;
};

// Twelve semitones per octave: (5, 0) gives 60.
inline int ItNote(int Octave, int Semitone) { return Octave * 12 + Semitone; }

struct ItSample {
    std::string Name = "sample";
    std::vector<std::int16_t> Values;    // frames (interleaved when Stereo)
    bool Bits16 = false, Stereo = false;
    int Convert = 1;                     // Cvt: bit 0 signed, 1 big-endian, 2 delta (compressed: 2.15)
    Bytes Compressed;                    // when not empty: stored as is, the compressed flag set
    std::int64_t LengthField = -1;       // -1: the frames of Values
    int Volume = 64, GlobalVolume = 64;
    int Pan = -1;                        // -1: none, else 0..64 (stored with bit 7)
    std::uint32_t C5Speed = 8363;
    bool Loop = false, PingPong = false;
    std::uint32_t LoopBegin = 0, LoopEnd = 0;
    bool Sustain = false, SustainPingPong = false;
    std::uint32_t SustainBegin = 0, SustainEnd = 0;
    int VibratoSpeed = 0, VibratoDepth = 0, VibratoRate = 0, VibratoType = 0;
    bool HasData = true;                 // the flag that a sample is there

    // 64 frames of one value, looped whole: a steady level to measure volumes by.
    static ItSample Constant()
    {
        ItSample s;
        // 0x2000 is a quarter of 16-bit full scale; stored as 8-bit signed it becomes 0x20.
        s.Values.assign(64, 0x2000);
        s.Loop = true;
        s.LoopEnd = 64;
        return s;
    }
};

struct ItEnvelope {
    int Flags = 0;                       // bit 0 on, 1 loop, 2 sustain loop, 3 carry, 7 filter
    std::vector<std::pair<int, int>> Nodes; // (tick, value)
    int LoopBegin = 0, LoopEnd = 0, SustainBegin = 0, SustainEnd = 0;
    int CountField = -1;
};

// Pan, Cutoff and Resonance use -1 for not set, written as 0xA0, 0 and 0; a set Pan goes in as
// given, Cutoff and Resonance with bit 7. The old header form uses only the volume envelope,
// Fadeout, Nna, Dct, Name and Keyboard.
struct ItInstrument {
    std::string Name = "instrument";
    int Nna = 0, Dct = 0, Dca = 0, Fadeout = 0, Pps = 0, Ppc = 60, GlobalVolume = 128, Pan = -1;
    int RandomVolume = 0, RandomPan = 0, Cutoff = -1, Resonance = -1;
    int MidiChannel = 0, MidiProgram = 0, MidiBank = 0;
    std::array<std::pair<std::uint8_t, std::uint8_t>, 120> Keyboard = Keys(1);
    ItEnvelope Volume, Panning, Pitch;

    // Note i maps to note i and the given sample number: Keys(2) sends every note unchanged to
    // sample 2.
    static std::array<std::pair<std::uint8_t, std::uint8_t>, 120> Keys(int Sample)
    {
        std::array<std::pair<std::uint8_t, std::uint8_t>, 120> k;
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(Sample)};
        return k;
    }
};

struct ItPattern {
    int Rows = 64;
    std::vector<std::pair<std::pair<int, int>, ItCell>> Cells; // ((row, channel), cell)
    Bytes Raw;                           // when not empty: the packed rows as written
    bool Absent = false;                 // pointer 0
};

struct ItBuilder {
    std::string Title = "test it";
    std::vector<std::uint8_t> Orders{0, 255};
    int Cwt = 0x0214, Cmwt = 0x0214;
    int Flags = 0x0D;                    // stereo, instruments, linear slides
    int Special = 0;
    int GlobalVolume = 128, MixingVolume = 48, Speed = 6, Tempo = 125, Separation = 128;
    std::array<std::uint8_t, 64> ChannelPan = Filled<64>(32);
    std::array<std::uint8_t, 64> ChannelVolume = Filled<64>(64);
    std::string Message;                 // written (with Special bit 0) when not empty
    int HistoryEntries = -1;             // written (with Special bit 1) when 0 or more
    Bytes MidiConfig;                    // written (with Special bit 3) when not empty
    std::vector<ItSample> Samples;
    std::vector<ItInstrument> Instruments;
    std::vector<ItPattern> Patterns;
    bool OldInstruments = false;         // IT 1.xx instrument headers (Cmwt below 0x200)

    template <std::size_t N>
    static std::array<std::uint8_t, N> Filled(std::uint8_t v)
    {
        std::array<std::uint8_t, N> a;
        a.fill(v);
        return a;
    }
    ItPattern& AddPattern(int Rows = 64)
    {
        Patterns.push_back({Rows, {}, {}, false});
        return Patterns.back();
    }
    // Cells are written in Put order within a row; a cell whose row lies outside 0..Rows - 1 is
    // never written.
    void Put(int Pattern, int Row, int Channel, const ItCell& Cell)
    {
        Patterns[static_cast<std::size_t>(Pattern)].Cells.push_back({{Row, Channel}, Cell});
    }
    // Each cell is written with its own channel byte (channel + 1) | 0x80 and a full mask, never
    // reusing earlier values: channel 0 with {60, 1, 64, 8, 0x44} gives 0x81, 0x0F, 60, 1, 64, 8,
    // 0x44; each row, empty or not, ends with 0.
    static Bytes PackedRows(const ItPattern& p)
    {
        if (!p.Raw.empty())
            return p.Raw;
        Bytes b;
        for (int row = 0; row < p.Rows; ++row) {
            for (const auto& [at, c] : p.Cells) {
                if (at.first != row)
                    continue;
                const int mask = (c.Note >= 0 ? 1 : 0) | (c.Instrument != 0 ? 2 : 0) | (c.Volume >= 0 ? 4 : 0) |
                                 (c.Command != 0 || c.Parameter != 0 ? 8 : 0);
                b.push_back(static_cast<std::uint8_t>((at.second + 1) | 0x80));
                b.push_back(static_cast<std::uint8_t>(mask));
                if (mask & 1)
                    b.push_back(static_cast<std::uint8_t>(c.Note));
                if (mask & 2)
                    b.push_back(static_cast<std::uint8_t>(c.Instrument));
                if (mask & 4)
                    b.push_back(static_cast<std::uint8_t>(c.Volume));
                if (mask & 8) {
                    b.push_back(static_cast<std::uint8_t>(c.Command));
                    b.push_back(static_cast<std::uint8_t>(c.Parameter));
                }
            }
            b.push_back(0);
        }
        return b;
    }
    // 82 bytes: flags, count, the four loop and sustain bytes, 25 nodes of a value byte then a
    // 16-bit tick, and a zero; a negative value keeps its low byte, so -32 is 0xE0.
    static void AppendEnvelope(Bytes& b, const ItEnvelope& e)
    {
        b.push_back(static_cast<std::uint8_t>(e.Flags));
        b.push_back(static_cast<std::uint8_t>(e.CountField >= 0 ? e.CountField : static_cast<int>(e.Nodes.size())));
        for (int v : {e.LoopBegin, e.LoopEnd, e.SustainBegin, e.SustainEnd})
            b.push_back(static_cast<std::uint8_t>(v));
        for (std::size_t k = 0; k < 25; ++k) {
            const auto node = k < e.Nodes.size() ? e.Nodes[k] : std::pair<int, int>{0, 0};
            b.push_back(static_cast<std::uint8_t>(node.second));
            AppendLE(b, static_cast<std::uint32_t>(node.first), 2);
        }
        b.push_back(0);
    }
    // Both forms are 554 bytes with the keyboard at 0x40: the new one as 64 + 240 + 3 × 82 + 4,
    // the old one as 64 + 240 + 200 + 25 × 2.
    Bytes InstrumentBytes(const ItInstrument& in) const
    {
        Bytes b;
        AppendText(b, "IMPI", 4);
        AppendText(b, "file.iti", 12);
        b.push_back(0);
        if (OldInstruments) {
            const ItEnvelope& e = in.Volume;
            for (int v : {e.Flags, e.LoopBegin, e.LoopEnd, e.SustainBegin, e.SustainEnd})
                b.push_back(static_cast<std::uint8_t>(v));
            AppendLE(b, 0, 2);
            AppendLE(b, static_cast<std::uint32_t>(in.Fadeout), 2);
            b.push_back(static_cast<std::uint8_t>(in.Nna));
            b.push_back(static_cast<std::uint8_t>(in.Dct));
            AppendLE(b, 0x0100, 2);
            b.push_back(0);
            b.push_back(0);
            AppendText(b, in.Name, 26);
            b.resize(b.size() + 6, 0);
        } else {
            for (int v : {in.Nna, in.Dct, in.Dca})
                b.push_back(static_cast<std::uint8_t>(v));
            AppendLE(b, static_cast<std::uint32_t>(in.Fadeout), 2);
            b.push_back(static_cast<std::uint8_t>(in.Pps));
            b.push_back(static_cast<std::uint8_t>(in.Ppc));
            b.push_back(static_cast<std::uint8_t>(in.GlobalVolume));
            b.push_back(static_cast<std::uint8_t>(in.Pan < 0 ? 0xA0 : in.Pan));
            b.push_back(static_cast<std::uint8_t>(in.RandomVolume));
            b.push_back(static_cast<std::uint8_t>(in.RandomPan));
            AppendLE(b, 0x0214, 2);
            b.push_back(0);
            b.push_back(0);
            AppendText(b, in.Name, 26);
            b.push_back(static_cast<std::uint8_t>(in.Cutoff < 0 ? 0 : in.Cutoff | 0x80));
            b.push_back(static_cast<std::uint8_t>(in.Resonance < 0 ? 0 : in.Resonance | 0x80));
            b.push_back(static_cast<std::uint8_t>(in.MidiChannel));
            b.push_back(static_cast<std::uint8_t>(in.MidiProgram));
            AppendLE(b, static_cast<std::uint32_t>(in.MidiBank), 2);
        }
        for (const auto& [note, sample] : in.Keyboard) {
            b.push_back(note);
            b.push_back(sample);
        }
        if (OldInstruments) {
            b.resize(b.size() + 200, 0xFF); // the pre-rendered volume table, unread
            // Old nodes store the tick first, one byte each; unused nodes get tick 0xFF.
            for (std::size_t k = 0; k < 25; ++k) {
                const bool node = k < in.Volume.Nodes.size();
                b.push_back(static_cast<std::uint8_t>(node ? in.Volume.Nodes[k].first : 0xFF));
                b.push_back(static_cast<std::uint8_t>(node ? in.Volume.Nodes[k].second : 0));
            }
        } else {
            AppendEnvelope(b, in.Volume);
            AppendEnvelope(b, in.Panning);
            AppendEnvelope(b, in.Pitch);
            b.resize(b.size() + 4, 0);
        }
        return b;
    }

    // Fixed fields fill 0x40 bytes and channel pans and volumes take 64 each, so the orders start
    // at 0xC0, followed by the instrument, sample and pattern offset tables.
    Bytes Build() const
    {
        Bytes b;
        AppendText(b, "IMPM", 4);
        AppendText(b, Title, 26);
        b.push_back(4);
        b.push_back(16);
        for (std::size_t n : {Orders.size(), Instruments.size(), Samples.size(), Patterns.size()})
            AppendLE(b, static_cast<std::uint32_t>(n), 2);
        AppendLE(b, static_cast<std::uint32_t>(Cwt), 2);
        AppendLE(b, static_cast<std::uint32_t>(OldInstruments ? 0x0100 : Cmwt), 2);
        AppendLE(b, static_cast<std::uint32_t>(Flags), 2);
        // Content adds bit 0, 1 or 3 on its own, and any bit already in Special is written even
        // with no content behind it.
        const int special = Special | (Message.empty() ? 0 : 1) | (HistoryEntries >= 0 ? 2 : 0) | (MidiConfig.empty() ? 0 : 8);
        AppendLE(b, static_cast<std::uint32_t>(special), 2);
        for (int v : {GlobalVolume, MixingVolume, Speed, Tempo, Separation, 0})
            b.push_back(static_cast<std::uint8_t>(v));
        // The length counts the terminating zero: "rich\rtest" stores 10.
        AppendLE(b, static_cast<std::uint32_t>(Message.empty() ? 0 : Message.size() + 1), 2);
        // The message offset field at 0x38 stays 0 unless a message is placed below.
        const std::size_t messageOffset = b.size();
        AppendLE(b, 0, 4);
        AppendLE(b, 0, 4);
        b.insert(b.end(), ChannelPan.begin(), ChannelPan.end());
        b.insert(b.end(), ChannelVolume.begin(), ChannelVolume.end());
        b.insert(b.end(), Orders.begin(), Orders.end());
        const std::size_t instrumentTable = b.size();
        const std::size_t sampleTable = instrumentTable + 4 * Instruments.size();
        const std::size_t patternTable = sampleTable + 4 * Samples.size();
        b.resize(patternTable + 4 * Patterns.size(), 0);
        // History sits right after the tables: a 16-bit count, then 8 bytes of 0x11 per entry, so
        // one entry adds 10 bytes.
        if (HistoryEntries >= 0) {
            AppendLE(b, static_cast<std::uint32_t>(HistoryEntries), 2);
            b.resize(b.size() + 8 * static_cast<std::size_t>(HistoryEntries), 0x11);
        }
        b.insert(b.end(), MidiConfig.begin(), MidiConfig.end());
        if (!Message.empty()) {
            PutLE(b, messageOffset, static_cast<std::uint32_t>(b.size()), 4);
            AppendText(b, Message, Message.size() + 1);
        }
        // Blocks go in this order: instruments, sample headers, patterns, then sample data; each
        // offset is the block's absolute position.
        for (std::size_t i = 0; i < Instruments.size(); ++i) {
            PutLE(b, instrumentTable + 4 * i, static_cast<std::uint32_t>(b.size()), 4);
            const Bytes in = InstrumentBytes(Instruments[i]);
            b.insert(b.end(), in.begin(), in.end());
        }
        std::vector<std::size_t> headers;
        for (std::size_t k = 0; k < Samples.size(); ++k) {
            const ItSample& s = Samples[k];
            PutLE(b, sampleTable + 4 * k, static_cast<std::uint32_t>(b.size()), 4);
            headers.push_back(b.size());
            AppendText(b, "IMPS", 4);
            AppendText(b, "file.its", 12);
            b.push_back(0);
            b.push_back(static_cast<std::uint8_t>(s.GlobalVolume));
            // Bits: 1 data present, 2 16-bit, 4 stereo, 8 compressed, 0x10 loop, 0x20 sustain
            // loop, 0x40 ping-pong loop, 0x80 ping-pong sustain.
            const int flags = (s.HasData ? 1 : 0) | (s.Bits16 ? 2 : 0) | (s.Stereo ? 4 : 0) | (s.Compressed.empty() ? 0 : 8) |
                              (s.Loop ? 0x10 : 0) | (s.Sustain ? 0x20 : 0) | (s.PingPong ? 0x40 : 0) |
                              (s.SustainPingPong ? 0x80 : 0);
            b.push_back(static_cast<std::uint8_t>(flags));
            b.push_back(static_cast<std::uint8_t>(s.Volume));
            AppendText(b, s.Name, 26);
            b.push_back(static_cast<std::uint8_t>(s.Convert));
            // Pan -1 writes 32 with bit 7 clear; 0..64 is written with bit 7 set.
            b.push_back(static_cast<std::uint8_t>(s.Pan < 0 ? 32 : s.Pan | 0x80));
            const std::size_t frames = s.Values.size() / (s.Stereo ? 2 : 1);
            AppendLE(b, static_cast<std::uint32_t>(s.LengthField >= 0 ? s.LengthField : static_cast<std::int64_t>(frames)), 4);
            // The 0u is the data pointer at header offset 0x48, patched when the data is placed;
            // the vibrato bytes end the header at 0x50.
            for (std::uint32_t v : {s.LoopBegin, s.LoopEnd, s.C5Speed, s.SustainBegin, s.SustainEnd, 0u})
                AppendLE(b, v, 4);
            for (int v : {s.VibratoSpeed, s.VibratoDepth, s.VibratoRate, s.VibratoType})
                b.push_back(static_cast<std::uint8_t>(v));
        }
        for (std::size_t p = 0; p < Patterns.size(); ++p) {
            if (Patterns[p].Absent)
                continue;
            PutLE(b, patternTable + 4 * p, static_cast<std::uint32_t>(b.size()), 4);
            const Bytes rows = PackedRows(Patterns[p]);
            // The 8-byte header's length counts only the packed rows; the row count and four zeros
            // follow it.
            AppendLE(b, static_cast<std::uint32_t>(rows.size()), 2);
            AppendLE(b, static_cast<std::uint32_t>(Patterns[p].Rows), 2);
            AppendLE(b, 0, 4);
            b.insert(b.end(), rows.begin(), rows.end());
        }
        for (std::size_t k = 0; k < Samples.size(); ++k) {
            const ItSample& s = Samples[k];
            // Samples with neither Values nor Compressed keep data pointer 0.
            if (s.Values.empty() && s.Compressed.empty())
                continue;
            PutLE(b, headers[k] + 0x48, static_cast<std::uint32_t>(b.size()), 4);
            // Compressed bytes go in as they are; otherwise Convert bit 0 picks signed PCM.
            const Bytes data = !s.Compressed.empty() ? s.Compressed : StoredPcm(s.Values, s.Bits16, s.Stereo, (s.Convert & 1) != 0);
            b.insert(b.end(), data.begin(), data.end());
        }
        return b;
    }
};

} // namespace testing_support

namespace testing_support {

// Small but rich S3M and IT modules, for the fuzz targets' seeds: markers in the order
// list, effects and volume-column values, looping samples of every stored width, an AdLib
// instrument; for IT instruments with all three envelopes, compressed samples of both
// kinds and a song message.
inline Bytes RichS3m(bool Signed)
{
    S3mBuilder b;
    b.Ffi = Signed ? 1 : 2;
    // The order count field stores 4, the two markers included.
    b.Orders = {0, 254, 1, 255};
    b.PanTable[1] = 0x2A;
    b.AddPattern();
    b.AddPattern();
    b.Cell(0, 0, 0) = {S3mNote(4, 0), 1, 48, 4, 0x0F};
    b.Cell(0, 1, 1) = {S3mNote(5, 7), 2, 0x82, 8, 0x44};
    b.Cell(0, 2, 2) = {254, 0, 255, 1, 3};
    b.Cell(0, 3, 3) = {S3mNote(3, 2), 3, 255, 20, 0x90};
    b.Cell(1, 0, 0) = {S3mNote(4, 4), 1, 255, 19, 0xB1};
    b.Cell(1, 1, 1) = {255, 0, 255, 3, 0x10};
    S3mInstrument a;
    for (int i = 0; i < 64; ++i)
        a.Values.push_back(static_cast<std::int16_t>((i % 16 - 8) * 2048));
    a.Loop = true;
    a.LoopBegin = 16;
    a.LoopEnd = 64;
    // w keeps a's values and loop but stores 16-bit, with C2Spd 16726, twice 8363.
    S3mInstrument w = a;
    w.Bits16 = true;
    w.C2Spd = 16726;
    S3mInstrument s = a;
    // 64 interleaved values are 32 frames, so the loop ends at 32 and the length field stores 32.
    s.Stereo = true;
    s.LoopEnd = 32;
    b.Instruments = {a, w, s};
    // Type 2 gets a header with the "SCRI" tag but no data block, so its data parapointer stays 0.
    S3mInstrument adlib;
    adlib.Type = 2;
    b.Instruments.push_back(adlib);
    return b.Build();
}

inline Bytes RichIt(bool InstrumentMode)
{
    ItBuilder b;
    // 0x09 is 0x0D without bit 2.
    b.Flags = InstrumentMode ? 0x0D : 0x09;
    b.Orders = {0, 254, 1, 255};
    b.Message = "rich\rtest";
    b.HistoryEntries = 1;
    b.ChannelPan[2] = 100;
    b.ChannelPan[3] = 0x80 | 32;
    b.AddPattern(16);
    b.AddPattern(8);
    b.Put(0, 0, 0, {ItNote(5, 0), 1, 64, 8, 0x44});
    b.Put(0, 1, 1, {ItNote(4, 7), 2, 200, 1, 3});
    // The notes 254, 255 and 130 used here and below fall in ItCell's cut, off and fade ranges.
    b.Put(0, 2, 2, {254, 0, -1, 20, 0x90});
    b.Put(0, 3, 3, {255, 3, 130, 3, 0x08});
    b.Put(1, 0, 0, {ItNote(6, 2), 1, 70, 19, 0xB1});
    b.Put(1, 1, 1, {130, 0, -1, 26, 0x40});
    ItSample a;
    for (int i = 0; i < 64; ++i)
        a.Values.push_back(static_cast<std::int16_t>((i % 16 - 8) * 2048));
    a.Loop = true;
    a.PingPong = true;
    a.LoopBegin = 8;
    a.LoopEnd = 60;
    a.Sustain = true;
    a.SustainBegin = 4;
    a.SustainEnd = 20;
    a.VibratoDepth = 8;
    a.VibratoSpeed = 4;
    // w copies a's loops, sustain and vibrato; as stereo its 64 values count as 32 frames.
    ItSample w = a;
    w.Bits16 = true;
    w.Stereo = true;
    // c has no Values, so its length field is set by hand and only the compressed bytes are
    // stored, with flag 8.
    ItSample c;
    c.LengthField = 5;
    c.Compressed = {0x07, 0x00, 0x05, 0x06, 0xFA, 0x60, 0xED, 0xC3, 0x00};
    ItSample c215 = c;
    // Convert 5 sets bits 0 and 2.
    c215.Convert = 5;
    b.Samples = {a, w, c, c215};
    ItInstrument in;
    in.Nna = 1;
    in.Dct = 1;
    in.Fadeout = 64;
    // Flags 0x07, loop between nodes 1 and 2, sustain between nodes 0 and 1.
    in.Volume = {0x07, {{0, 64}, {4, 32}, {8, 48}, {16, 0}}, 1, 2, 0, 1};
    in.Panning = {0x01, {{0, -32}, {8, 32}}, 0, 0, 0, 0};
    in.Pitch = {0x81, {{0, 0}, {12, -16}}, 0, 0, 0, 0};
    ItInstrument second = in;
    // Every note plays sample number 2 except note 60, which plays sample number 3.
    second.Keyboard = ItInstrument::Keys(2);
    second.Keyboard[60] = {60, 3};
    ItInstrument third;
    // Keys(4) maps every note to sample number 4; third keeps the default envelopes, all with
    // flags 0.
    third.Keyboard = ItInstrument::Keys(4);
    b.Instruments = {in, second, third};
    return b.Build();
}

} // namespace testing_support
