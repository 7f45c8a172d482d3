// The XM reader: header and order list, packed patterns, instruments with envelopes and
// sample headers, sample data, and the extension chunks after the last sample.
// Layout 0x0104 and later: patterns, then each instrument followed by its sample data.
// Layout 0x0103 and earlier: instruments, then patterns, then all sample data.
#include "xm/module/ModuleReaders.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"

#include <array>
#include <cstring>

namespace mivoxm {
namespace {

constexpr std::int32_t kInstrumentHead = 29;
constexpr std::int32_t kInstrumentRest = 214;
constexpr std::int32_t kSampleHead = 40;
constexpr std::int64_t kMaxStoredLength = kMaxSampleValues; // cut like the 2^30 limit of the format

class TXmReader {
public:
    TXmReader(TMivoXMModule& Module, TReadCursor& Cursor) : M(Module), C(Cursor) {}

    bool Read(std::span<const std::uint8_t, 336> Header);

private:
    bool ReadPatterns();
    bool ReadInstruments();
    bool ReadSampleData(std::int32_t Instrument, std::int32_t Samples);
    void ReadExtensions();
    void RepairEnvelope(TMivoXMEnvelope& Envelope);
    bool Fail()
    {
        M.Clear();
        return false;
    }

    TMivoXMModule& M;
    TReadCursor& C;
    std::int32_t FVersion = 0;
    std::int32_t FPatternCount = 0;
    std::int32_t FInstrumentCount = 0;
    std::array<std::int32_t, 256> FSampleCounts{}; // earlier layout: samples of each instrument
    std::int64_t FSampleValues = 0;                // decoded values so far, against the module limit
};

bool TXmReader::Read(std::span<const std::uint8_t, 336> Header)
{
    const std::uint8_t* h = Header.data();
    M.FName = TrimName(TextField(h + 17, 20));
    FVersion = Word(h + 58);
    const std::uint32_t headerSize = DWord(h + 60);
    // The order list holds 256 entries; a longer song is cut to them.
    M.FSongLength = std::min<std::int32_t>(Word(h + 64), kOrderEntries);
    M.FRestartPosition = Word(h + 66);
    M.FChannelCount = Word(h + 68);
    FPatternCount = Word(h + 70);
    FInstrumentCount = Word(h + 72);
    const std::uint16_t flags = Word(h + 74);
    M.FLinearSlides = (flags & 1) != 0;
    M.FExtendedFilterRange = (flags & 0x1000) != 0;
    M.FInitialSpeed = static_cast<std::uint8_t>(Word(h + 76) & 0xFF);
    if (M.FInitialSpeed == 0)
        M.FInitialSpeed = 6;
    M.FInitialTempo = static_cast<std::uint8_t>(Word(h + 78) & 0xFF);
    if (M.FInitialTempo == 0)
        M.FInitialTempo = 125;
    M.FSpeed = M.FInitialSpeed;
    M.FTempo = M.FInitialTempo;
    std::memcpy(M.FOrders.data(), h + 80, 256);
    if (FPatternCount > kMaxPatterns)
        return Fail();

    C.Position = 60 + std::int64_t{headerSize};
    if (FVersion <= 0x0103) {
        if (!ReadInstruments() || !ReadPatterns())
            return false;
        for (std::int32_t i = 1; i <= FInstrumentCount; ++i)
            if (!ReadSampleData(i, FSampleCounts[static_cast<std::size_t>(i)]))
                return false;
    } else if (!ReadPatterns() || !ReadInstruments()) {
        return false;
    }
    M.FFormat = TMivoXMFormat::Xm;
    M.FRules = kXmRules;
    M.FLoaded = true;
    ReadExtensions();
    return true;
}

bool TXmReader::ReadPatterns()
{
    const std::int32_t headSize = FVersion >= 0x0103 ? 9 : 8;
    for (std::int32_t p = 0; p < FPatternCount; ++p) {
        std::uint8_t head[9];
        const std::int64_t headStart = C.Position;
        if (C.ReadBytes(head, headSize) < headSize)
            return Fail();
        // The header's first field is its length: the packed data starts there (a writer may
        // add bytes of its own). A length shorter than the fields is taken for the fields'.
        const std::uint32_t headLength = DWord(head);
        if (headLength > static_cast<std::uint32_t>(headSize)) {
            if (headLength - static_cast<std::uint32_t>(headSize) > static_cast<std::uint64_t>(C.Remaining()))
                return Fail();
            C.Position = headStart + headLength;
        }
        const std::int32_t rows = FVersion >= 0x0103 ? Word(head + 5) : head[5] + 1;
        const std::int32_t packed = Word(head + headSize - 2);
        // A file that ends inside its pattern data has lost part of its song, and nothing
        // after the cut can be trusted: refused, as a cut pattern header is.
        if (packed > C.Remaining())
            return Fail();
        TMivoXMPattern& pattern = *M.FPatterns[static_cast<std::size_t>(p)];
        pattern.Clear();
        const std::int64_t end = C.Position + packed;
        // Every cell takes at least one byte: the packed bytes describe at most this many
        // rows, and only they get cells (the rest read as empty).
        const bool read = packed > 0 && rows > 0 && rows <= 256 && M.FChannelCount > 0;
        const std::int64_t storedRows = read ? (std::int64_t{packed} + M.FChannelCount - 1) / M.FChannelCount : 0;
        pattern.SetSize(rows, M.FChannelCount, static_cast<std::int32_t>(std::min<std::int64_t>(storedRows, rows)));
        for (std::int32_t row = 0; row < storedRows && row < rows; ++row)
            for (std::int32_t ch = 0; ch < M.FChannelCount; ++ch) {
                std::uint8_t field[5] = {};
                const std::uint8_t b = C.ReadByte();
                if (b < 0x80) {
                    field[0] = b;
                    C.ReadBytes(field + 1, 4);
                } else {
                    for (int bit = 0; bit < 5; ++bit)
                        if (b & (1 << bit))
                            field[bit] = C.ReadByte();
                }
                pattern.SetNote(row, ch, {field[0], field[1] == 255 ? 0 : field[1], field[2], field[3], field[4]});
            }
        C.Position = end;
    }
    return true;
}

void TXmReader::RepairEnvelope(TMivoXMEnvelope& e)
{
    for (std::size_t i = 1; i < 12; ++i) {
        auto& x = e.FPoints[i].X;
        const std::int32_t previous = e.FPoints[i - 1].X;
        if (x < previous) {
            x = (x & 0xFF) + (previous & 0xFF00);
            if (x < previous)
                x += 256;
        }
    }
    // 13 points is all the engine has ever played of an XM envelope; one claiming more
    // stays off, as it always has.
    if (e.FCount == 0 || e.FCount > kXmEnvelopePoints)
        e.FEnabled = false;
    if (e.FSustainPoint > 12)
        e.FSustain = false;
    if (e.FLoopStart >= e.FLoopEnd)
        e.FLoop = false;
}

// Many files declare more instruments than they store: the file ends inside an instrument's
// header, its sample headers or its sample data. The instruments before it load; that one
// and the rest stay empty.
bool TXmReader::ReadInstruments()
{
    for (std::int32_t i = 1; i <= FInstrumentCount; ++i) {
        const std::int64_t start = C.Position;
        std::uint8_t h[kInstrumentHead + kInstrumentRest];
        auto& slot = M.FInstruments[static_cast<std::size_t>(i)];
        auto cut = [&slot] {
            slot.reset();
            return true;
        };
        if (C.ReadBytes(h, kInstrumentHead) < kInstrumentHead)
            return cut();
        if (!slot)
            slot = std::make_unique<TMivoXMInstrument>();
        TMivoXMInstrument& instrument = *slot;
        instrument.Clear();
        instrument.FName = TrimName(TextField(h + 4, 22));
        const std::int32_t samples = Word(h + 27);
        const std::uint32_t instrumentSize = DWord(h);
        if (samples == 0) {
            C.Position = start + instrumentSize;
            continue;
        }
        if (samples > kMaxSamplesPerInstrument)
            return Fail();
        if (C.ReadBytes(h + kInstrumentHead, kInstrumentRest) < kInstrumentRest)
            return cut();
        C.Position = start + instrumentSize;

        instrument.FFadeout = 2 * Word(h + 239); // XM counts on a level of 32768
        std::memcpy(instrument.FSampleMap.data(), h + 33, 96);
        auto points = [&](TMivoXMEnvelope& e, const std::uint8_t* p) {
            for (std::size_t k = 0; k < 12; ++k)
                e.FPoints[k] = {Word(p + 4 * k), Word(p + 4 * k + 2) & 0xFF};
        };
        TMivoXMEnvelope& vol = instrument.FVolumeEnvelope;
        TMivoXMEnvelope& pan = instrument.FPanningEnvelope;
        points(vol, h + 129);
        points(pan, h + 177);
        vol.FCount = h[225];
        pan.FCount = h[226];
        vol.FSustainPoint = h[227];
        vol.FLoopStart = h[228];
        vol.FLoopEnd = h[229];
        pan.FSustainPoint = h[230];
        pan.FLoopStart = h[231];
        pan.FLoopEnd = h[232];
        for (auto [e, type] : {std::pair{&vol, h[233]}, std::pair{&pan, h[234]}}) {
            e->FEnabled = (type & 1) != 0;
            e->FSustain = (type & 2) != 0;
            e->FLoop = (type & 4) != 0;
        }
        instrument.FVibratoType = h[235];
        instrument.FVibratoSweep = h[236];
        instrument.FVibratoDepth = h[237];
        instrument.FVibratoRate = h[238];
        RepairEnvelope(vol);
        RepairEnvelope(pan);

        for (std::int32_t j = 0; j < samples; ++j) {
            std::uint8_t s[kSampleHead];
            if (C.ReadBytes(s, kSampleHead) < kSampleHead)
                return cut();
            const std::uint32_t length = DWord(s);
            std::uint32_t loopStart = DWord(s + 4);
            std::uint32_t loopLength = DWord(s + 8);
            std::uint8_t sampleFlags = s[14];
            if (loopStart >= length)
                sampleFlags &= static_cast<std::uint8_t>(~3u);
            if (std::uint64_t{loopStart} + loopLength > length) {
                loopLength = length - loopStart;
                if (loopLength == 0)
                    sampleFlags &= static_cast<std::uint8_t>(~3u);
            }
            auto& sampleSlot = instrument.FSamples[static_cast<std::size_t>(j)];
            if (!sampleSlot)
                sampleSlot = std::make_unique<TMivoXMSample>();
            TMivoXMSample& sample = *sampleSlot;
            sample.Clear();
            sample.FName = TrimName(TextField(s + 18, 22));
            // Stored as the signed fields of the model: 2^31 and more reads negative.
            sample.FLength = static_cast<std::int32_t>(length);
            sample.FLoopStart = static_cast<std::int32_t>(loopStart);
            sample.FLoopLength = static_cast<std::int32_t>(loopLength);
            sample.FVolume = s[12];
            sample.FFinetune = static_cast<std::int8_t>(s[13]);
            sample.FPanning = s[15];
            sample.FRelativeNote = static_cast<std::int8_t>(s[16]);
            sample.FHasPanning = true;
            sample.FBits = (sampleFlags & 0x10) ? 16 : 8;
            sample.FChannels = (sampleFlags & 0x20) ? 2 : 1;
            sample.FADPCM = s[17] == 0xAD && (sampleFlags & 0x30) == 0;
            sample.FLoop = (sampleFlags & 3) != 0;
            sample.FPingPong = (sampleFlags & 2) != 0;
        }
        if (FVersion >= 0x0104) {
            if (!ReadSampleData(i, samples))
                return false;
        } else {
            FSampleCounts[static_cast<std::size_t>(i)] = samples;
        }
    }
    return true;
}

bool TXmReader::ReadSampleData(std::int32_t Instrument, std::int32_t Samples)
{
    TMivoXMInstrument* instrument = M.FInstruments[static_cast<std::size_t>(Instrument)].get();
    for (std::int32_t j = 0; j < Samples; ++j) {
        TMivoXMSample* sample = instrument ? instrument->FSamples[static_cast<std::size_t>(j)].get() : nullptr;
        if (!sample)
            continue;
        TMivoXMSample& s = *sample;
        // ADPCM data is shorter than its length in values: the next sample follows the
        // compressed bytes of the whole stored length, where the trackers that write it put it.
        const std::int64_t stored = std::max(s.FLength, 0);
        const std::int64_t next = C.Position + (s.FADPCM && stored > 0 ? ADPCMBytes(stored) : stored);
        if (s.FLength > kMaxStoredLength) {
            s.FLength = static_cast<std::int32_t>(kMaxStoredLength);
            if (s.FLength < s.FLoopStart) {
                s.FLoopStart = 0;
                s.FLoop = false;
            }
        }
        if (s.FLength > 0) {
            // Lengths become frames; a file that ends inside the data leaves the frames it holds.
            const std::int32_t frames = s.FADPCM      ? DecodeADPCM4(s, C, s.FLength)
                                        : s.FBits == 16 ? DecodeDelta16(s, C, s.FLength)
                                                        : DecodeDelta8(s, C, s.FLength);
            const std::int32_t unit = (s.FBits == 16 && !s.FADPCM ? 2 : 1) * s.FChannels;
            const bool cut = frames < s.FLength / unit;
            s.FLength = frames;
            s.FLoopStart /= unit;
            s.FLoopLength /= unit;
            if (!cut) {
            } else if (s.FLoopStart >= s.FLength) {
                s.FLoopStart = s.FLoopLength = 0;
                s.FLoop = false;
            } else if (std::int64_t{s.FLoopStart} + s.FLoopLength > s.FLength) {
                s.FLoopLength = s.FLength - s.FLoopStart;
            }
            FSampleValues += std::int64_t{frames} * s.FChannels;
            if (FSampleValues > kMaxModuleSampleValues)
                return Fail();
            PrepareEnds(s);
        }
        C.Position = next;
    }
    return true;
}

void TXmReader::ReadExtensions()
{
    const std::int64_t remembered = C.Position;
    while (C.Position + 8 < C.Size) {
        const std::int64_t start = C.Position;
        std::uint8_t id[4], len[4];
        if (C.ReadBytes(id, 4) < 4 || C.ReadBytes(len, 4) < 4)
            return;
        const std::int64_t length = DWord(len); // 64-bit: the next chunk always lies further on
        auto is = [&](const char* name) { return std::memcmp(id, name, 4) == 0; };
        // length div Width names of Width bytes; false when the file ends inside them.
        auto readNames = [&](std::int64_t Width, std::int64_t Length, const auto& Assign) {
            for (std::int64_t k = 0; k < Length / Width; ++k) {
                std::uint8_t name[32];
                if (C.ReadBytes(name, Width) < Width)
                    return false;
                Assign(k, TrimName(TextField(name, static_cast<std::size_t>(Width))));
            }
            return true;
        };
        if (is("text")) {
            M.FMessage.clear();
            for (std::int64_t k = 0; k < length; ++k) {
                std::uint8_t b;
                if (C.ReadBytes(&b, 1) < 1)
                    return;
                M.FMessage.push_back(static_cast<char>(b));
                if (b == 13)
                    M.FMessage.push_back('\n');
            }
        } else if (is("MIDI")) {
            if (length == kMidiConfigBytes) {
                if (C.ReadBytes(M.FMidiConfig.data(), kMidiConfigBytes) < kMidiConfigBytes)
                    return;
                M.FMidiConfigLoaded = true;
            }
        } else if (is("PNAM")) {
            if (length >= 32 && length <= 8160 && !readNames(32, length, [&](std::int64_t k, std::string name) {
                    M.FPatterns[static_cast<std::size_t>(k)]->FName = std::move(name);
                }))
                return;
        } else if (is("CNAM")) {
            if (length >= 20 && length <= std::int64_t{M.FChannelCount} * 20 &&
                !readNames(20, length, [&](std::int64_t k, std::string name) {
                    M.FChannelSettings[static_cast<std::size_t>(k)].Name = std::move(name);
                }))
                return;
        } else if (is("CHFX") || is("EQFX") || is("MODU") ||
                   (id[0] == 'F' && id[1] == 'X' && id[2] >= '0' && id[2] <= '9' && id[3] >= '0' && id[3] <= '9')) {
            // Plugin settings and their data: nothing here plays them; the chunks after go on.
        } else {
            return;
        }
        C.Position = start + 8 + length;
    }
    C.Position = remembered;
}

} // namespace

bool HasXmSignature(std::span<const std::uint8_t> File)
{
    const std::uint8_t* d = File.data();
    return File.size() >= 336 && std::memcmp(d, "Extended Module: ", 17) == 0 && Word(d + 68) <= 255 &&
           Word(d + 70) <= kMaxPatterns && Word(d + 72) <= 255;
}

bool ReadXm(TMivoXMModule& Module, TReadCursor& Cursor)
{
    std::array<std::uint8_t, 336> header;
    if (Cursor.ReadBytes(header.data(), 336) < 336)
        return false;
    return TXmReader(Module, Cursor).Read(header);
}

} // namespace mivoxm
