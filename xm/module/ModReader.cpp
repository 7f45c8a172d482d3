// The MOD reader: Amiga-style modules with 31 samples and a format tag, or the older
// 15-sample layout without one, laid out as ModLayoutOf finds. Sample k becomes instrument
// k with one sample in slot 0.
#include "xm/module/ModReader.h"
#include "xm/module/ModuleReaders.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ModLayout.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"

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

constexpr std::int32_t kRows = 64;

// Ultimate Soundtracker, the first of the 15-sample trackers, had two effects: 1xy an
// arpeggio and 2xy a pitch bend (up by x a tick, else down by y). Its successors kept the
// layout and took ProTracker's meanings (1xx and 2xx the portamentos, 0xy the arpeggio), so
// a 15-sample file is read as Ultimate Soundtracker's only when its patterns use 1 and 2 and
// nothing a successor had: no other effect, no 0xy with a parameter.
bool UsesUltimateSoundtrackerEffects(const TMivoXMModule& Module, std::int32_t Patterns, std::int32_t Channels)
{
    bool bends = false;
    for (std::int32_t p = 0; p < Patterns; ++p)
        for (std::int32_t row = 0; row < kRows; ++row)
            for (std::int32_t c = 0; c < Channels; ++c) {
                const TMivoXMPatternNote cell = Module.FPatterns[static_cast<std::size_t>(p)]->GetNote(row, c);
                if (cell.Effect > 2 || (cell.Effect == 0 && cell.Parameter != 0))
                    return false;
                bends |= cell.Effect != 0;
            }
    return bends;
}

// The same sounds in the effects the engine plays: 1xy the arpeggio 0xy; 2xy a portamento
// up by x (1 0x) when x is set, else down by y (2 0y).
void TranslateUltimateSoundtrackerEffects(TMivoXMModule& Module, std::int32_t Patterns, std::int32_t Channels)
{
    for (std::int32_t p = 0; p < Patterns; ++p)
        for (std::int32_t row = 0; row < kRows; ++row)
            for (std::int32_t c = 0; c < Channels; ++c) {
                TMivoXMPattern& pattern = *Module.FPatterns[static_cast<std::size_t>(p)];
                TMivoXMPatternNote cell = pattern.GetNote(row, c);
                if (cell.Effect == 1) {
                    cell.Effect = 0;
                } else if (cell.Effect == 2) {
                    const std::int32_t up = cell.Parameter >> 4, down = cell.Parameter & 0x0F;
                    cell.Effect = up != 0 ? 1 : 2;
                    cell.Parameter = up != 0 ? up : down;
                } else {
                    continue;
                }
                pattern.SetNote(row, c, cell);
            }
}

} // namespace

std::int32_t ModPeriodToNote(std::int32_t Period)
{
    if (Period == 0)
        return 0;
    for (std::size_t i = 0; i < kModPeriods.size(); ++i)
        if (kModPeriods[i] <= Period)
            return 25 + static_cast<std::int32_t>(i);
    return 0;
}

bool HasModLayout(std::span<const std::uint8_t> File) { return ModLayoutOf(File).has_value(); }

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor)
{
    Module.FName.clear();
    const std::optional<TModLayout> found = ModLayoutOf({Cursor.Data, static_cast<std::size_t>(Cursor.Size)});
    if (!found) {
        Module.Clear();
        return false;
    }
    const TModLayout& layout = *found;
    const std::int32_t channels = layout.Channels;
    Cursor.Position = 0;
    std::array<std::uint8_t, 1084> head{};
    Cursor.ReadBytes(head.data(), layout.HeaderSize);
    const auto songAt = static_cast<std::size_t>(layout.SongAt);
    Module.FName = TextField(head.data(), 20);
    Module.FSongLength = head[songAt];
    Module.FRestartPosition = head[songAt + 1];
    std::memcpy(Module.FOrders.data(), &head[songAt + 2], 128);
    if (layout.HalveOrders)
        for (std::size_t i = 0; i < 128; ++i)
            if (Module.FOrders[i] < 128)
                Module.FOrders[i] = static_cast<std::uint8_t>(Module.FOrders[i] / 2);
    if (Module.FRestartPosition > Module.FSongLength)
        Module.FRestartPosition = 0;

    for (std::int32_t k = 1; k <= layout.Samples; ++k) {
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
            Module.FChannelSettings[static_cast<std::size_t>(4 * g + c)].Panning = pans[static_cast<std::size_t>(c)];
    }

    // The pattern data, row after row; a pattern stored in two halves holds all rows of
    // channels 1-4, then all rows of channels 5-8.
    Cursor.Position = layout.HeaderSize;
    const std::int32_t parts = layout.SplitPatterns ? 2 : 1;
    const std::int32_t partChannels = channels / parts;
    for (std::int32_t p = 0; p < layout.Patterns; ++p) {
        TMivoXMPattern& pattern = *Module.FPatterns[static_cast<std::size_t>(p)];
        pattern.SetSize(kRows, channels);
        for (std::int32_t part = 0; part < parts; ++part)
            for (std::int32_t row = 0; row < kRows; ++row)
                for (std::int32_t c = 0; c < partChannels; ++c) {
                    std::uint8_t b[4];
                    Cursor.ReadBytes(b, 4);
                    TMivoXMPatternNote cell;
                    cell.Note = ModPeriodToNote((b[0] & 0x0F) << 8 | b[1]);
                    cell.Instrument = (b[0] & 0xF0) | (b[2] >> 4);
                    cell.Effect = b[2] & 0x0F;
                    cell.Parameter = b[3];
                    pattern.SetNote(row, part * partChannels + c, cell);
                }
    }

    if (layout.Samples == 15 && UsesUltimateSoundtrackerEffects(Module, layout.Patterns, channels))
        TranslateUltimateSoundtrackerEffects(Module, layout.Patterns, channels);

    for (std::int32_t k = 1; k <= layout.Samples; ++k) {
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
    Module.FRules = ModRules(layout.Samples == 15);
    Module.FLoaded = true;
    return true;
}

} // namespace mivoxm
