// Builders of small MOD and XM files in memory, for tests that need a module with exactly
// the property under test.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Overwrites the low n bytes of v, least significant first, at positions already in b, so at + n
// must not exceed b.size(); v 0x1234 with n 2 puts 0x34 then 0x12.
inline void PutLE(Bytes& b, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Appends the low n bytes of v, least significant first; a negative int passed through uint32_t
// keeps its two's-complement bytes, so -2 with n 1 appends 0xFE.
inline void AppendLE(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Always appends exactly width bytes: a longer s is cut and a shorter one is zero-filled, so "abc"
// at width 5 gives 'a', 'b', 'c', 0, 0, and text that fills the width gets no terminator.
inline void AppendText(Bytes& b, const std::string& s, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        b.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

// Build keeps only the low 12 bits of Period, the low 8 of Instrument and Parameter and the low 4
// of Effect; all four at zero is an empty cell.
struct ModCell {
    int Period = 0;
    int Instrument = 0;
    int Effect = 0;
    int Parameter = 0;
};

// Lengths and loop fields count 16-bit words, so 48 bytes of Data make 24 words; record slots past
// Samples.size() are written from a default ModSample: no data, volume 64, loop length 1.
struct ModSample {
    std::vector<std::int8_t> Data; // even length
    int Finetune = 0;               // the stored byte
    int Volume = 64;
    int LoopStartWords = 0;
    int LoopLengthWords = 1;
    int LengthWords = -1;           // -1: Data.size() / 2
    std::string Name = "";
};

// A MOD file: 31 samples and a tag, or the 15-sample form when Tag is empty.
struct ModBuilder {
    std::string Title = "test";
    std::string Tag = "M.K.";
    // AddPattern sizes patterns with the current value and Cell and Build index with it, so it
    // must be set before the first AddPattern and not changed once patterns exist.
    int Channels = 4;               // channels of the pattern data
    bool SplitPatterns = false;     // each pattern stored as two halves of Channels / 2 (FLT8)
    int SongLength = 1;
    int Restart = 0;
    std::array<std::uint8_t, 128> Orders{};
    std::vector<std::vector<ModCell>> Patterns; // each 64 * Channels cells, row-major
    std::vector<ModSample> Samples;              // up to 31 (15)

    // Appends 64 × Channels empty cells and returns the new pattern; the reference may dangle
    // after the next AddPattern, since the vector can reallocate.
    std::vector<ModCell>& AddPattern()
    {
        Patterns.emplace_back(static_cast<std::size_t>(64 * Channels));
        return Patterns.back();
    }
    ModCell& Cell(int Pattern, int Row, int Channel)
    {
        return Patterns[static_cast<std::size_t>(Pattern)][static_cast<std::size_t>(Row * Channels + Channel)];
    }

    // With a tag, the 20 title bytes, 31 records of 30 bytes, song length, restart and 128 orders
    // come to 1080 bytes, the tag follows and pattern data starts at 1084; without one, 20 + 15 ×
    // 30 + 130 = 600 bytes precede the patterns.
    Bytes Build() const
    {
        const bool tagged = !Tag.empty();
        const int count = tagged ? 31 : 15;
        Bytes b;
        AppendText(b, Title, 20);
        for (int k = 0; k < count; ++k) {
            const ModSample s = k < static_cast<int>(Samples.size()) ? Samples[static_cast<std::size_t>(k)] : ModSample{};
            AppendText(b, s.Name, 22);
            const int words = s.LengthWords >= 0 ? s.LengthWords : static_cast<int>(s.Data.size() / 2);
            b.push_back(static_cast<std::uint8_t>(words >> 8));
            b.push_back(static_cast<std::uint8_t>(words));
            b.push_back(static_cast<std::uint8_t>(s.Finetune));
            b.push_back(static_cast<std::uint8_t>(s.Volume));
            b.push_back(static_cast<std::uint8_t>(s.LoopStartWords >> 8));
            b.push_back(static_cast<std::uint8_t>(s.LoopStartWords));
            b.push_back(static_cast<std::uint8_t>(s.LoopLengthWords >> 8));
            b.push_back(static_cast<std::uint8_t>(s.LoopLengthWords));
        }
        b.push_back(static_cast<std::uint8_t>(SongLength));
        b.push_back(static_cast<std::uint8_t>(Restart));
        b.insert(b.end(), Orders.begin(), Orders.end());
        // Only the 31-record form carries the 4-byte tag; an empty Tag gives 15 records and goes
        // straight from the orders to the patterns.
        if (tagged)
            AppendText(b, Tag, 4);
        // With SplitPatterns each pattern becomes two 64-row blocks: for 8 channels, channels 0–3
        // of every row, then channels 4–7 of every row; partChannels rounds down, so an odd
        // channel count leaves its last channel out.
        const int parts = SplitPatterns ? 2 : 1;
        const int partChannels = Channels / parts;
        for (const auto& p : Patterns)
            for (int part = 0; part < parts; ++part)
                for (int row = 0; row < 64; ++row)
                    for (int ch = 0; ch < partChannels; ++ch) {
                        const ModCell& c = p[static_cast<std::size_t>(row * Channels + part * partChannels + ch)];
                        // Period 428 (0x1AC), instrument 1, effect 0 and parameter 0x37 pack as
                        // 0x01, 0xAC, 0x10, 0x37: the instrument is split across the high nibbles
                        // of bytes 0 and 2.
                        b.push_back(static_cast<std::uint8_t>((c.Instrument & 0xF0) | ((c.Period >> 8) & 0x0F)));
                        b.push_back(static_cast<std::uint8_t>(c.Period));
                        b.push_back(static_cast<std::uint8_t>(((c.Instrument & 0x0F) << 4) | (c.Effect & 0x0F)));
                        b.push_back(static_cast<std::uint8_t>(c.Parameter));
                    }
        // Sample data follows the patterns in record order, each int8 copied as its byte; only
        // samples that fall within the record count are written.
        for (int k = 0; k < count && k < static_cast<int>(Samples.size()); ++k)
            for (std::int8_t v : Samples[static_cast<std::size_t>(k)].Data)
                b.push_back(static_cast<std::uint8_t>(v));
        return b;
    }
};

struct XmCell {
    int Note = 0, Instrument = 0, Volume = 0, Effect = 0, Parameter = 0;
};

struct XmSample {
    std::vector<std::int16_t> Values; // frames (interleaved when Stereo)
    bool Bits16 = false;
    bool Stereo = false;
    int LoopType = 0;                 // 0 none, 1 forward, 2 ping-pong
    std::uint32_t LoopStart = 0;      // in values of the stored width (bytes for 8-bit)
    std::uint32_t LoopLength = 0;
    int Volume = 64, Finetune = 0, Panning = 128, RelativeNote = 0;
    std::string Name;
    // Overrides the stored length field (in bytes); -1: from Values.
    std::int64_t LengthField = -1;
};

struct XmEnvelopeSpec {
    std::vector<std::pair<int, int>> Points;
    int Type = 0; // bit 0 on, bit 1 sustain, bit 2 loop
    int Sustain = 0, LoopStart = 0, LoopEnd = 0;
    int CountField = -1; // overrides the stored point count
};

struct XmInstrument {
    std::string Name = "instrument";
    std::vector<XmSample> Samples;
    std::array<std::uint8_t, 96> SampleMap{};
    XmEnvelopeSpec Volume, Panning;
    int VibratoType = 0, VibratoSweep = 0, VibratoDepth = 0, VibratoRate = 0;
    int Fadeout = 0;
};

struct XmBuilder {
    std::string Title = "test xm";
    int Version = 0x0104;
    int Channels = 2;
    int SongLength = 1;
    int Restart = 0;
    int Flags = 1;       // linear slides
    int Speed = 6, Tempo = 125;
    std::array<std::uint8_t, 256> Orders{};
    struct Pattern {
        int Rows = 64;
        std::vector<XmCell> Cells;       // Rows * Channels
        int RowsField = -1;              // overrides the stored row count
        int HeaderLength = -1;           // the header's length field, its bytes padded to it; -1: the fields'
    };
    std::vector<Pattern> Patterns;
    std::vector<XmInstrument> Instruments;
    Bytes Extensions;                    // raw bytes appended after the last sample
    int PatternCountField = -1;

    Pattern& AddPattern(int Rows = 64)
    {
        Patterns.push_back({Rows, std::vector<XmCell>(static_cast<std::size_t>(Rows * Channels)), -1});
        return Patterns.back();
    }
    XmCell& Cell(int Pattern, int Row, int Channel)
    {
        return Patterns[static_cast<std::size_t>(Pattern)].Cells[static_cast<std::size_t>(Row * Channels + Channel)];
    }
    // Appends a 4-byte id, cut or zero-filled, a 32-bit little-endian length and the content, so a
    // 64-byte "PNAM" chunk adds 72 bytes.
    void AddChunk(const std::string& Id, const Bytes& Content)
    {
        AppendText(Extensions, Id, 4);
        AppendLE(Extensions, static_cast<std::uint32_t>(Content.size()), 4);
        Extensions.insert(Extensions.end(), Content.begin(), Content.end());
    }

    // Each side is delta-coded on its own from a running value of 0, left values then right:
    // values 10, 30, 25 store deltas 10, 20, -5, as 8-bit bytes 0x0A, 0x14, 0xFB; with Stereo an
    // odd trailing value is dropped since frames rounds down.
    static Bytes SampleData(const XmSample& s)
    {
        Bytes b;
        const std::size_t channels = s.Stereo ? 2 : 1;
        const std::size_t frames = s.Values.size() / channels;
        for (std::size_t side = 0; side < channels; ++side) {
            int previous = 0;
            for (std::size_t f = 0; f < frames; ++f) {
                const int v = s.Values[f * channels + side];
                // The delta is cut to the stored width: 8-bit values going from -100 to 100 give
                // 200, stored as 0xC8.
                AppendLE(b, static_cast<std::uint32_t>(v - previous), s.Bits16 ? 2 : 1);
                previous = v;
            }
        }
        return b;
    }

    // Returns the instrument header followed directly by one 40-byte header per sample; Build
    // appends the sample data separately. Without samples only the first 29 bytes are written and
    // the size field says 29.
    Bytes InstrumentHeaders(const XmInstrument& in) const
    {
        Bytes b;
        const bool withSamples = !in.Samples.empty();
        AppendLE(b, withSamples ? 263 : 29, 4);
        AppendText(b, in.Name, 22);
        b.push_back(0);
        AppendLE(b, static_cast<std::uint32_t>(in.Samples.size()), 2);
        if (withSamples) {
            AppendLE(b, 40, 4);
            b.insert(b.end(), in.SampleMap.begin(), in.SampleMap.end());
            // Layout: both envelopes' 12 points (volume, then panning), both counts, then each
            // envelope's sustain, loop start and loop end bytes, then the two type bytes.
            for (const XmEnvelopeSpec* e : {&in.Volume, &in.Panning})
                for (std::size_t k = 0; k < 12; ++k) {
                    const auto pt = k < e->Points.size() ? e->Points[k] : std::pair<int, int>{0, 0};
                    AppendLE(b, static_cast<std::uint32_t>(pt.first), 2);
                    AppendLE(b, static_cast<std::uint32_t>(pt.second), 2);
                }
            for (const XmEnvelopeSpec* e : {&in.Volume, &in.Panning})
                b.push_back(static_cast<std::uint8_t>(e->CountField >= 0 ? e->CountField : static_cast<int>(e->Points.size())));
            for (const XmEnvelopeSpec* e : {&in.Volume, &in.Panning}) {
                b.push_back(static_cast<std::uint8_t>(e->Sustain));
                b.push_back(static_cast<std::uint8_t>(e->LoopStart));
                b.push_back(static_cast<std::uint8_t>(e->LoopEnd));
            }
            b.push_back(static_cast<std::uint8_t>(in.Volume.Type));
            b.push_back(static_cast<std::uint8_t>(in.Panning.Type));
            b.push_back(static_cast<std::uint8_t>(in.VibratoType));
            b.push_back(static_cast<std::uint8_t>(in.VibratoSweep));
            b.push_back(static_cast<std::uint8_t>(in.VibratoDepth));
            b.push_back(static_cast<std::uint8_t>(in.VibratoRate));
            AppendLE(b, static_cast<std::uint32_t>(in.Fadeout), 2);
            AppendLE(b, 0, 2);
            // The fields end at 243 bytes (29 + 4 + 96 + 96 + 2 + 6 + 2 + 4 + 2 + 2), so this
            // appends 20 zeros.
            b.resize(263); // the header size says 263: pad to it
        }
        for (const XmSample& s : in.Samples) {
            // By default the length is the delta-coded byte count: 24 values of a 16-bit sample
            // give 48, of an 8-bit one 24.
            const std::size_t bytes = SampleData(s).size();
            const auto length = s.LengthField >= 0 ? static_cast<std::uint32_t>(s.LengthField) : static_cast<std::uint32_t>(bytes);
            AppendLE(b, length, 4);
            AppendLE(b, s.LoopStart, 4);
            AppendLE(b, s.LoopLength, 4);
            b.push_back(static_cast<std::uint8_t>(s.Volume));
            b.push_back(static_cast<std::uint8_t>(s.Finetune));
            b.push_back(static_cast<std::uint8_t>(s.LoopType | (s.Bits16 ? 0x10 : 0) | (s.Stereo ? 0x20 : 0)));
            b.push_back(static_cast<std::uint8_t>(s.Panning));
            b.push_back(static_cast<std::uint8_t>(s.RelativeNote));
            b.push_back(0);
            AppendText(b, s.Name, 22);
        }
        return b;
    }

    // Mask bits 0–4 mark note, instrument, volume, effect and parameter: {49, 1, 0, 0, 0} packs as
    // 0x83, 49, 1, and an empty cell as the single byte 0x80.
    Bytes PatternBytes(const Pattern& p) const
    {
        Bytes data;
        for (const XmCell& c : p.Cells) {
            // Packed form when anything is empty, the full five bytes otherwise.
            const int fields[5] = {c.Note, c.Instrument, c.Volume, c.Effect, c.Parameter};
            int mask = 0;
            for (int i = 0; i < 5; ++i)
                if (fields[i] != 0)
                    mask |= 1 << i;
            if (mask == 31) {
                for (int f : fields)
                    data.push_back(static_cast<std::uint8_t>(f));
            } else {
                data.push_back(static_cast<std::uint8_t>(0x80 | mask));
                for (int i = 0; i < 5; ++i)
                    if (mask & (1 << i))
                        data.push_back(static_cast<std::uint8_t>(fields[i]));
            }
        }
        Bytes b;
        const int rows = p.RowsField >= 0 ? p.RowsField : p.Rows;
        // From 0x0103 the header is 9 bytes with a 16-bit row count; older versions use 8 bytes
        // and store rows minus one in a single byte, so 64 rows are stored as 63.
        if (Version >= 0x0103) {
            AppendLE(b, 9, 4);
            b.push_back(0);
            AppendLE(b, static_cast<std::uint32_t>(rows), 2);
        } else {
            AppendLE(b, 8, 4);
            b.push_back(0);
            b.push_back(static_cast<std::uint8_t>(rows - 1));
        }
        AppendLE(b, static_cast<std::uint32_t>(data.size()), 2);
        // The length field is rewritten and 0xEE bytes pad the header up to HeaderLength; a value
        // below the real size changes only the field.
        if (p.HeaderLength >= 0) {
            PutLE(b, 0, static_cast<std::uint32_t>(p.HeaderLength), 4);
            while (b.size() < static_cast<std::size_t>(p.HeaderLength))
                b.push_back(0xEE);
        }
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }

    // After a 60-byte prefix (17-byte id text, 20 title, 0x1A, 20 tracker name, 2 version) the
    // size field 276 counts itself, the eight 16-bit fields and the 256 orders: 4 + 16 + 256.
    Bytes Build() const
    {
        Bytes b;
        AppendText(b, "Extended Module: ", 17);
        AppendText(b, Title, 20);
        b.push_back(0x1A);
        AppendText(b, "builder", 20);
        AppendLE(b, static_cast<std::uint32_t>(Version), 2);
        AppendLE(b, 276, 4);
        AppendLE(b, static_cast<std::uint32_t>(SongLength), 2);
        AppendLE(b, static_cast<std::uint32_t>(Restart), 2);
        AppendLE(b, static_cast<std::uint32_t>(Channels), 2);
        AppendLE(b, static_cast<std::uint32_t>(PatternCountField >= 0 ? PatternCountField : static_cast<int>(Patterns.size())), 2);
        AppendLE(b, static_cast<std::uint32_t>(Instruments.size()), 2);
        AppendLE(b, static_cast<std::uint32_t>(Flags), 2);
        AppendLE(b, static_cast<std::uint32_t>(Speed), 2);
        AppendLE(b, static_cast<std::uint32_t>(Tempo), 2);
        b.insert(b.end(), Orders.begin(), Orders.end());
        auto patterns = [&] {
            for (const Pattern& p : Patterns) {
                const Bytes pb = PatternBytes(p);
                b.insert(b.end(), pb.begin(), pb.end());
            }
        };
        auto samples = [&](const XmInstrument& in) {
            for (const XmSample& s : in.Samples) {
                const Bytes d = SampleData(s);
                b.insert(b.end(), d.begin(), d.end());
            }
        };
        // From 0x0104 the patterns come first and each instrument header is followed by its
        // samples' data; older versions put all instrument headers, then the patterns, then all
        // sample data.
        if (Version >= 0x0104) {
            patterns();
            for (const XmInstrument& in : Instruments) {
                const Bytes h = InstrumentHeaders(in);
                b.insert(b.end(), h.begin(), h.end());
                samples(in);
            }
        } else {
            for (const XmInstrument& in : Instruments) {
                const Bytes h = InstrumentHeaders(in);
                b.insert(b.end(), h.begin(), h.end());
            }
            patterns();
            for (const XmInstrument& in : Instruments)
                samples(in);
        }
        b.insert(b.end(), Extensions.begin(), Extensions.end());
        return b;
    }
};

// A sine of the given length and period, at 8-bit resolution.
inline std::vector<std::int8_t> Sine8(std::size_t Length, double Period, double Amplitude = 100.0);

} // namespace testing_support

#include <cmath>
// 6.283185307179586 is 2π, so value i is Amplitude × sin(2πi / Period) rounded: Period 12 and
// Amplitude 100 give 100 at i = 3 and 0 at i = 6.
inline std::vector<std::int8_t> testing_support::Sine8(std::size_t Length, double Period, double Amplitude)
{
    std::vector<std::int8_t> v(Length);
    for (std::size_t i = 0; i < Length; ++i)
        v[i] = static_cast<std::int8_t>(std::lround(Amplitude * std::sin(6.283185307179586 * double(i) / Period)));
    return v;
}
