// The extra letters of lettered cells: channel volume (M, N), panning slide (P), global volume
// slide (W), panbrello (Y), S5x, S6x, S7x, S9x, SAx, macros (Z, SFx: where the rules let macros
// run). They play where the rules' ExtraLetterEffects says (IT files, and S3M files that later
// trackers wrote).
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Lfo.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

#include <algorithm>
#include <array>

namespace mivoxm {
namespace {

std::int32_t Hi(std::int32_t p) { return (p >> 4) & 15; }
std::int32_t Lo(std::int32_t p) { return p & 15; }

} // namespace

void TMivoXMChannel::ExtraLetterFirstTick(std::int32_t L, std::int32_t p)
{
    TMivoXMModule& m = *FModule;
    const std::int32_t x = Hi(p), y = Lo(p);
    switch (L) {
    case Letter('M'):
        if (p <= 64)
            FChannelVolume = p;
        break;
    case Letter('N'): FChannelVolume = ClampedVolumeSlide(FChannelVolume, p, 64, true, TVolumeSlideReading::OneNibbleOnly, false); break;
    case Letter('P'): // the high nibble pans left, the low one right; F makes the other fine
        if (x == 15 && y != 0)
            SetPanning(FPanning + 4 * y);
        else if (y == 15 && x != 0)
            SetPanning(FPanning - 4 * x);
        break;
    case Letter('W'):
        m.FGlobalVolume = ClampedVolumeSlide(m.FGlobalVolume, p, m.FRules.GlobalVolumeMax, true, TVolumeSlideReading::OneNibbleOnly, false);
        break;
    case Letter('Y'): {
        std::int32_t& memory = FLettered.Memory[static_cast<std::size_t>(Letter('Y'))];
        if (x != 0)
            memory = (memory & 0x0F) | x << 4;
        if (y != 0)
            memory = (memory & 0xF0) | y;
        Panbrello();
        break;
    }
    case Letter('Z'): // on the first tick only, after the note and instrument (xm/playback/MacroMessages.cpp)
        if (m.FRules.Macros != TMacroReading::None)
            RunMacro(fx::Macro, p);
        break;
    default: break;
    }
}

void TMivoXMChannel::ExtraLetterOtherTick(std::int32_t L, std::int32_t p)
{
    TMivoXMModule& m = *FModule;
    const std::int32_t x = Hi(p), y = Lo(p);
    switch (L) {
    case Letter('N'): FChannelVolume = ClampedVolumeSlide(FChannelVolume, p, 64, false, TVolumeSlideReading::OneNibbleOnly, false); break;
    case Letter('P'):
        if (y == 0 && x != 0)
            SetPanning(FPanning - 4 * x);
        else if (x == 0 && y != 0)
            SetPanning(FPanning + 4 * y);
        break;
    case Letter('W'):
        m.FGlobalVolume = ClampedVolumeSlide(m.FGlobalVolume, p, m.FRules.GlobalVolumeMax, false, TVolumeSlideReading::OneNibbleOnly, false);
        break;
    case Letter('Y'): Panbrello(); break;
    default: break;
    }
}

void TMivoXMChannel::ExtraLetterExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition)
{
    TMivoXMModule& m = *FModule;
    switch (x) {
    case 0x5:
        if (y < 4) {
            FLettered.PanbrelloWaveform = y;
            FLettered.PanbrelloPosition = 0;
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
    case 0xA: FLettered.HighOffset = y * 65536; break;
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
void TMivoXMChannel::Panbrello()
{
    const TMivoXMRules& r = FModule->FRules;
    const std::int32_t memory = FLettered.Memory[static_cast<std::size_t>(Letter('Y'))];
    const std::int32_t speed = Hi(memory), depth = Lo(memory);
    std::int32_t wave = 0;
    if (FLettered.PanbrelloWaveform == 3) {
        if (FLettered.PanbrelloHold <= 0) {
            FLettered.PanbrelloValue = LfoWave(r.Waves, 3, 0, FRandomState);
            FLettered.PanbrelloHold = std::max(speed, 1);
        }
        --FLettered.PanbrelloHold;
        wave = FLettered.PanbrelloValue;
    } else {
        wave = LfoWave(r.Waves, FLettered.PanbrelloWaveform, FLettered.PanbrelloPosition, FRandomState);
        FLettered.PanbrelloPosition = (FLettered.PanbrelloPosition + speed) & 255;
    }
    if (!FSurround)
        FPanningDelta = wave * depth / 8; // wave x depth / 32 on IT's 0..64, here 0..255
}

} // namespace mivoxm
