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

// Which instrument envelopes notes run, and how.
enum class TEnvelopeStyle {
    None,       // none (S3M, and IT's sample mode, whose instruments have none)
    FastTracker, // volume and panning; a sustain point; the loop's end point jumps to its start
    Impulse     // volume, panning and pitch (or filter); sustain loops; both ends of a loop are heard
};

// How a voice's volume is made up from its parts.
enum class TVolumeChain {
    Tracker, // note volume, volume envelope, fade-out (65536 steps), global volume
    Impulse  // also the sample's and the instrument's global volumes, the channel volume, the
             // random volume variation and the song's mixing volume; fade-out on a 1024 scale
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
    TEnvelopeStyle Envelopes;
    TVolumeChain VolumeChain;
    // A new note on a channel that still plays one asks the instrument what becomes of the
    // old one (cut, continue, note off, fade: it may go on as a background voice), and checks
    // the channel's notes for duplicates; note fades and the instrument's fade-out act.
    // (IT's instrument mode; its reader sets it.)
    bool NewNoteActions;
    // The auto-vibrato comes from the sample (IT: its sweep grows the depth by rate / 256
    // a tick) rather than the instrument (XM: the depth reaches full after "sweep" ticks).
    bool SampleAutoVibrato;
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
    .Envelopes = TEnvelopeStyle::FastTracker,
    .VolumeChain = TVolumeChain::Tracker,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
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
    .Envelopes = TEnvelopeStyle::FastTracker,
    .VolumeChain = TVolumeChain::Tracker,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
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
    .Envelopes = TEnvelopeStyle::None,
    .VolumeChain = TVolumeChain::Tracker,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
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
    .Envelopes = TEnvelopeStyle::Impulse,
    .VolumeChain = TVolumeChain::Impulse,
    .NewNoteActions = false,
    .SampleAutoVibrato = true,
};

// The sign that turns a vibrato wave value into a period delta: a positive Amiga delta lowers
// the pitch, a positive linear one raises it.
constexpr std::int32_t VibratoSign(const TMivoXMRules& Rules, bool LinearSlides)
{
    return Rules.VibratoStartsDown != LinearSlides ? 1 : -1;
}

} // namespace mivoxm
