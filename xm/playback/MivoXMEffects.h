// Effect numbers of pattern cells: the XM numbers (MOD effects 0..F are the same).
#pragma once

#include <cstdint>

namespace mivoxm::fx {

// The number is the effect's character read as a base-36 digit: 0..9 as themselves and A as 10
// onward, so K gives 20 and Z gives 35. Numbers in between with no entry here have no constant.
inline constexpr std::int32_t Arpeggio = 0;
inline constexpr std::int32_t PortamentoUp = 1;
inline constexpr std::int32_t PortamentoDown = 2;
inline constexpr std::int32_t TonePortamento = 3;
inline constexpr std::int32_t Vibrato = 4;
inline constexpr std::int32_t TonePortamentoVolumeSlide = 5;
inline constexpr std::int32_t VibratoVolumeSlide = 6;
inline constexpr std::int32_t Tremolo = 7;
inline constexpr std::int32_t SetPanning = 8;
inline constexpr std::int32_t SampleOffset = 9;
inline constexpr std::int32_t VolumeSlide = 10;      // A
inline constexpr std::int32_t PositionJump = 11;     // B
inline constexpr std::int32_t SetVolume = 12;        // C
inline constexpr std::int32_t PatternBreak = 13;     // D
inline constexpr std::int32_t Extended = 14;         // E
inline constexpr std::int32_t SpeedTempo = 15;       // F
inline constexpr std::int32_t GlobalVolume = 16;     // G
inline constexpr std::int32_t GlobalVolumeSlide = 17; // H
// K is the tenth letter after A, so 10 + 10 = 20.
inline constexpr std::int32_t KeyOff = 20;           // K
inline constexpr std::int32_t EnvelopePosition = 21; // L
inline constexpr std::int32_t PanningSlide = 25;     // P
inline constexpr std::int32_t SetResonance = 26;     // Q
inline constexpr std::int32_t MultiRetrigger = 27;   // R
inline constexpr std::int32_t Tremor = 29;           // T
inline constexpr std::int32_t ExtraFine = 33;        // X
inline constexpr std::int32_t Macro = 35;            // Z
// 37 lies past Z, the last letter, so it names no letter of a cell.
inline constexpr std::int32_t SmoothMacro = 37;

// Sub-commands of E (high nibble of the parameter).
inline constexpr std::int32_t EFinePortamentoUp = 1;
// These are read from the parameter's high nibble: a parameter of 0x2F gives 2, a fine portamento
// down, with y = 0xF.
inline constexpr std::int32_t EFinePortamentoDown = 2;
inline constexpr std::int32_t EGlissando = 3;
inline constexpr std::int32_t EVibratoWaveform = 4;
inline constexpr std::int32_t ESetFinetune = 5;
// E6y: y 0 marks the loop's start, and any other y marks its end and count (PatternLoop).
inline constexpr std::int32_t EPatternLoop = 6;
inline constexpr std::int32_t ETremoloWaveform = 7;
// 8 has no constant here; 9 follows 7 directly.
inline constexpr std::int32_t ERetrigger = 9;
inline constexpr std::int32_t EFineVolumeUp = 10;
inline constexpr std::int32_t EFineVolumeDown = 11;
inline constexpr std::int32_t ENoteCut = 12;
inline constexpr std::int32_t ENoteDelay = 13;
inline constexpr std::int32_t EPatternDelay = 14;
// 15, the highest nibble value, selects the active macro.
inline constexpr std::int32_t EActiveMacro = 15;

} // namespace mivoxm::fx
