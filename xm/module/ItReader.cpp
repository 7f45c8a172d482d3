// The IT reader (Impulse Tracker 2.x): the header with channel panning and volume, the
// order list with its skip (254) and end (255) markers, edit history and MIDI macro
// block, the song message, sample headers and data (PCM in every stored form, IT 2.14 and
// 2.15 compression), instruments in the old (IT 1.xx) and new forms, and packed patterns,
// all reached through 32-bit file offsets.
#include "xm/module/ModuleReaders.h"

#include "xm/module/ItCompression.h"
#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"
#include "xm/module/SparseRows.h"

#include <algorithm>
#include <cstring>

namespace mivoxm {
namespace {

constexpr std::int64_t kHeaderBytes = 0xC0;
// IT's fade level counts 1024 for full volume: one of its units is 64 of kFadeoutFull.
constexpr std::int32_t kItFadeUnit = kFadeoutFull / 1024;
constexpr std::int64_t kSampleBytes = 80;
constexpr std::int64_t kNewInstrumentBytes = 0x226; // up to the end of the third envelope
// ReadInstrument checks an instrument against whichever size applies to its layout, so a truncated
// IMPI block is skipped instead of being read past the end of the file.
constexpr std::int64_t kOldInstrumentBytes = 0x22A; // up to the end of the node list
// The channel count that the header's pan and volume tables cover, and the channels that a pattern
// entry's channel byte can reach through (b - 1) & 63.
constexpr std::int32_t kChannels = 64;
// A pattern header with more rows than this, or with zero rows, makes ReadPattern store the
// pattern with 0 rows.
constexpr std::int32_t kMaxRows = 1024;
// The row count given to a pattern whose pointer is 0, or whose 8-byte header would run past the
// file.
constexpr std::int32_t kEmptyPatternRows = 64;
constexpr std::int32_t kMaxPatternIndex = 254; // order values 254 and 255 are markers
// The engine's note 49 (C-4) stands for IT's C-5 (key 60).
constexpr std::int32_t kKeyOfEngineNote = 11;

// IT's names are fixed fields in which a zero can stand between words: zeros read as
// blanks, trailing blanks go.
std::string FixedName(const std::uint8_t* p, std::size_t Width)
{
    // The copy takes exactly Width bytes, so a name with no terminator still stays in bounds.
    // Blanks and control bytes (<= 32) at the end are trimmed.
    std::string name(reinterpret_cast<const char*>(p), Width);
    std::replace(name.begin(), name.end(), '\0', ' ');
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32)
        name.pop_back();
    return name;
}

// Reads one IT file from the cursor into the module. Read takes the counts and pointer-table
// offsets from the header, and the other members index through them. FBudget is shared by the
// patterns and then the samples, in that order.
class TItReader {
public:
    TItReader(TMivoXMModule& Module, TReadCursor& Cursor) : M(Module), C(Cursor), FBudget(Cursor.Size) {}
    bool Read();

private:
    // Entry i of a table of 4-byte pointers. It is in bounds only because Read has already checked
    // that all three tables end within the file.
    std::int64_t Pointer(std::int64_t TableAt, std::int32_t i) const { return DWord(C.Data + TableAt + 4 * i); }
    void ReadChannels(const std::uint8_t* h);
    void ReadExtras(const std::uint8_t* h, std::int64_t TablesEnd);
    void ReadMessage(const std::uint8_t* h);
    void ReadSample(std::int32_t Index, std::int64_t At);
    void ReadInstrument(std::int32_t Index, std::int64_t At);
    void ReadEnvelope(TMivoXMEnvelope& Envelope, const std::uint8_t* p, std::int32_t Low, std::int32_t High);
    void ReadPattern(std::int32_t Index, std::int64_t At);
    void SampleInstruments();

    TMivoXMModule& M;
    TReadCursor& C;
    TLoadBudget FBudget;
    TSparseRows FRows;
    std::int32_t FOrders = 0, FInstruments = 0, FSamples = 0, FPatterns = 0;
    // Byte offsets of the three pointer tables. They lie back to back after the order list, and
    // Read computes them.
    std::int64_t FInstrumentTable = 0, FSampleTable = 0, FPatternTable = 0;
};

bool TItReader::Read()
{
    // A file shorter than the fixed header fails here, and ReadIt then clears the module.
    if (C.Size < kHeaderBytes)
        return false;
    const std::uint8_t* h = C.Data;
    FOrders = Word(h + 0x20);
    FInstruments = Word(h + 0x22);
    FSamples = Word(h + 0x24);
    FPatterns = Word(h + 0x26);
    // The tables follow the order bytes. For example, with 100 orders, 10 instruments, 20 samples
    // and 5 patterns, they start at 292, 332 and 412, and they end at 432.
    FInstrumentTable = kHeaderBytes + FOrders;
    FSampleTable = FInstrumentTable + 4 * std::int64_t{FInstruments};
    FPatternTable = FSampleTable + 4 * std::int64_t{FSamples};
    const std::int64_t tablesEnd = FPatternTable + 4 * std::int64_t{FPatterns};
    // This bounds the tables only. Each reader checks the offsets that the tables hold before
    // using them.
    if (tablesEnd > C.Size)
        return false;

    M.FName = FixedName(h + 4, 26);
    M.FCreatedWith = Word(h + 0x28);
    M.FCompatibleWith = Word(h + 0x2A);
    const std::uint16_t flags = Word(h + 0x2C);
    M.FStereo = (flags & 0x01) != 0;
    M.FInstrumentMode = (flags & 0x04) != 0;
    M.FLinearSlides = (flags & 0x08) != 0;
    M.FOldEffects = (flags & 0x10) != 0;
    M.FCompatibleGxx = (flags & 0x20) != 0;
    M.FExtendedFilterRange = (flags & 0x1000) != 0;
    // Volumes above 128 are capped, and the same value serves as both the header's and the
    // starting global volume.
    M.FHeaderGlobalVolume = std::min<std::int32_t>(h[0x30], 128);
    M.FInitialGlobalVolume = M.FGlobalVolume = M.FHeaderGlobalVolume;
    M.FMixingVolume = std::min<std::int32_t>(h[0x31], 128);
    // A speed of 0 would never advance a row, so it falls back to 6.
    M.FInitialSpeed = h[0x32] != 0 ? h[0x32] : 6;
    // Impulse Tracker keeps a header tempo from 31 (0x1F) up; below, 125.
    M.FInitialTempo = h[0x33] >= 31 ? h[0x33] : 125;
    M.FSpeed = M.FInitialSpeed;
    M.FTempo = M.FInitialTempo;
    M.FPanSeparation = std::min<std::int32_t>(h[0x34], 128);
    // The rules are built from flags read just above, so this line must follow them.
    M.FRules = ItRules(M.FOldEffects, M.FCompatibleGxx, !M.FInstrumentMode);
    M.FSongLength = std::min(FOrders, kOrderEntries);
    // The order bytes are copied as stored, including the 254 skip and 255 end markers, up to
    // kOrderEntries of them.
    std::memcpy(M.FOrders.data(), h + kHeaderBytes, static_cast<std::size_t>(M.FSongLength));
    ReadChannels(h);
    ReadExtras(h, tablesEnd);
    ReadMessage(h);

    // The patterns first: what the load's budget leaves for the samples after them is
    // what a file can spend naming the same sample data many times.
    for (std::int32_t p = 0; p < std::min(FPatterns, kMaxPatternIndex); ++p)
        ReadPattern(p, Pointer(FPatternTable, p));
    // Samples 1..255 (a cell's instrument byte reaches no further).
    M.FSampleBank.resize(static_cast<std::size_t>(std::min(FSamples, 255)));
    // Table entry k holds sample k + 1, and ReadSample stores it at bank slot k.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(M.FSampleBank.size()); ++k)
        ReadSample(k + 1, Pointer(FSampleTable, k));
    // Both branches run after the bank is filled, since instruments hold pointers into it.
    if (M.FInstrumentMode) {
        // Instruments are stored at their 1-based number in FInstruments, so this loop never fills
        // slot 0.
        for (std::int32_t i = 0; i < std::min(FInstruments, 255); ++i)
            ReadInstrument(i + 1, Pointer(FInstrumentTable, i));
    } else {
        SampleInstruments();
    }
    M.FFormat = TMivoXMFormat::It;
    M.FLoaded = true;
    return true;
}

void TItReader::ReadChannels(const std::uint8_t* h)
{
    for (std::int32_t c = 0; c < kChannels; ++c) {
        TMivoXMChannelSetting& s = M.FChannelSettings[static_cast<std::size_t>(c)];
        // The low 7 bits hold the pan (0..64, with 100 for surround), and bit 7 disables the
        // channel.
        const std::int32_t pan = h[0x40 + c] & 0x7F;
        s.Disabled = (h[0x40 + c] & 0x80) != 0;
        s.Surround = pan == 100;
        // The pan is scaled by 4 and capped at 255. For example, 32 gives 128 and 64 gives 255;
        // stored values 65..127 other than 100 are first clamped to 64.
        s.Panning = s.Surround ? 128 : std::min(std::min(pan, 64) * 4, 255);
        s.Volume = std::min<std::int32_t>(h[0x80 + c], 64);
    }
}

// After the pointer tables: the edit history (when the header says so and its entries
// end before the first block a pointer reaches), then the MIDI macro block.
void TItReader::ReadExtras(const std::uint8_t* h, std::int64_t TablesEnd)
{
    // Bit 0x01 of the special word marks the message (see ReadMessage), 0x02 the edit history, and
    // 0x08 the MIDI macro block.
    const std::uint16_t special = Word(h + 0x2E);
    // This finds the lowest offset that any instrument, sample or pattern pointer reaches at or
    // past the tables, or the file size if there is none. Pointers below the tables, such as 0 for
    // an absent block, are ignored.
    std::int64_t first = C.Size;
    for (std::int64_t at = FInstrumentTable; at < TablesEnd; at += 4)
        if (const std::int64_t p = DWord(C.Data + at); p >= TablesEnd)
            first = std::min(first, p);
    std::int64_t at = TablesEnd;
    if ((special & 0x02) && at + 2 <= first) {
        // The history is a count word plus 8 bytes per entry, so 3 entries take 26 bytes. If they
        // would overrun the first block, at stays at the tables' end and the MIDI block is sought
        // there.
        const std::int64_t end = at + 2 + 8 * std::int64_t{Word(C.Data + at)};
        if (end <= first)
            at = end;
    }
    // The macro block is bounded by the file size only, not by the first pointed-to block.
    if ((special & 0x08) && at + kMidiConfigBytes <= C.Size) {
        const std::uint8_t* block = C.Data + at;
        // The block is taken only when every byte is zero or printable ASCII. Otherwise
        // FMidiConfig and FMidiConfigLoaded keep whatever values they had.
        const bool text = std::all_of(block, block + kMidiConfigBytes, [](std::uint8_t b) { return b == 0 || (b >= 32 && b < 127); });
        if (text) {
            std::memcpy(M.FMidiConfig.data(), block, kMidiConfigBytes);
            M.FMidiConfigLoaded = true;
        }
    }
}

void TItReader::ReadMessage(const std::uint8_t* h)
{
    if (!(Word(h + 0x2E) & 0x01))
        return;
    // The offset comes from 0x38 and the length from 0x36. If the offset lies past the file, end
    // is below at and nothing is read.
    const std::int64_t at = DWord(h + 0x38);
    const std::int64_t end = std::min<std::int64_t>(at + Word(h + 0x36), C.Size);
    for (std::int64_t i = at; i < end; ++i) {
        const char c = static_cast<char>(C.Data[i]);
        // The message stops at its first zero byte, and carriage returns become line feeds.
        if (c == '\0')
            break;
        M.FMessage.push_back(c == '\r' ? '\n' : c);
    }
}

void TItReader::ReadSample(std::int32_t Index, std::int64_t At)
{
    // A pointer of 0, a header past the file, or a missing IMPS tag leaves the bank slot null.
    if (At <= 0 || At + kSampleBytes > C.Size || std::memcmp(C.Data + At, "IMPS", 4) != 0)
        return; // no header: an empty sample
    const std::uint8_t* h = C.Data + At;
    auto& slot = M.FSampleBank[static_cast<std::size_t>(Index - 1)];
    slot = std::make_unique<TMivoXMSample>();
    TMivoXMSample& s = *slot;
    const std::uint8_t flags = h[0x12];
    const std::uint8_t convert = h[0x2E];
    s.FName = FixedName(h + 0x14, 26);
    s.FGlobalVolume = std::min<std::int32_t>(h[0x11], 64);
    s.FVolume = std::min<std::int32_t>(h[0x13], 64);
    s.FHasPanning = (h[0x2F] & 0x80) != 0;
    // This uses the same scaling as the channel pan. Bit 7 says the sample sets a pan, and the low
    // 7 bits are clamped to 64 and multiplied by 4, capped at 255.
    s.FPanning = std::min(std::min(h[0x2F] & 0x7F, 64) * 4, 255);
    // Flag bit 1 selects 16-bit data and bit 2 selects stereo. Bit 3 (compression) is tested
    // below.
    s.FBits = (flags & 0x02) ? 16 : 8;
    s.FChannels = (flags & 0x04) ? 2 : 1;
    SetMiddleCRate(s, DWord(h + 0x3C));
    s.FVibratoSpeed = std::min<std::int32_t>(h[0x4C], 64);
    s.FVibratoDepth = std::min<std::int32_t>(h[0x4D], 64);
    s.FVibratoRate = std::min<std::int32_t>(h[0x4E], 64);
    s.FVibratoType = h[0x4F] & 3;
    const std::uint32_t length = DWord(h + 0x30);
    const std::int64_t data = DWord(h + 0x48);
    // ADPCM is recognised only when the data is 8-bit and uncompressed and its convert byte is
    // 0xFF.
    const bool adpcm = convert == 0xFF && s.FBits == 8 && !(flags & 0x08); // ModPlug's 4-bit ADPCM
    // Flag bit 0 says sample data is present, and its offset must lie in the file. Otherwise
    // FLength stays 0, and no loop can be set below.
    if ((flags & 0x01) && length > 0 && data > 0 && data < C.Size) {
        const std::int64_t unit = std::int64_t{s.FChannels} * 4; // bytes of values a frame
        const std::int64_t fits = std::max<std::int64_t>(FBudget.Left() / unit - 2 * kGuardValues, 0);
        // The frames decoded are the least of the stored length, the per-channel share of
        // kMaxSampleValues, and what the budget holds at 4 bytes per value once the guard values
        // are taken off. An exhausted budget gives 0 frames.
        const auto frames = static_cast<std::int32_t>(std::min({std::int64_t{length}, kMaxSampleValues / s.FChannels, fits}));
        // Each decoder reads from the cursor, starting here.
        C.Position = data;
        if (flags & 0x08) {
            // The third layout field comes from convert bit 0x04, which marks the IT 2.15 form of
            // compression.
            s.FLength = DecodeItCompressed(s, C, frames, {s.FBits == 16, (convert & 0x04) != 0, s.FChannels});
        } else if (adpcm) {
            // The ADPCM decoder writes one channel, so a stereo flag is overridden.
            s.FChannels = 1;
            s.FLength = DecodeADPCM4(s, C, frames);
        } else {
            // This is the PCM layout from the convert byte: bit 0 signed, bit 1 big-endian, bit 2
            // delta-coded.
            const TPcmLayout layout{s.FBits, (convert & 0x01) != 0, (convert & 0x02) != 0, (convert & 0x04) != 0, s.FChannels};
            s.FLength = DecodePcm(s, C, frames, layout);
        }
        // The budget is charged with the allocation's capacity, not the frame count, so the guard
        // values and any spare capacity count too.
        FBudget.Spend(static_cast<std::int64_t>(s.FValues.capacity() * sizeof(std::int32_t)));
    }
    // A loop plays only when its flag is set and it lies in the frames held.
    auto loop = [&](std::uint32_t Begin, std::uint32_t End, bool On, bool& Flag, std::int32_t& Start, std::int32_t& Length) {
        // The loop end is cut to the frames actually held, and a loop is kept only when its start
        // lies before that end. For example, 100..5000 over 3000 held frames becomes start 100,
        // length 2900, while a start of 3000 sets no loop.
        const std::int64_t end = std::min<std::int64_t>(End, s.FLength);
        if (On && Begin < end) {
            Flag = true;
            Start = static_cast<std::int32_t>(Begin);
            Length = static_cast<std::int32_t>(end - Begin);
        }
    };
    loop(DWord(h + 0x34), DWord(h + 0x38), (flags & 0x10) != 0, s.FLoop, s.FLoopStart, s.FLoopLength);
    loop(DWord(h + 0x40), DWord(h + 0x44), (flags & 0x20) != 0, s.FSustainLoop, s.FSustainStart, s.FSustainLength);
    // Ping-pong counts only when the loop itself was kept.
    s.FPingPong = s.FLoop && (flags & 0x40);
    s.FSustainPingPong = s.FSustainLoop && (flags & 0x80);
    // This runs once FLength and both loops are final.
    PrepareEnds(s);
}

// The envelope layout is a flags byte, a node count, loop start and end, sustain start and end,
// then 3-byte nodes holding a signed value and a 16-bit tick.
void TItReader::ReadEnvelope(TMivoXMEnvelope& e, const std::uint8_t* p, std::int32_t Low, std::int32_t High)
{
    e.FEnabled = (p[0] & 0x01) != 0;
    e.FLoop = (p[0] & 0x02) != 0;
    e.FSustain = (p[0] & 0x04) != 0;
    e.FCarry = (p[0] & 0x08) != 0;
    e.FFilter = (p[0] & 0x80) != 0;
    // Nodes beyond the 25 slots are not read.
    e.FCount = std::min<std::int32_t>(p[1], kEnvelopePoints);
    e.FLoopStart = p[2];
    e.FLoopEnd = p[3];
    e.FSustainPoint = p[4];
    e.FSustainEnd = p[5];
    std::int32_t previous = 0;
    for (std::int32_t k = 0; k < e.FCount; ++k) {
        const std::uint8_t* node = p + 6 + 3 * k;
        // Ticks never go back.
        previous = std::max<std::int32_t>(previous, Word(node + 1));
        // For example, stored ticks 0, 10, 5, 20 become 0, 10, 10, 20. A value is taken as a
        // signed byte and clamped to Low..High.
        e.FPoints[static_cast<std::size_t>(k)] = {previous, std::clamp<std::int32_t>(static_cast<std::int8_t>(node[0]), Low, High)};
    }
    // A loop or sustain range that is reversed, or that reaches past the nodes held, is switched
    // off, while its indexes stay as stored.
    if (e.FLoopStart > e.FLoopEnd || e.FLoopEnd >= e.FCount)
        e.FLoop = false;
    if (e.FSustainPoint > e.FSustainEnd || e.FSustainEnd >= e.FCount)
        e.FSustain = false;
    if (e.FCount == 0)
        e.FEnabled = false;
}

void TItReader::ReadInstrument(std::int32_t Index, std::int64_t At)
{
    // The layout is chosen by the header's compatible-with version: below 0x0200 means the old
    // form.
    const bool old = M.FCompatibleWith < 0x0200;
    if (At <= 0 || At + (old ? kOldInstrumentBytes : kNewInstrumentBytes) > C.Size || std::memcmp(C.Data + At, "IMPI", 4) != 0)
        return; // no instrument
    const std::uint8_t* h = C.Data + At;
    // Unlike the sample bank, instruments are indexed directly by their 1-based number.
    auto& slot = M.FInstruments[static_cast<std::size_t>(Index)];
    slot = std::make_unique<TMivoXMInstrument>();
    TMivoXMInstrument& in = *slot;
    in.FName = FixedName(h + 0x20, 26);
    in.FUsesBank = true;
    // New-note-action values above 3 fall back to Cut.
    auto nna = [](std::int32_t v) { return static_cast<TMivoXMNewNoteAction>(v <= 3 ? v : 0); };
    if (old) {
        // IT 1.xx: the volume envelope as nodes, fade-out against 512, a duplicate-note
        // check that cuts; nothing else.
        const std::uint8_t flags = h[0x11];
        in.FNewNoteAction = nna(h[0x1A]);
        // In the old form, duplicate checking is either off or, for a value of 1, a note check
        // that cuts.
        if (h[0x1B] == 1) {
            in.FDuplicateCheck = TMivoXMDuplicateCheck::Note;
            in.FDuplicateAction = TMivoXMDuplicateAction::Cut;
        }
        // The old fade-out counts against 512, so it is doubled onto the 1024 scale. For example,
        // 256 becomes 512, giving 512 * kItFadeUnit; the result is capped at full.
        in.FFadeout = std::min(2 * Word(h + 0x18), 1024) * kItFadeUnit;
        TMivoXMEnvelope& e = in.FVolumeEnvelope;
        std::int32_t previous = 0;
        // Each node is a tick byte and a value byte. The list ends at a tick of 0xFF or at 25
        // nodes, ticks are made non-decreasing, and values are capped at 64.
        while (e.FCount < 25 && h[0x1F8 + 2 * e.FCount] != 0xFF) {
            const std::uint8_t* node = h + 0x1F8 + 2 * e.FCount;
            previous = std::max<std::int32_t>(previous, node[0]);
            e.FPoints[static_cast<std::size_t>(e.FCount++)] = {previous, std::min<std::int32_t>(node[1], 64)};
        }
        e.FEnabled = (flags & 1) && e.FCount > 0;
        // The loop and sustain ranges are checked against the node count just read.
        e.FLoop = (flags & 2) && h[0x12] <= h[0x13] && h[0x13] < e.FCount;
        e.FSustain = (flags & 4) && h[0x14] <= h[0x15] && h[0x15] < e.FCount;
        e.FLoopStart = h[0x12];
        e.FLoopEnd = h[0x13];
        e.FSustainPoint = h[0x14];
        e.FSustainEnd = h[0x15];
    } else {
        in.FNewNoteAction = nna(h[0x11]);
        // Out-of-range check and action values fall back to 0.
        in.FDuplicateCheck = static_cast<TMivoXMDuplicateCheck>(h[0x12] <= 3 ? h[0x12] : 0);
        in.FDuplicateAction = static_cast<TMivoXMDuplicateAction>(h[0x13] <= 2 ? h[0x13] : 0);
        in.FFadeout = std::min<std::int32_t>(Word(h + 0x14), 1024) * kItFadeUnit;
        in.FPitchPanSeparation = std::clamp<std::int32_t>(static_cast<std::int8_t>(h[0x16]), -32, 32);
        in.FPitchPanCenter = std::min<std::int32_t>(h[0x17], 119);
        in.FGlobalVolume = std::min<std::int32_t>(h[0x18], 128);
        // Bit 7 means the instrument sets no default pan, stored as -1.
        in.FDefaultPanning = (h[0x19] & 0x80) ? -1 : std::min<std::int32_t>(h[0x19], 64);
        in.FRandomVolume = std::min<std::int32_t>(h[0x1A], 100);
        in.FRandomPanning = std::min<std::int32_t>(h[0x1B], 64);
        // For cutoff and resonance, bit 7 marks the value as in use; without it the result is -1.
        in.FFilterCutoff = (h[0x3A] & 0x80) ? h[0x3A] & 0x7F : -1;
        in.FFilterResonance = (h[0x3B] & 0x80) ? h[0x3B] & 0x7F : -1;
        in.FMidiChannel = h[0x3C];
        in.FMidiProgram = h[0x3D];
        in.FMidiBank = Word(h + 0x3E);
        ReadEnvelope(in.FVolumeEnvelope, h + 0x130, 0, 64);
        ReadEnvelope(in.FPanningEnvelope, h + 0x182, -32, 32);
        ReadEnvelope(in.FPitchEnvelope, h + 0x1D4, -32, 32);
        // The filter bit means something only on the third envelope, so it is cleared on the other
        // two.
        in.FVolumeEnvelope.FFilter = in.FPanningEnvelope.FFilter = false;
    }
    // The keyboard: a key that names a note past B-9 plays its own; a sample past the
    // bank plays nothing.
    for (std::size_t k = 0; k < in.FKeyboard.size(); ++k) {
        // The keyboard holds 120 pairs from 0x40: a note byte, then a sample byte.
        const std::uint8_t note = h[0x40 + 2 * k], sample = h[0x41 + 2 * k];
        in.FKeyboard[k] = {note <= 119 ? note : static_cast<std::uint8_t>(k),
                           sample <= M.FSampleBank.size() ? sample : std::uint8_t{0}};
    }
    for (std::size_t n = 0; n < in.FKeySamples.size(); ++n) {
        // Engine note n + 1 maps to key n + 12, so engine note 49 (n = 48) reads key 60. The
        // highest, n = 95, reads key 107.
        const std::int32_t sample = in.FKeyboard[n + 1 + kKeyOfEngineNote].Sample; // engine note n + 1
        // These pointers do not own the samples. A key whose bank slot is empty, or that names no
        // sample, yields null.
        in.FKeySamples[n] = sample > 0 ? M.FSampleBank[static_cast<std::size_t>(sample - 1)].get() : nullptr;
    }
}

// Sample mode: the instrument column names a sample; each gets an instrument of its own
// that plays it on every key.
void TItReader::SampleInstruments()
{
    for (std::size_t k = 0; k < M.FSampleBank.size(); ++k) {
        const TMivoXMSample* sample = M.FSampleBank[k].get();
        if (!sample)
            continue;
        // Instrument k + 1 wraps bank slot k, so a cell's instrument byte selects the sample of
        // the same number.
        auto& in = M.FInstruments[k + 1];
        in = std::make_unique<TMivoXMInstrument>();
        in->FName = sample->FName;
        in->FUsesBank = true;
        for (std::size_t key = 0; key < in->FKeyboard.size(); ++key)
            in->FKeyboard[key] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(k + 1)};
        in->FKeySamples.fill(sample);
    }
}

// Rows of entries, each row ended by a zero byte; an entry's mask says which fields it
// holds and which repeat the channel's last value.
void TItReader::ReadPattern(std::int32_t Index, std::int64_t At)
{
    // The module creates every pattern object at construction, so this pointer is never null.
    TMivoXMPattern& pattern = *M.FPatterns[static_cast<std::size_t>(Index)];
    // Each pattern starts fresh rows, limited by what the budget leaves for patterns.
    FRows.Begin(FBudget.PatternsLeft());
    std::int32_t rows = kEmptyPatternRows;
    if (At > 0 && At + 8 <= C.Size) {
        const std::uint8_t* h = C.Data + At;
        // The header holds the packed byte length at 0 and the row count at 2. Packed data starts
        // 8 bytes in.
        rows = Word(h + 2);
        if (rows == 0 || rows > kMaxRows)
            rows = 0; // no such pattern: the order list skips it
        // The packed data is cut at the file's end.
        const std::int64_t end = std::min<std::int64_t>(At + 8 + Word(h), C.Size);
        C.Position = At + 8;
        // These hold each channel's last mask and values. They carry across rows but start at zero
        // for each pattern.
        std::array<std::uint8_t, kChannels> mask{}, note{}, instrument{}, volume{}, command{}, parameter{};
        // Reading stops at the declared rows, at the end of the packed data, or when the row store
        // reports full.
        while (FRows.Rows() < rows && C.Position < end && !FRows.Full()) {
            const std::uint8_t b = C.ReadByte();
            if (b == 0) {
                FRows.EndRow();
                continue;
            }
            // The channel is (b - 1) & 63, so it wraps into 0..63. For example, 0x81 gives channel
            // 0, and bit 7 then says a new mask follows.
            const auto ch = static_cast<std::size_t>((b - 1) & 63);
            // Without bit 7, the channel's previous mask is used again.
            if (b & 0x80)
                mask[ch] = C.ReadByte();
            const std::uint8_t m = mask[ch];
            // The mask's low bits read new values, and its high bits (0x10..0x80) reuse the
            // channel's stored values without reading.
            if (m & 0x01)
                note[ch] = C.ReadByte();
            if (m & 0x02)
                instrument[ch] = C.ReadByte();
            if (m & 0x04)
                volume[ch] = C.ReadByte();
            if (m & 0x08) {
                command[ch] = C.ReadByte();
                parameter[ch] = C.ReadByte();
            }
            TMivoXMPatternNote& cell = FRows.Cell(static_cast<std::int32_t>(ch));
            // The cell is cleared first, so only the fields the mask names are set.
            cell = {};
            if (m & 0x11) {
                const std::int32_t n = note[ch];
                // Notes 0..119 become 1..120 (key 60 becomes 61). 254 cuts, 255 is note-off, and
                // any other value fades.
                cell.Note = n <= 119 ? n + 1 : n == 254 ? kNoteCut : n == 255 ? kNoteOff : kNoteFade;
            }
            if (m & 0x22)
                cell.Instrument = instrument[ch];
            if (m & 0x44)
                cell.Volume = kHasVolume | volume[ch];
            // Commands above 26 are dropped along with their parameter.
            if ((m & 0x88) && command[ch] <= 26) {
                cell.Effect = command[ch];
                cell.Parameter = parameter[ch];
            }
            // The module's channel count grows to the highest channel that any entry names.
            M.FChannelCount = std::max(M.FChannelCount, static_cast<std::int32_t>(ch) + 1);
        }
    }
    // The cost that Store returns for this pattern is charged to the pattern budget.
    FBudget.SpendOnPatterns(FRows.Store(pattern, rows));
}

} // namespace

bool HasItSignature(std::span<const std::uint8_t> File)
{
    // The file must hold the IMPM tag and a whole 0xC0-byte header.
    return File.size() >= 0xC0 && std::memcmp(File.data(), "IMPM", 4) == 0;
}

bool ReadIt(TMivoXMModule& Module, TReadCursor& Cursor)
{
    // A failed read clears the module, so no partly read song stays loaded.
    if (!TItReader(Module, Cursor).Read()) {
        Module.Clear();
        return false;
    }
    return true;
}

} // namespace mivoxm
