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
    NamedSampleVolume,     // the volume of the sample it names, also on a channel that has played nothing
    NewSampleAtOldNote     // as NamedSampleVolume; another instrument's sample starts at the last note (IT)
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

// How the effect column of a cell reads: the MOD/XM effect numbers, or the letters A..Z of
// S3M and IT (1 = A), played by the tracker effects (xm/playback/TrackerEffects.cpp).
enum class TCellEffects { ModXmNumbers, Letters };

// How a note becomes a pitch.
enum class TPitchModel {
    RelativeNote, // MOD/XM: the sample's relative note and finetune, NoteToPeriod
    St3Periods,   // S3M: 8363 x 16 x the octave-0 period of the semitone >> octave / C2SPD (x4 Amiga scale)
    MiddleCRate   // IT: C5Speed x 2^((note - C-5) / 12); linear periods are 1/768 octave, Amiga ones x4 periods
};

// Which parameter an effect written with 00 takes.
enum class TEffectMemory {
    PerEffect, // each effect (or family: D/K/L, E/F) keeps its own last parameter (IT)
    Shared     // one last non-zero parameter per channel, written by every cell, read by D E F I J K L Q R S (ST3)
};

// How Dxy (and IT's Nxy, Wxy) read their nibbles.
enum class TVolumeSlideReading {
    St3, // DxF/DFy fine on the first tick, D0F/DF0 every tick; otherwise the low nibble wins (D23 slides down 3)
    It   // Dx0 up, D0y down (D0F/DF0 also on the first tick), DxF/DFy fine; anything else (D23) does nothing
};

// The waves behind vibrato, tremolo and panbrello, on 256 positions.
enum class TLfoWaves {
    St3, // sine, ramp down and square of amplitude 127 (64 steps, each 4 positions)
    It   // IT's tables of amplitude 64; its square is one-sided (+64 then 0)
};

// When a vibrato or tremolo moves its wave, relative to the value it plays on a tick.
enum class TLfoTiming {
    CurrentOnFirstTick, // first tick: the current position, not moved; later ticks: play, then move (ST3)
    MoveThenPlay,       // every tick moves, then plays (IT's vibrato)
    PlayThenMove,       // every tick plays, then moves (IT's tremolo)
    NotOnFirstTick      // nothing on the first tick; later ticks: play, then move (IT's Old effects)
};

// What a sample offset (Oxx) at or past the sample's end does.
enum class TOffsetPastEnd {
    WrapIntoLoopElseStop, // a looped sample starts inside its loop, an unlooped one stops (ST3)
    Ignored,              // the note starts from the beginning (IT)
    PlaysEnd              // the note starts at the end: silence (IT's Old effects)
};

// SC0 and SD0.
enum class TTickZero {
    St3,  // SC0 never cuts, SD0 drops the note
    AsOne // SC0 is SC1, SD0 is SD1 (IT)
};

// What a note does next to an instrument number that names no instrument.
enum class TInvalidInstrument {
    PlaysSound, // the note plays with the sound and volume the channel has (ST3)
    Cuts,       // the note is cut (IT without instruments)
    Ignored     // the note is not played; the old one goes on (IT with instruments)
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
    TFilterModel Filter = TFilterModel::Engine; // which resonant filter plays
    TMacroReading Macros = TMacroReading::FirstMessage;

    // Everything below is read by the S3M and IT playback only (Effects == Letters).
    TCellEffects Effects = TCellEffects::ModXmNumbers;
    TPitchModel Pitch = TPitchModel::RelativeNote;
    // The stored period is kept within these (Amiga periods; S3M's 32767 ceiling or its Amiga
    // limits), and sounds no lower than AudiblePeriodLowest; a stored Amiga period at or below 0
    // stops the voice.
    std::int32_t PeriodLowest = 27;
    std::int32_t PeriodHighest = 54784;
    std::int32_t AudiblePeriodLowest = 1;
    TEffectMemory Memory = TEffectMemory::PerEffect;
    TVolumeSlideReading VolumeSlides = TVolumeSlideReading::It;
    bool VolumeSlidesOnFirstTick = false;  // S3M's fast volume slides: the normal slides act on the first tick too
    bool TonePortamentoSharesSlideMemory = false; // G uses E/F's memory (IT without Compatible Gxx)
    bool PortamentoSwitchesSample = false; // a portamento note of another sample plays that sample (IT without Compatible Gxx)
    bool PortamentoTargetClears = false;   // a portamento that reaches its note stops there until the next note (IT)
    TLfoWaves Waves = TLfoWaves::It;
    TLfoTiming VibratoTiming = TLfoTiming::MoveThenPlay;
    TLfoTiming TremoloTiming = TLfoTiming::PlayThenMove;
    std::int32_t VibratoShift = 6;         // offset = wave x depth (4y for H, y for U) >> shift
    // Linear vibrato offsets of 16 units or more move in whole steps of 4 (IT's slide tables
    // are fine up to 15 units, coarse above).
    bool VibratoCoarseSteps = false;
    bool TremorAddsOne = false;            // Ixy is on x+1, off y+1 ticks (else x and y, 0 as 1)
    TOffsetPastEnd OffsetPastEnd = TOffsetPastEnd::Ignored;
    TTickZero TickZero = TTickZero::AsOne;
    bool BreakRowDecimal = false;          // C10 is row 10 (else 16)
    bool TempoSlides = false;              // T0x / T1x slide the tempo on the later ticks
    // IT's additions: M, N, P, W, Y, S5x, S6x, S9x, SAx (ST3 ignores them; IT-written S3Ms use them).
    bool ImpulseEffects = false;
    std::int32_t PanningCommandTop = 0xFF; // the Xxx that is hard right (S3M X80, IT XFF)
    bool SetFinetuneCommand = false;       // S2x sets the C2SPD of the following notes (ST3)
    bool NoteCutKeepsVolume = false;       // a cut (^^^, SCx) stops the voice and keeps its volume (IT)
    TInvalidInstrument InvalidInstrument = TInvalidInstrument::PlaysSound;
    bool PatternChangeResetsLoopStart = false; // SB0's row goes back to 0 in every new pattern (ST3)
    bool BareNoteReusesOffset = false;     // a note without instrument number starts at the last Oxx (ST3)
    bool VibratoMemoryKeepsScale = true;   // H stores depth 4y and U y (IT); else the bare y, scaled by the playing letter (ST3)

    // Everything below is read by IT's voices (xm/playback/Voices.cpp, ImpulseNote.cpp).
    TEnvelopeStyle Envelopes = TEnvelopeStyle::FastTracker;
    TVolumeChain VolumeChain = TVolumeChain::Tracker;
    // A new note on a channel that still plays one asks the instrument what becomes of the
    // old one (cut, continue, note off, fade: it may go on as a background voice), and checks
    // the channel's notes for duplicates; note fades and the instrument's fade-out act.
    // (IT's instrument mode; its reader sets it.)
    bool NewNoteActions = false;
    // The auto-vibrato comes from the sample (IT: its sweep grows the depth by rate / 256
    // a tick) rather than the instrument (XM: the depth reaches full after "sweep" ticks).
    bool SampleAutoVibrato = false;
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

// S3M: Scream Tracker 3.2x. Its clock 14317056 Hz / period (C-4 at 1712), periods from the
// sample's C2SPD, stored at most 32767 (or within the Amiga's 452..3424 when the header
// asks), heard no lower than 64. An instrument alone sets the volume of the sample it names.
// FastVolumeSlides: the header's flag or a file of ST3 3.00; ImpulseWriter: an S3M that
// Impulse Tracker or a later tracker wrote, whose IT effects then play.
constexpr TMivoXMRules S3mRules(bool FastVolumeSlides, bool AmigaLimits, bool ImpulseWriter)
{
    TMivoXMRules r{
        .AmigaClock = 14317056,
        .SlideLowestPeriod = 0,
        .SlideHighestPeriod = 0,
        .Arpeggio = TArpeggioOrder::TickModThree,
        .VibratoStartsDown = true,
        .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
        .FinetuneNibble = TFinetuneNibble::SampleHeader,
        .OrderMarkers = true,
        .GlobalVolumeMax = 64,
    };
    r.Effects = TCellEffects::Letters;
    r.Pitch = TPitchModel::St3Periods;
    r.PeriodLowest = AmigaLimits ? 452 : -(1 << 30);
    r.PeriodHighest = AmigaLimits ? 3424 : 32767;
    r.AudiblePeriodLowest = 64;
    r.Memory = TEffectMemory::Shared;
    r.VolumeSlides = TVolumeSlideReading::St3;
    r.VolumeSlidesOnFirstTick = FastVolumeSlides;
    r.Waves = TLfoWaves::St3;
    r.VibratoTiming = TLfoTiming::CurrentOnFirstTick;
    r.TremoloTiming = TLfoTiming::CurrentOnFirstTick;
    r.VibratoShift = 6;
    r.TremorAddsOne = true;
    r.OffsetPastEnd = TOffsetPastEnd::WrapIntoLoopElseStop;
    r.TickZero = TTickZero::St3;
    r.BreakRowDecimal = true;
    r.ImpulseEffects = ImpulseWriter;
    r.PanningCommandTop = 0x80;
    r.SetFinetuneCommand = true;
    r.PatternChangeResetsLoopStart = true;
    r.BareNoteReusesOffset = true;
    r.VibratoMemoryKeepsScale = false;
    r.Envelopes = TEnvelopeStyle::None;
    return r;
}
inline constexpr TMivoXMRules kS3mRules = S3mRules(false, false, false);

// IT: Impulse Tracker 2.14+. Notes at C5Speed x 2^((note - C-5) / 12), slid as 1/768 octave
// (linear) or on the x4 Amiga scale of the XM clock (C-5 of a sample at 8363 Hz is 1712), with
// no limits. OldEffects and CompatibleGxx are the header's flags; SampleMode: the file plays
// samples directly (no instruments).
constexpr TMivoXMRules ItRules(bool OldEffects, bool CompatibleGxx, bool SampleMode)
{
    TMivoXMRules r{
        .AmigaClock = 8363 * 1712,
        .SlideLowestPeriod = 0,
        .SlideHighestPeriod = 0,
        .Arpeggio = TArpeggioOrder::TickModThree,
        .VibratoStartsDown = OldEffects,
        .InstrumentAlone = TInstrumentAlone::NewSampleAtOldNote,
        .FinetuneNibble = TFinetuneNibble::SampleHeader,
        .OrderMarkers = true,
        .GlobalVolumeMax = 128,
        .Filter = TFilterModel::ImpulseTracker,
        .Macros = TMacroReading::EveryMessage,
    };
    r.Effects = TCellEffects::Letters;
    r.Pitch = TPitchModel::MiddleCRate;
    r.PeriodLowest = -(1 << 30);
    r.PeriodHighest = 1 << 30;
    r.Memory = TEffectMemory::PerEffect;
    r.VolumeSlides = TVolumeSlideReading::It;
    r.TonePortamentoSharesSlideMemory = !CompatibleGxx;
    r.PortamentoSwitchesSample = !CompatibleGxx;
    r.PortamentoTargetClears = true;
    r.Waves = TLfoWaves::It;
    r.VibratoTiming = OldEffects ? TLfoTiming::NotOnFirstTick : TLfoTiming::MoveThenPlay;
    r.TremoloTiming = OldEffects ? TLfoTiming::NotOnFirstTick : TLfoTiming::PlayThenMove;
    r.VibratoShift = OldEffects ? 5 : 6;
    r.VibratoCoarseSteps = true;
    r.TremorAddsOne = OldEffects;
    r.OffsetPastEnd = OldEffects ? TOffsetPastEnd::PlaysEnd : TOffsetPastEnd::Ignored;
    r.TickZero = TTickZero::AsOne;
    r.TempoSlides = true;
    r.ImpulseEffects = true;
    r.PanningCommandTop = 0xFF;
    r.NoteCutKeepsVolume = true;
    r.InvalidInstrument = SampleMode ? TInvalidInstrument::Cuts : TInvalidInstrument::Ignored;
    r.Envelopes = TEnvelopeStyle::Impulse;
    r.VolumeChain = TVolumeChain::Impulse;
    r.NewNoteActions = !SampleMode;
    r.SampleAutoVibrato = true;
    return r;
}
inline constexpr TMivoXMRules kItRules = ItRules(false, false, false);

// The sign that turns a vibrato wave value into a period delta: a positive Amiga delta lowers
// the pitch, a positive linear one raises it.
constexpr std::int32_t VibratoSign(const TMivoXMRules& Rules, bool LinearSlides)
{
    return Rules.VibratoStartsDown != LinearSlides ? 1 : -1;
}

} // namespace mivoxm
