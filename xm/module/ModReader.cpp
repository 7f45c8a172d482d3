// The MOD reader: Amiga-style modules with 31 samples and a format tag, or the older
// 15-sample layout without one. Sample k becomes instrument k with one sample in slot 0.
#include "xm/module/ModReader.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivoxm {
namespace {

constexpr std::array<std::int32_t, 60> kModPeriods{
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
    107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};

constexpr std::int32_t kHeader31 = kModHeader;
constexpr std::int32_t kHeader15 = 600;
constexpr std::int32_t kRows = 64;

bool Is(const std::uint8_t* p, const char* text) { return std::memcmp(p, text, 4) == 0; }
std::int32_t Digit(std::uint8_t c) { return std::int32_t{c} - 48; }

} // namespace

std::int32_t ModChannelsFromTag(const std::uint8_t t[4])
{
    std::int32_t count;
    if (Is(t, "M.K.") || Is(t, "M!K!") || Is(t, "M&K!") || Is(t, "N.T."))
        return 4;
    if (Is(t, "OCTA") || Is(t, "OKTA") || Is(t, "CD81") || Is(t, "WOW!"))
        return 8;
    if (t[0] == 'T' && t[1] == 'D' && t[2] == 'Z')
        count = Digit(t[3]);
    else if ((t[0] == 'F' && t[1] == 'L' && t[2] == 'T') || (t[0] == 'E' && t[1] == 'X' && t[2] == 'O'))
        count = Digit(t[3]);
    else if (t[1] == 'C' && t[2] == 'H' && t[3] == 'N')
        count = Digit(t[0]);
    else if (t[2] == 'C' && t[3] == 'N')
        count = Digit(t[0]) * 10 + Digit(t[1]);
    else if (t[2] == 'C' && t[3] == 'H')
        count = Digit(t[0]) * 10 + Digit(t[1]);
    else if (t[0] == 'E' && t[1] == 'X')
        count = Digit(t[2]) * 10 + Digit(t[3]);
    else
        return 0;
    if (count == 0)
        return 0;
    // Counts from characters that are not digits are refused rather than trusted.
    return (count >= 1 && count <= 99) ? count : -1;
}

std::int32_t ModPeriodToNote(std::int32_t Period)
{
    if (Period == 0)
        return 0;
    for (std::size_t i = 0; i < kModPeriods.size(); ++i)
        if (kModPeriods[i] <= Period)
            return 25 + static_cast<std::int32_t>(i);
    return 0;
}

std::optional<TModLayout> ModLayoutOf(std::span<const std::uint8_t, kModHeader> Head, std::int64_t FileSize)
{
    if (Head[1080] == 'P' && Head[1081] == 'P')
        return std::nullopt;
    std::int32_t channels = ModChannelsFromTag(&Head[1080]);
    if (channels < 0)
        return std::nullopt;
    TModLayout layout;
    layout.Tagged = channels != 0;
    const bool mk2 = Is(&Head[1080], "M!K!");
    layout.Samples = layout.Tagged ? 31 : 15;
    layout.HeaderSize = layout.Tagged ? kHeader31 : kHeader15;
    layout.SongAt = layout.Tagged ? 950 : 470;
    if (!layout.Tagged)
        channels = 4;
    std::int64_t sampleBytes = 0;
    for (std::int32_t k = 1; k <= layout.Samples; ++k)
        sampleBytes += BigWord(&Head[static_cast<std::size_t>(20 + (k - 1) * 30 + 22)]) * 2;

    // Pattern count: the highest order entry below 128, plus one.
    std::int32_t highest = 0;
    for (std::size_t i = 0; i < 128; ++i)
        if (Head[layout.SongAt + 2 + i] < 128)
            highest = std::max<std::int32_t>(highest, Head[layout.SongAt + 2 + i]);
    std::int32_t patterns = highest + 1;
    if (channels == 4 && std::int64_t{patterns} * 2048 + layout.HeaderSize + sampleBytes == FileSize)
        channels = 8;
    const std::uint32_t q = static_cast<std::uint32_t>(FileSize - layout.HeaderSize - sampleBytes) /
                            static_cast<std::uint32_t>(channels * 256);
    if (layout.Tagged && !mk2 && patterns > 64 && q < static_cast<std::uint32_t>(patterns))
        patterns = static_cast<std::int32_t>(q);
    // A tagged file must hold its patterns; its samples get what follows of them, and bytes
    // after the last sample are ignored. The untagged form has nothing but its exact size
    // to tell it from other data.
    const std::int64_t patternEnd = layout.HeaderSize + std::int64_t{patterns} * channels * 256;
    if (layout.Tagged ? FileSize < patternEnd : FileSize != patternEnd + sampleBytes)
        return std::nullopt;
    layout.Channels = channels;
    layout.Patterns = patterns;
    return layout;
}

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor)
{
    Module.FName.clear();
    Cursor.Position = 0;
    std::array<std::uint8_t, kHeader31> head;
    Cursor.ReadBytes(head.data(), kHeader31);
    const std::optional<TModLayout> layout = ModLayoutOf(head, Cursor.Size);
    if (!layout) {
        Module.Clear();
        return false;
    }
    const std::int32_t channels = layout->Channels;
    const std::int32_t samples = layout->Samples;
    const std::int32_t headerSize = layout->HeaderSize;
    const std::int32_t patterns = layout->Patterns;
    Module.FName = TextField(head.data(), 20);
    Module.FSongLength = head[layout->SongAt];
    Module.FRestartPosition = head[layout->SongAt + 1];
    std::memcpy(Module.FOrders.data(), &head[layout->SongAt + 2], 128);
    if (Module.FRestartPosition > Module.FSongLength)
        Module.FRestartPosition = 0;

    for (std::int32_t k = 1; k <= samples; ++k) {
        const std::uint8_t* h = &head[static_cast<std::size_t>(20 + (k - 1) * 30)];
        auto& instrument = Module.FInstruments[static_cast<std::size_t>(k)];
        instrument = std::make_unique<TMivoXMInstrument>();
        instrument->Clear();
        instrument->FFadeout = 65536;
        instrument->FVolumeEnvelope.FEnabled = false;
        instrument->FPanningEnvelope.FEnabled = false;
        instrument->FVibratoRate = 0;
        auto& sample = instrument->FSamples[0];
        sample = std::make_unique<TMivoXMSample>();
        sample->Clear();
        sample->FName = TextField(h, 22); // a MOD's sample is its instrument: both carry the name
        instrument->FName = sample->FName;
        sample->FBits = 8;
        sample->FChannels = 1;
        sample->FLength = BigWord(h + 22) * 2;
        sample->FLoopStart = BigWord(h + 26) * 2;
        sample->FLoopLength = BigWord(h + 28) * 2;
        sample->FLoop = false;
        const std::int32_t fine = std::min<std::int32_t>(h[24], 15);
        sample->FFinetune = ModFinetuneOfNibble(fine);
        sample->FVolume = h[25];
        sample->FPanning = 128;
        sample->FHasPanning = false;
    }

    for (std::int32_t g = 0; g < channels / 4; ++g) {
        constexpr std::array<std::int32_t, 4> pans{0, 255, 255, 0};
        for (std::int32_t c = 0; c < 4; ++c)
            Module.FChannels[static_cast<std::size_t>(4 * g + c)]->FDefaultPanning = pans[static_cast<std::size_t>(c)];
    }

    Cursor.Position = headerSize;
    for (std::int32_t p = 0; p < patterns; ++p) {
        TMivoXMPattern& pattern = *Module.FPatterns[static_cast<std::size_t>(p)];
        pattern.SetSize(kRows, channels);
        for (std::int32_t row = 0; row < kRows; ++row)
            for (std::int32_t c = 0; c < channels; ++c) {
                std::uint8_t b[4];
                Cursor.ReadBytes(b, 4);
                TMivoXMPatternNote cell;
                cell.Note = ModPeriodToNote((b[0] & 0x0F) << 8 | b[1]);
                cell.Instrument = (b[0] & 0xF0) | (b[2] >> 4);
                cell.Effect = b[2] & 0x0F;
                cell.Parameter = b[3];
                pattern.SetNote(row, c, cell);
            }
    }

    for (std::int32_t k = 1; k <= samples; ++k) {
        TMivoXMSample& s = *Module.FInstruments[static_cast<std::size_t>(k)]->FSamples[0];
        if (s.FLength < 2)
            continue;
        const std::int64_t start = Cursor.Position;
        char look[5];
        Cursor.ReadBytes(look, 5);
        const bool adpcm = std::memcmp(look, "ADPCM", 5) == 0;
        if (!adpcm)
            Cursor.Position = start;
        // A file that ends inside this sample leaves it the frames it holds.
        s.FLength = adpcm ? DecodeADPCM4(s, Cursor, s.FLength) : DecodePlain8(s, Cursor, s.FLength);
        if (s.FLength < 2) {
            SetDataLength(s, 0);
            s.FLength = s.FLoopStart = s.FLoopLength = 0;
            continue;
        }
        if (s.FLength < s.FLoopStart)
            s.FLoopStart = s.FLoopLength = 0;
        if (s.FLoopStart + s.FLoopLength > s.FLength) {
            s.FLoopLength = s.FLength - s.FLoopStart;
            if (s.FLoopLength < 2)
                s.FLoopLength = 2;
        }
        s.FLoop = s.FLoopLength > 2;
        PrepareEnds(s);
    }

    Module.FChannelCount = channels;
    Module.FLinearSlides = false;
    Module.FFormat = TMivoXMFormat::Mod;
    Module.FLoaded = true;
    return true;
}

} // namespace mivoxm
