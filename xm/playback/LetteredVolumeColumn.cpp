// The volume column of lettered cells (0..64 volume, 65..124 slides a..f, 128..192 panning,
// 193..212 portamento g and vibrato h): volumes and panning act with the note
// (LetteredTrigger.cpp); the rest here, through the blocks every format shares.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <array>

namespace mivoxm {
namespace {

// The volume column's ranges (the byte without kHasVolume).
struct TColumn {
    std::int32_t First, Last;
    constexpr bool Holds(std::int32_t v) const { return v >= First && v <= Last; }
};
constexpr TColumn kFineUp{65, 74}, kFineDown{75, 84}, kSlideUp{85, 94}, kSlideDown{95, 104};
constexpr TColumn kPitchDown{105, 114}, kPitchUp{115, 124}, kPortamento{193, 202}, kVibrato{203, 212};

// g1..g9's portamento speeds (g0 takes the memory).
constexpr std::array<std::int32_t, 10> kPortamentoSpeeds{0, 1, 4, 8, 16, 32, 64, 96, 128, 255};

} // namespace

// The volume column on the row's first tick, after the effect column: its fine slides (not
// on repetitions), and what its portamento and vibrato remember. Volume and panning values
// act with the note (LetteredTrigger).
void TMivoXMChannel::LetteredVolumeColumnFirstTick(bool Repetition)
{
    const TMivoXMRules& r = FModule->FRules;
    if (!(FVolumeColumn & kHasVolume))
        return;
    const std::int32_t v = FVolumeColumn & 0xFF;
    auto remembered = [this](std::int32_t Amount) {
        if (Amount != 0)
            FLettered.VolumeColumnMemory = Amount;
        return FLettered.VolumeColumnMemory;
    };
    auto& memory = FLettered.Memory;
    const std::size_t slideSlot = static_cast<std::size_t>(Letter('E'));
    if (kFineUp.Holds(v)) {
        const std::int32_t a = remembered(v - kFineUp.First);
        if (!Repetition)
            FVolume = std::clamp(FVolume + a, 0, 64);
    } else if (kFineDown.Holds(v)) {
        const std::int32_t a = remembered(v - kFineDown.First);
        if (!Repetition)
            FVolume = std::clamp(FVolume - a, 0, 64);
    } else if (kSlideUp.Holds(v)) {
        remembered(v - kSlideUp.First);
    } else if (kSlideDown.Holds(v)) {
        remembered(v - kSlideDown.First);
    } else if (kPitchDown.Holds(v) || kPitchUp.Holds(v)) {
        const std::int32_t a = v - (kPitchDown.Holds(v) ? kPitchDown.First : kPitchUp.First);
        if (a != 0)
            memory[slideSlot] = 4 * a;
    } else if (kPortamento.Holds(v)) {
        const std::size_t slot = static_cast<std::size_t>(r.TonePortamentoSharesSlideMemory ? Letter('E') : Letter('G'));
        if (v != kPortamento.First)
            memory[slot] = kPortamentoSpeeds[static_cast<std::size_t>(v - kPortamento.First)];
        FPortamentoSpeed = memory[slot];
    } else if (kVibrato.Holds(v)) {
        if (v != kVibrato.First)
            FVibratoDepth = r.VibratoMemoryKeepsScale ? 4 * (v - kVibrato.First) : v - kVibrato.First;
        LetteredVibrato(true, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
    }
}

void TMivoXMChannel::LetteredVolumeColumnOtherTick()
{
    const TMivoXMRules& r = FModule->FRules;
    if (!(FVolumeColumn & kHasVolume))
        return;
    const std::int32_t v = FVolumeColumn & 0xFF;
    const std::int32_t slide = FLettered.Memory[static_cast<std::size_t>(Letter('E'))];
    if (kSlideUp.Holds(v))
        FVolume = std::clamp(FVolume + FLettered.VolumeColumnMemory, 0, 64);
    else if (kSlideDown.Holds(v))
        FVolume = std::clamp(FVolume - FLettered.VolumeColumnMemory, 0, 64);
    else if (kPitchDown.Holds(v))
        SlidePeriod(4 * std::int64_t{slide}); // never fine: the memory's byte slides whole
    else if (kPitchUp.Holds(v))
        SlidePeriod(-4 * std::int64_t{slide});
    else if (kPortamento.Holds(v))
        LetteredPortamento();
    else if (kVibrato.Holds(v))
        LetteredVibrato(false, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
}

} // namespace mivoxm
