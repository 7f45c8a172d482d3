// What a channel playing lettered cells (S3M, IT) keeps between ticks beyond the engine's own channel fields: the
// effects' parameter memories, the positions of its waves, and the counters of tremor
// and panbrello. A plain value inside TMivoXMChannel, copied and reset with it.
#pragma once

#include <array>
#include <cstdint>

namespace mivoxm {

// S3M and IT effect letters (A = 1).
constexpr std::int32_t Letter(char L) { return L - 'A' + 1; }

struct TLetteredState {
    // The last parameter of each memory slot, indexed by letter; slot 0 is ST3's one shared
    // memory (TEffectMemory::Shared).
    std::array<std::int32_t, 27> Memory{};
    std::int32_t Parameter = 0;         // the row's parameter after memory (the cell's own when not 00)
    std::int32_t VolumeColumnMemory = 0; // IT's volume-column a..d slides
    std::int32_t Key = 0;               // the format's note 0..119 last played (IT: its keyboard's key)
    bool Cut = false;                   // the note was cut (S3M ^^, SCx): a bare note stays silent
    std::int32_t WaitingInstrument = 0; // an instrument number whose note did not play: the next bare note's
    bool InstrumentMissing = false;     // the last instrument number named none (TInvalidInstrument::Ignored)
    bool KeyCleared = false;            // a cut note in the note column (^^^) ended it: nothing brings it back but a note

    // Waves on 256 positions, waveforms 0 sine, 1 ramp down, 2 square, 3 random.
    std::int32_t VibratoPosition = 0, VibratoWaveform = 0;
    std::int32_t TremoloPosition = 0, TremoloWaveform = 0;
    std::int32_t PanbrelloPosition = 0, PanbrelloWaveform = 0;
    std::int32_t PanbrelloValue = 0;    // the random waveform's value, held PanbrelloHold more ticks
    std::int32_t PanbrelloHold = 0;

    std::int32_t TremorPosition = 0;    // ticks into the on + off cycle
    std::int32_t Offset = 0;            // the last Oxx in frames (without SAy)
    std::int32_t HighOffset = 0;        // SAy x 65536 frames
    std::int32_t TempoSlide = 0;        // T0x / T1x: the tempo's change on each later tick
    std::int32_t StartFrame = 0;        // where the note started (a retrigger starts there again)
    std::int32_t FinetuneRate = 0;      // S2x: the C2SPD of the following notes, 0 for the sample's
    bool PortamentoTarget = false;      // a note gives tone portamento somewhere to go
};

} // namespace mivoxm
