// Impulse Tracker's own effects: channel volume (M, N), panning slide (P), global volume
// slide (W), panbrello (Y), S5x, S6x, S9x, SAx, macros (Z, SFx: where the rules let macros run), and
// the volume column's slides, portamento and vibrato. They play in IT files and in S3M files
// that IT-like trackers wrote
// (TMivoXMRules::ExtraLetterEffects); ST3's own files never hold them.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/MivoXMEffects.h"
#include "xm/playback/Lfo.h"

#include <algorithm>
#include <array>

namespace mivoxm {
namespace {

std::int32_t Hi(std::int32_t p) { return (p >> 4) & 15; }
std::int32_t Lo(std::int32_t p) { return p & 15; }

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

void TMivoXMChannel::ItEffectFirstTick(std::int32_t L, std::int32_t p)
{
    TMivoXMModule& m = *FModule;
    const std::int32_t x = Hi(p), y = Lo(p);
    switch (L) {
    case Letter('M'):
        if (p <= 64)
            FChannelVolume = p;
        break;
    case Letter('N'): FChannelVolume = TrackerVolumeSlide(FChannelVolume, p, 64, true, false, false); break;
    case Letter('P'): // the high nibble pans left, the low one right; F makes the other fine
        if (x == 15 && y != 0)
            TrackerSetPanning(FPanning + 4 * y);
        else if (y == 15 && x != 0)
            TrackerSetPanning(FPanning - 4 * x);
        break;
    case Letter('W'):
        m.FGlobalVolume = TrackerVolumeSlide(m.FGlobalVolume, p, m.FRules.GlobalVolumeMax, true, false, false);
        break;
    case Letter('Y'): {
        std::int32_t& memory = FTracker.Memory[static_cast<std::size_t>(Letter('Y'))];
        if (x != 0)
            memory = (memory & 0x0F) | x << 4;
        if (y != 0)
            memory = (memory & 0xF0) | y;
        TrackerPanbrello();
        break;
    }
    case Letter('Z'): // on the first tick only, after the note and instrument (xm/playback/MacroMessages.cpp)
        if (m.FRules.Macros != TMacroReading::None)
            RunMacro(fx::Macro, p);
        break;
    default: break;
    }
}

void TMivoXMChannel::ItEffectOtherTick(std::int32_t L, std::int32_t p)
{
    TMivoXMModule& m = *FModule;
    const std::int32_t x = Hi(p), y = Lo(p);
    switch (L) {
    case Letter('N'): FChannelVolume = TrackerVolumeSlide(FChannelVolume, p, 64, false, false, false); break;
    case Letter('P'):
        if (y == 0 && x != 0)
            TrackerSetPanning(FPanning - 4 * x);
        else if (x == 0 && y != 0)
            TrackerSetPanning(FPanning + 4 * y);
        break;
    case Letter('W'):
        m.FGlobalVolume = TrackerVolumeSlide(m.FGlobalVolume, p, m.FRules.GlobalVolumeMax, false, false, false);
        break;
    case Letter('Y'): TrackerPanbrello(); break;
    default: break;
    }
}

void TMivoXMChannel::ItExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition)
{
    TMivoXMModule& m = *FModule;
    switch (x) {
    case 0x5:
        if (y < 4) {
            FTracker.PanbrelloWaveform = y;
            FTracker.PanbrelloPosition = 0;
        }
        break;
    case 0x6: // the row lasts y ticks longer; the S6x of all channels add up
        if (!Repetition)
            m.FFineDelay += y;
        break;
    case 0x7: // past notes and new-note actions, envelopes paused and resumed
        if (!Repetition)
            NoteActionCommand(y);
        break;
    case 0x9:
        if (y == 0)
            FSurround = false;
        else if (y == 1)
            FSurround = true;
        break;
    case 0xA: FTracker.HighOffset = y * 65536; break;
    case 0xF: // which parametered macro Z00..Z7F run
        if (m.FRules.Macros != TMacroReading::None)
            FActiveMacro = y;
        break;
    default: break;
    }
}

// Panbrello: the panning swings around its value, y / 16 of the way to the sides at most;
// the random wave holds each value for x ticks. The swing stays when the effect ends, until
// a panning command or a new note.
void TMivoXMChannel::TrackerPanbrello()
{
    const TMivoXMRules& r = FModule->FRules;
    const std::int32_t memory = FTracker.Memory[static_cast<std::size_t>(Letter('Y'))];
    const std::int32_t speed = Hi(memory), depth = Lo(memory);
    std::int32_t wave = 0;
    if (FTracker.PanbrelloWaveform == 3) {
        if (FTracker.PanbrelloHold <= 0) {
            FTracker.PanbrelloValue = LfoWave(r.Waves, 3, 0, FRandomState);
            FTracker.PanbrelloHold = std::max(speed, 1);
        }
        --FTracker.PanbrelloHold;
        wave = FTracker.PanbrelloValue;
    } else {
        wave = LfoWave(r.Waves, FTracker.PanbrelloWaveform, FTracker.PanbrelloPosition, FRandomState);
        FTracker.PanbrelloPosition = (FTracker.PanbrelloPosition + speed) & 255;
    }
    if (!FSurround)
        FPanningDelta = wave * depth / 8; // wave x depth / 32 on IT's 0..64, here 0..255
}

// The volume column on the row's first tick, after the effect column: its fine slides (not
// on repetitions), and what its portamento and vibrato remember. Volume and panning values
// act with the note (TrackerTrigger).
void TMivoXMChannel::TrackerVolumeColumnFirstTick(bool Repetition)
{
    const TMivoXMRules& r = FModule->FRules;
    if (!(FVolumeColumn & kHasVolume))
        return;
    const std::int32_t v = FVolumeColumn & 0xFF;
    auto remembered = [this](std::int32_t Amount) {
        if (Amount != 0)
            FTracker.VolumeColumnMemory = Amount;
        return FTracker.VolumeColumnMemory;
    };
    auto& memory = FTracker.Memory;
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
        TrackerVibrato(true, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
    }
}

void TMivoXMChannel::TrackerVolumeColumnOtherTick()
{
    const TMivoXMRules& r = FModule->FRules;
    if (!(FVolumeColumn & kHasVolume))
        return;
    const std::int32_t v = FVolumeColumn & 0xFF;
    const std::int32_t slide = FTracker.Memory[static_cast<std::size_t>(Letter('E'))];
    if (kSlideUp.Holds(v))
        FVolume = std::clamp(FVolume + FTracker.VolumeColumnMemory, 0, 64);
    else if (kSlideDown.Holds(v))
        FVolume = std::clamp(FVolume - FTracker.VolumeColumnMemory, 0, 64);
    else if (kPitchDown.Holds(v))
        SlidePeriod(4 * std::int64_t{slide}); // never fine: the memory's byte slides whole
    else if (kPitchUp.Holds(v))
        SlidePeriod(-4 * std::int64_t{slide});
    else if (kPortamento.Holds(v))
        TrackerPortamento();
    else if (kVibrato.Holds(v))
        TrackerVibrato(false, r.VibratoMemoryKeepsScale ? FVibratoDepth : 4 * FVibratoDepth);
}

} // namespace mivoxm
