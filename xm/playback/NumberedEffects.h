// Effect numbers of numbered cells (TCellEffects::Numbers: MOD and XM; MOD effects 0..F are the
// XM ones), and the ranges of their volume column.
#pragma once

#include <cstdint>

namespace mivoxm::fx {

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
inline constexpr std::int32_t KeyOff = 20;           // K
inline constexpr std::int32_t EnvelopePosition = 21; // L
inline constexpr std::int32_t PanningSlide = 25;     // P
inline constexpr std::int32_t SetResonance = 26;     // Q
inline constexpr std::int32_t MultiRetrigger = 27;   // R
inline constexpr std::int32_t Tremor = 29;           // T
inline constexpr std::int32_t ExtraFine = 33;        // X
inline constexpr std::int32_t Macro = 35;            // Z
inline constexpr std::int32_t SmoothMacro = 37;

// Sub-commands of E (high nibble of the parameter).
inline constexpr std::int32_t EFinePortamentoUp = 1;
inline constexpr std::int32_t EFinePortamentoDown = 2;
inline constexpr std::int32_t EGlissando = 3;
inline constexpr std::int32_t EVibratoWaveform = 4;
inline constexpr std::int32_t ESetFinetune = 5;
inline constexpr std::int32_t EPatternLoop = 6;
inline constexpr std::int32_t ETremoloWaveform = 7;
inline constexpr std::int32_t ERetrigger = 9;
inline constexpr std::int32_t EFineVolumeUp = 10;
inline constexpr std::int32_t EFineVolumeDown = 11;
inline constexpr std::int32_t ENoteCut = 12;
inline constexpr std::int32_t ENoteDelay = 13;
inline constexpr std::int32_t EPatternDelay = 14;
inline constexpr std::int32_t EActiveMacro = 15;

} // namespace mivoxm::fx

// Ranges of the XM volume column: the low nibble is the value (the set volume, v - 16).
namespace mivoxm::vol {

struct TRange {
    std::int32_t First, Last;
    constexpr bool Holds(std::int32_t v) const { return v >= First && v <= Last; }
};
inline constexpr TRange SetVolume{16, 80};
inline constexpr TRange SlideDown{96, 111};
inline constexpr TRange SlideUp{112, 127};
inline constexpr TRange FineSlideDown{128, 143};
inline constexpr TRange FineSlideUp{144, 159};
inline constexpr TRange VibratoSpeed{160, 175};
inline constexpr TRange Vibrato{176, 191}; // sets the depth, and vibrates
inline constexpr TRange SetPanning{192, 207};
inline constexpr TRange PanSlideLeft{208, 223};
inline constexpr TRange PanSlideRight{224, 239};
inline constexpr TRange TonePortamento{240, 255};

} // namespace mivoxm::vol
