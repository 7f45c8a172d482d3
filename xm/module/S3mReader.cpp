// The S3M reader (Scream Tracker 3): the header, the order list with its skip (254) and
// end (255) markers, channel settings and default panning, instruments (PCM samples and
// AdLib instruments, which stay silent) and packed patterns, all reached through
// parapointers (16-byte paragraphs from the start of the file).
#include "xm/module/ModuleReaders.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"
#include "xm/module/SparseRows.h"

#include <algorithm>
#include <cstring>

namespace mivoxm {
namespace {

constexpr std::int64_t kHeaderBytes = 0x60;
constexpr std::int64_t kInstrumentBytes = 80;
constexpr std::int32_t kRows = 64;
constexpr std::int32_t kSlots = 32;
constexpr std::int32_t kMaxPatternIndex = 254; // order values 254 and 255 are markers

class TS3mReader {
public:
    TS3mReader(TMivoXMModule& Module, TReadCursor& Cursor) : M(Module), C(Cursor), FBudget(Cursor.Size) {}
    bool Read();

private:
    void ReadChannels(const std::uint8_t* h, std::int64_t TablesEnd);
    // False for a sample stored in a way this reader does not decode.
    bool ReadInstrument(std::int32_t Index, std::int64_t At);
    void ReadPattern(std::int32_t Index, std::int64_t At);
    std::int64_t Pointer(std::int64_t TableAt, std::int32_t i) const { return std::int64_t{Word(C.Data + TableAt + 2 * i)} * 16; }

    TMivoXMModule& M;
    TReadCursor& C;
    TLoadBudget FBudget;
    TSparseRows FRows;
    std::int32_t FInstruments = 0, FPatterns = 0, FOrders = 0;
    std::int64_t FInstrumentTable = 0, FPatternTable = 0;
    std::array<bool, kSlots> FUsed{};
};

bool TS3mReader::Read()
{
    if (C.Size < kHeaderBytes)
        return false;
    const std::uint8_t* h = C.Data;
    FOrders = Word(h + 0x20);
    FInstruments = Word(h + 0x22);
    FPatterns = Word(h + 0x24);
    // ST3 writes at most 256 orders, 99 instruments and 100 patterns: more is no S3M.
    if (FOrders > kOrderEntries || FInstruments > 255 || FPatterns > kMaxPatterns)
        return false;
    FInstrumentTable = kHeaderBytes + FOrders;
    FPatternTable = FInstrumentTable + 2 * FInstruments;
    const std::int64_t tablesEnd = FPatternTable + 2 * FPatterns;
    if (tablesEnd > C.Size)
        return false;

    M.FName = TrimName(TextField(h, 28));
    const std::uint16_t flags = Word(h + 0x26);
    M.FCreatedWith = Word(h + 0x28);
    M.FSignedSamples = Word(h + 0x2A) == 1;
    M.FAmigaLimits = (flags & 0x10) != 0;
    M.FFastVolumeSlides = (flags & 0x40) != 0 || M.FCreatedWith <= 0x1300;
    M.FHeaderGlobalVolume = h[0x30];
    M.FInitialGlobalVolume = M.FGlobalVolume = std::min<std::int32_t>(h[0x30], 64);
    M.FInitialSpeed = h[0x31] != 0 && h[0x31] != 255 ? h[0x31] : 6;
    M.FInitialTempo = h[0x32] >= 33 ? h[0x32] : 125;
    M.FSpeed = M.FInitialSpeed;
    M.FTempo = M.FInitialTempo;
    M.FMixingVolume = h[0x33] & 0x7F;
    M.FStereo = (h[0x33] & 0x80) != 0;
    M.FLinearSlides = false;
    // Trackers after ST3 (Impulse Tracker 0x3xxx, Schism 0x4xxx, OpenMPT 0x5xxx) write their own
    // effects into S3M files too; Impulse Tracker and Schism tune them as they tune their own songs.
    M.FRules = S3mRules(M.FFastVolumeSlides, M.FAmigaLimits, S3mWriter(M.FCreatedWith));
    M.FSongLength = FOrders;
    std::memcpy(M.FOrders.data(), h + kHeaderBytes, static_cast<std::size_t>(FOrders));
    ReadChannels(h, tablesEnd);

    // The patterns first: what the load's budget leaves for the samples after them is
    // what a file can spend naming the same sample data many times.
    for (std::int32_t p = 0; p < std::min(FPatterns, kMaxPatternIndex); ++p)
        ReadPattern(p, Pointer(FPatternTable, p));
    M.FSampleBank.resize(static_cast<std::size_t>(FInstruments));
    for (std::int32_t i = 0; i < FInstruments; ++i)
        if (!ReadInstrument(i + 1, Pointer(FInstrumentTable, i))) {
            M.FRefusal = "an S3M sample is packed in a way this engine does not read (only unpacked samples and "
                         "ModPlug's 4-bit ADPCM)";
            return false;
        }
    M.FFormat = TMivoXMFormat::S3m;
    M.FLoaded = true;
    return true;
}

// Slots 0..31: 0..7 left, 8..15 right, 16..29 AdLib, bit 7 disabled, 255 (and types past
// 29) unused. The pattern data addresses slots by index, so the channels run up to the
// last slot in use.
void TS3mReader::ReadChannels(const std::uint8_t* h, std::int64_t TablesEnd)
{
    // The default-pan table is there only when the header says so and its 32 bytes end
    // before the first block a parapointer reaches.
    std::int64_t first = C.Size;
    for (std::int32_t i = 0; i < FInstruments; ++i)
        if (const std::int64_t at = Pointer(FInstrumentTable, i); at > 0)
            first = std::min(first, at);
    for (std::int32_t p = 0; p < FPatterns; ++p)
        if (const std::int64_t at = Pointer(FPatternTable, p); at > 0)
            first = std::min(first, at);
    const bool panTable = h[0x35] == 0xFC && TablesEnd + 32 <= first;
    for (std::int32_t c = 0; c < kSlots; ++c) {
        const std::uint8_t setting = h[0x40 + c];
        const std::int32_t type = setting & 0x7F;
        TMivoXMChannelSetting& s = M.FChannelSettings[static_cast<std::size_t>(c)];
        if (setting == 255 || type > 29)
            continue;
        FUsed[static_cast<std::size_t>(c)] = true;
        M.FChannelCount = c + 1;
        s.Disabled = (setting & 0x80) != 0;
        s.Adlib = type >= 16;
        std::int32_t pan = type < 8 ? 3 : 12;
        if (panTable && (C.Data[TablesEnd + c] & 0x20))
            pan = C.Data[TablesEnd + c] & 15;
        s.Panning = M.FStereo ? pan * 17 : 128;
    }
}

bool TS3mReader::ReadInstrument(std::int32_t Index, std::int64_t At)
{
    if (At <= 0 || At + kInstrumentBytes > C.Size)
        return true; // no instrument: empty
    const std::uint8_t* h = C.Data + At;
    const std::int32_t type = h[0];
    auto& slot = M.FInstruments[static_cast<std::size_t>(Index)];
    slot = std::make_unique<TMivoXMInstrument>();
    TMivoXMInstrument& in = *slot;
    in.FName = TrimName(TextField(h + 0x30, 28));
    in.FUsesBank = true;
    in.FAdlib = type >= 2 && type <= 7;
    if (type != 1)
        return true; // an empty or AdLib instrument: nothing to play here
    auto& sampleSlot = M.FSampleBank[static_cast<std::size_t>(Index - 1)];
    sampleSlot = std::make_unique<TMivoXMSample>();
    TMivoXMSample& s = *sampleSlot;
    s.FName = in.FName;
    s.FHasPanning = false;
    s.FVolume = h[0x1C];
    const std::uint8_t sampleFlags = h[0x1F];
    s.FBits = (sampleFlags & 4) ? 16 : 8;
    s.FChannels = (sampleFlags & 2) ? 2 : 1;
    SetMiddleCRate(s, DWord(h + 0x20) & 0xFFFF); // ST3 reads only the low 16 bits
    const std::uint32_t length = DWord(h + 0x10);
    const std::uint32_t loopBegin = DWord(h + 0x14);
    const std::uint32_t loopEnd = DWord(h + 0x18);
    const std::int64_t data = (std::int64_t{h[0x0D]} << 16 | Word(h + 0x0E)) * 16;
    // The pack byte: 0 unpacked, 4 ModPlug's 4-bit ADPCM (8-bit mono only). Anything else
    // (ST3's own DP30ADPCM, 1, was never written and is described nowhere) refuses the file
    // rather than play the song with an instrument silent.
    const std::uint8_t pack = h[0x1E];
    const bool adpcm = pack == 4 && s.FBits == 8 && s.FChannels == 1;
    if (length > 0 && pack != 0 && !adpcm)
        return false;
    if (length > 0 && data > 0 && data < C.Size) {
        const std::int64_t unit = std::int64_t{s.FChannels} * 4; // bytes of values a frame
        const std::int64_t fits = std::max<std::int64_t>(FBudget.Left() / unit - 2 * kGuardValues, 0);
        const auto frames = static_cast<std::int32_t>(std::min({std::int64_t{length}, kMaxSampleValues / s.FChannels, fits}));
        C.Position = data;
        s.FLength = adpcm ? DecodeADPCM4(s, C, frames)
                          : DecodePcm(s, C, frames, {s.FBits, M.FSignedSamples, false, false, s.FChannels});
        FBudget.Spend(static_cast<std::int64_t>(s.FValues.capacity() * sizeof(std::int32_t)));
    }
    const std::int64_t end = std::min<std::int64_t>(loopEnd, s.FLength);
    if ((sampleFlags & 1) && loopBegin < end) {
        s.FLoop = true;
        s.FLoopStart = static_cast<std::int32_t>(loopBegin);
        s.FLoopLength = static_cast<std::int32_t>(end - loopBegin);
    }
    PrepareEnds(s);
    // Every key plays the instrument's sample, at the key's own pitch.
    for (std::size_t k = 0; k < in.FKeyboard.size(); ++k)
        in.FKeyboard[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(Index)};
    in.FKeySamples.fill(&s);
    return true;
}

// 64 rows of entries, each row ended by a zero byte. The stated length is not trusted
// (writers count it differently): reading stops after 64 rows or at the end of the file.
void TS3mReader::ReadPattern(std::int32_t Index, std::int64_t At)
{
    TMivoXMPattern& pattern = *M.FPatterns[static_cast<std::size_t>(Index)];
    FRows.Begin(FBudget.PatternsLeft());
    if (At > 0 && At + 2 <= C.Size) {
        C.Position = At + 2;
        while (FRows.Rows() < kRows && C.Remaining() > 0 && !FRows.Full()) {
            const std::uint8_t what = C.ReadByte();
            if (what == 0) {
                FRows.EndRow();
                continue;
            }
            std::uint8_t field[5] = {255, 0, 255, 0, 0};
            if (what & 0x20)
                C.ReadBytes(field, 2);
            if (what & 0x40)
                field[2] = C.ReadByte();
            if (what & 0x80)
                C.ReadBytes(field + 3, 2);
            const std::int32_t slot = what & 0x1F;
            if (!FUsed[static_cast<std::size_t>(slot)] || (what & 0xE0) == 0)
                continue;
            // A later entry for the same channel changes only the fields it carries.
            TMivoXMPatternNote& cell = FRows.Cell(slot);
            if (what & 0x20) {
                const std::int32_t octave = field[0] >> 4, semitone = field[0] & 15;
                cell.Note = field[0] == 255 ? 0 : field[0] == 254 ? kNoteCut : semitone < 12 ? octave * 12 + semitone + 1 : 0;
                cell.Instrument = field[1];
            }
            if ((what & 0x40) && field[2] != 255) {
                // 0..64 volume, 128..192 panning (ModPlug); what else is there counts as 64.
                const std::int32_t v = field[2];
                cell.Volume = kHasVolume | (v <= 64 || (v >= 128 && v <= 192) ? v : 64);
            }
            if (what & 0x80) {
                // The parameter stays even without a command (it feeds ST3's effect memory);
                // commands past Z are none.
                cell.Effect = field[3] <= 26 ? field[3] : 0;
                cell.Parameter = field[3] <= 26 ? field[4] : 0;
            }
        }
    }
    FBudget.SpendOnPatterns(FRows.Store(pattern, kRows));
}

} // namespace

bool HasS3mSignature(std::span<const std::uint8_t> File)
{
    return File.size() >= 0x60 && std::memcmp(File.data() + 0x2C, "SCRM", 4) == 0;
}

bool ReadS3m(TMivoXMModule& Module, TReadCursor& Cursor)
{
    if (!TS3mReader(Module, Cursor).Read()) {
        Module.Clear();
        return false;
    }
    return true;
}

} // namespace mivoxm
