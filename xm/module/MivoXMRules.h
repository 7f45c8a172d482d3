// How the module formats differ when they play, said in one place: each reader sets its
// format's rules on the module (TMivoXMModule::FRules), and the playback code asks for a rule
// by name, never for the format. A new format is a new set of values here.
#pragma once

#include <cstdint>

namespace mivoxm {

// Which step of an arpeggio (0 the note, 1 +x, 2 +y) a later tick t of the row plays.
enum class TArpeggioOrder {
    TickModThree,         // t mod 3: note, +x, +y, note, ... (ProTracker)
    SpeedMinusTickModThree // (speed - t) mod 3: FastTracker 2 counts its ticks down from the speed
};

// What an instrument number without a note sets.
enum class TInstrumentAlone {
    PlayingSampleDefaults, // volume and panning of the sample that plays (nothing on a silent channel)
    NamedSampleVolume      // the volume of the sample it names, also on a channel that has played nothing
};

// How the nibble y of E5y (set finetune) reads, in sixteenths of a semitone.
enum class TFinetuneNibble {
    SampleHeader, // like a MOD sample header: 0..7 up, 8..15 down (8 is -8)
    OffsetEight   // y - 8: E58 is no finetune
};

// How the resonant filter computes its coefficients and when a voice runs through it.
enum class TFilterModel {
    // The engine's own: the cutoff's frequency rounded to whole Hz within 120..20000 Hz, the
    // damping counted twice (d = 2 damp k + 2 damp - 1), coefficients and history in 1/4096;
    // once set up, a channel's voice stays filtered until a reset.
    Engine,
    // Impulse Tracker's: d = damp k + damp - 1 from the unrounded frequency, coefficients in
    // 1/2^24 and a history 2^15 times finer than the samples, the output held within the 16-bit
    // range (xm/mixer/VoiceMixer.h). A note is filtered only when its cutoff (after the filter
    // envelope) is below 127 or its resonance above 0; the instrument's cutoff and resonance
    // apply on a note, and the filter envelope moves the cutoff.
    ImpulseTracker
};

// How much of a macro's text (Zxx) runs.
enum class TMacroReading {
    // One filter message at fixed places: "F0F0", the command, then two digits or z.
    FirstMessage,
    // Every message of the text, with spaces between bytes and the variables (z, h, n, ...)
    // that expand to bytes; Z80..ZFF give z their own byte.
    EveryMessage
};

struct TMivoXMRules {
    // Amiga periods only: frequency in Hz = AmigaClock / period, periods counted in quarters of
    // ProTracker's (C-2 of a MOD, C-4 of an XM, is 4 x 428 = 1712).
    std::int32_t AmigaClock;
    // Amiga periods only: slides (1xx, 2xx, E1x, E2x, X1x, X2x) stop at these periods; 0 for
    // none (the engine's own range then holds).
    std::int32_t SlideLowestPeriod;
    std::int32_t SlideHighestPeriod;
    TArpeggioOrder Arpeggio;
    bool VibratoStartsDown;      // vibrato and auto-vibrato lower the pitch first
    TInstrumentAlone InstrumentAlone;
    TFinetuneNibble FinetuneNibble;
    // Order list entries 254 (+++) are skipped and 255 (---) ends the song (S3M, IT); in MOD
    // and XM files they name patterns.
    bool OrderMarkers;
    // The song's global volume runs 0..GlobalVolumeMax (64, IT's 128): its header value, Gxx
    // and Vxx set it on that scale.
    std::int32_t GlobalVolumeMax;
    TFilterModel Filter;
    TMacroReading Macros;
};

// MOD: periods of the PAL Amiga (3546895 Hz / period), ProTracker's slide limits B-3..C-1.
inline constexpr TMivoXMRules kModRules{
    .AmigaClock = 3546895 * 4,
    .SlideLowestPeriod = 113 * 4,
    .SlideHighestPeriod = 856 * 4,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .VibratoStartsDown = true,
    .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .OrderMarkers = false,
    .GlobalVolumeMax = 64,
    .Filter = TFilterModel::Engine,
    .Macros = TMacroReading::FirstMessage,
};

// XM: FastTracker 2's Amiga mode plays C-4 (period 1712) at 8363 Hz.
inline constexpr TMivoXMRules kXmRules{
    .AmigaClock = 8363 * 1712,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .Arpeggio = TArpeggioOrder::SpeedMinusTickModThree,
    .VibratoStartsDown = true,
    .InstrumentAlone = TInstrumentAlone::PlayingSampleDefaults,
    .FinetuneNibble = TFinetuneNibble::OffsetEight,
    .OrderMarkers = false,
    .GlobalVolumeMax = 64,
    .Filter = TFilterModel::Engine,
    .Macros = TMacroReading::FirstMessage,
};

// S3M: Scream Tracker 3's clock, 14317056 Hz / period (C-4 at 1712). An instrument alone
// sets the volume of the sample it names. Its slides, vibrato and arpeggio are not played
// yet (xm/playback/FormatGate.h): their rules here are placeholders until they are.
inline constexpr TMivoXMRules kS3mRules{
    .AmigaClock = 14317056,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .VibratoStartsDown = true,
    .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .OrderMarkers = true,
    .GlobalVolumeMax = 64,
    .Filter = TFilterModel::Engine,
    .Macros = TMacroReading::FirstMessage,
};

// IT: notes at C5Speed x 2^((note - 60) / 12) in both slide modes (the XM clock keeps C-4 of
// the engine, IT's C-5, at the sample's rate). Effects as for S3M: placeholders until IT's
// own playback.
inline constexpr TMivoXMRules kItRules{
    .AmigaClock = 8363 * 1712,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .VibratoStartsDown = true,
    .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .OrderMarkers = true,
    .GlobalVolumeMax = 128,
    .Filter = TFilterModel::ImpulseTracker,
    .Macros = TMacroReading::EveryMessage,
};

// The sign that turns a vibrato wave value into a period delta: a positive Amiga delta lowers
// the pitch, a positive linear one raises it.
constexpr std::int32_t VibratoSign(const TMivoXMRules& Rules, bool LinearSlides)
{
    return Rules.VibratoStartsDown != LinearSlides ? 1 : -1;
}

} // namespace mivoxm
