// How the module formats differ when they play, said in one place: each reader sets its
// format's rules on the module (TMivoXMModule::FRules), and the playback code asks for a rule
// by name, never for the format. Every format's table below names every rule (the compiler's
// missing-initialiser warning holds them to it); the header flags of S3M and IT files change a
// few named rules of their format's table (S3mRules, ItRules). docs/format-rules.md is printed
// from these tables by tools/rules-table, and a test keeps it so.
#pragma once

#include <cstdint>

namespace mivoxm {

// How the effect column of a cell reads, and so which of the two effect dispatchers plays it.
enum class TCellEffects {
    Numbers, // effect numbers 0..35 and the E sub-commands, with a volume column of ranges 0x10..0xFF
             // (xm/playback/NumberedEffects.cpp)
    Letters  // letters A..Z (1 = A) and the S sub-commands, with a volume column of ranges 0..212
             // (xm/playback/LetteredEffects.cpp)
};

// How a note becomes a pitch.
enum class TPitchModel {
    RelativeNote, // the sample's relative note and finetune, NoteToPeriod
    PeriodTable,  // 8363 x 16 x the octave-0 period of the semitone >> octave / the sample's rate (x4 Amiga scale)
    MiddleCRate   // the sample's rate x 2^((note - C-5) / 12); linear periods are 1/768 octave, Amiga ones x4 periods
};

// How the nibble y of a set-finetune command reads, in sixteenths of a semitone.
enum class TFinetuneNibble {
    SampleHeader, // like a MOD sample header: 0..7 up, 8..15 down (8 is -8)
    OffsetEight   // y - 8: 8 is no finetune
};

// Which step of an arpeggio (0 the note, 1 +x, 2 +y) a later tick t of the row plays.
enum class TArpeggioOrder {
    TickModThree,          // t mod 3: note, +x, +y, note, ...
    // The ticks counted down from the speed (speed - t) read in a table of 16: below 16 the
    // count mod 3; past the table's end a count of 16 plays the note and every higher one +y
    // (speeds above 16).
    SpeedMinusTickTable
};

// How long a set-finetune command (E5y) holds.
enum class TSetFinetuneHold {
    UntilInstrumentNumber, // the channel's notes take it until an instrument number
    // The note beside it takes it, and the channel keeps it (a portamento's target is reckoned
    // with it; an instrument number alone keeps it) until the next note starts with its
    // sample's own finetune; without a note beside it, it does nothing.
    NoteBesideIt
};

// What an instrument number without a note sets.
enum class TInstrumentAlone {
    PlayingSampleDefaults, // volume and panning of the sample that plays (nothing on a silent channel)
    NamedSampleVolume,     // the volume of the sample it names, also on a channel that has played nothing
    NewSampleAtOldNote     // as NamedSampleVolume; another instrument's sample starts at the last note
};

// What an instrument number alone does to a note that has stopped, beyond the volume
// InstrumentAlone sets.
enum class TInstrumentRevives {
    Nothing,    // nothing more
    StoppedNote // a note whose voice ended (its sample, envelope or fade-out ran out, or a note-cut
                // command stopped it; not a cut note in the note column) starts again at its last key
};

// When an instrument number starts the envelopes of the note that plays on again, from their
// start with the key held and no fade. Without a portamento it acts beside no note or a
// note-off (after the key-off; a note fade beside it acts after it); with one, beside any note.
enum class TEnvelopeRestart {
    Never,
    WithoutPortamento,
    WithPortamento,
    Always
};

// What an instrument number that names no instrument does.
enum class TInvalidInstrument {
    PlaysSound,    // a note beside it plays with the sound and volume the channel has
    Cuts,          // a note beside it: the channel falls silent
    CutsAlsoAlone, // as Cuts, and alone too
    // A note beside it is not played, the old one goes on; the number stays the channel's
    // instrument, so notes without an instrument number after it are not played either.
    Ignored
};

// Which parameter an effect written with 00 takes.
enum class TEffectMemory {
    PerEffect, // each effect (or family of effects) keeps its own last parameter
    Shared     // one last non-zero parameter per channel, written by every cell, read by D E F I J K L Q R S
};

// How a volume slide's parameter xy reads.
enum class TVolumeSlideReading {
    UpMinusDown,  // every later tick slides by x - y; the fine slides are commands of their own
    LowNibbleWins, // DxF/DFy fine on the first tick, D0F/DF0 every tick; otherwise the low nibble wins (D23 slides down 3)
    OneNibbleOnly  // Dx0 up, D0y down (D0F/DF0 also on the first tick), DxF/DFy fine; anything else (D23) does nothing
};

// The waves behind vibrato, tremolo and panbrello (0 sine, 1 ramp down, 2 square, 3 random),
// read on 256 positions a cycle.
enum class TLfoWaves {
    Steps64Peak255, // 64 steps of 4 positions, amplitude 255 (the sine truncated); random 0..254
    Peak127,        // sine, ramp down and square of amplitude 127 (the ramp in 64 steps of 4 positions)
    Peak64          // amplitude 64; the square is one-sided (+64 then 0)
};

// When a vibrato or tremolo moves its wave, relative to the value it plays on a tick.
enum class TLfoTiming {
    CurrentOnFirstTick, // first tick: the current position, not moved; later ticks: play, then move
    MoveThenPlay,       // every tick moves, then plays
    PlayThenMove,       // every tick plays, then moves
    NotOnFirstTick      // nothing on the first tick; later ticks: play, then move
};

// How long the two phases of a tremor xy last.
enum class TTremorLengths {
    AsWritten, // on x ticks, off y ticks; 00 does nothing
    ZeroAsOne, // on x, off y, a 0 counting as 1
    AddOne     // on x + 1, off y + 1
};

// How a multi retrigger (Rxy, Qxy) counts its interval of y ticks from a note: one countdown
// across ticks and rows, which a note empties; the first tick that finds it empty loads y.
enum class TRetriggerCount {
    LoadWaits,  // the loading tick does not count: after a note on tick 0, R02 restarts on ticks 2, 4, ...
    LoadCounts  // the loading tick counts as the first of the y: after a note, R02 restarts on ticks 1, 3, 5, ...
};

// What a retrigger (E9x, Rxy, Qxy) starts again.
enum class TRetriggerRestart {
    VoiceAndEnvelopes, // the sample from its start, and the instrument's envelopes from theirs
    SampleOnly         // the sample from its start; the envelopes, key-off and fade-out go on
};

// What an extended retrigger (E9y) does on a row's first tick that has no note.
enum class TFirstTickRetrigger {
    Never,   // nothing: E9y restarts the note on the later ticks y, 2y, ... only
    ZeroOnly // E90 restarts the note on the first tick (and only there); E9y, y > 0, as Never
};

// What a sample offset at or past the sample's end does.
enum class TOffsetPastEnd {
    WrapIntoLoopElseStop, // a looped sample starts inside its loop, an unlooped one stops
    Ignored,              // the note starts from the beginning
    PlaysEnd,             // the note starts at the end: silence
    StopsNote             // the note stops, its sample looped or not
};

// What a note cut does.
enum class TNoteCut {
    VolumeZero,           // the note's volume drops to 0; the voice runs on silently
    StopsVoice,           // the voice stops, and the volume drops to 0 (a bare note after it stays silent)
    StopsVoiceKeepsVolume // the voice stops; the volume stays for the next note
};

// A note cut or note delay for tick 0.
enum class TTickZero {
    CutNeverDelayNone,  // the cut never happens; the note is not delayed at all
    CutNeverDelayDrops, // the cut never happens; the delayed note never plays
    AsOne               // both act on tick 1
};

// How the resonant filter computes its coefficients and when a voice runs through it.
enum class TFilterModel {
    // The cutoff's frequency rounded to whole Hz within 120..20000 Hz, the damping counted
    // twice (d = 2 damp k + 2 damp - 1), coefficients and history in 1/4096; once set up, a
    // channel's voice stays filtered until a reset.
    SetOnceCoarse,
    // d = damp k + damp - 1 from the unrounded frequency, coefficients in 1/2^24 and a history
    // 2^15 times finer than the samples, the output held within the 16-bit range
    // (xm/mixer/VoiceMixer.h). A note is filtered only when its cutoff (after the filter
    // envelope) is below 127 or its resonance above 0; the instrument's cutoff and resonance
    // apply on a note, and the filter envelope moves the cutoff.
    PerNoteFine
};

// Whether macros run (Zxx, and with letters SFx) and how much of a macro's text runs.
enum class TMacroReading {
    None,         // macro commands do nothing
    FirstMessage, // one filter message at fixed places: "F0F0", the command, then two digits or z
    // Every message of the text, with spaces between bytes and the variables (z, h, n, ...)
    // that expand to bytes; Z80..ZFF give z their own byte.
    EveryMessage
};

// Which instrument envelopes notes run, and how.
enum class TEnvelopeStyle {
    None,         // none
    SustainPoint, // volume and panning; a sustain point; the loop's end point jumps to its start
    SustainLoops  // volume, panning and pitch (or filter); sustain loops; both ends of a loop are heard
};

// What a key-off (note off) does beyond releasing the sustain.
enum class TKeyOff {
    SilencesUnenveloped,     // without a volume envelope the note's volume drops to 0; the fade-out
                             // runs from the key-off, envelope or not (a later volume, or an
                             // instrument number beside the key-off, brings the note back fading)
    FadesUnenvelopedOrLooped // the fade-out starts now without a volume envelope or with one
                             // that loops, else when the envelope ends
};

// How a voice's volume is made up from its parts.
enum class TVolumeChain {
    Basic,  // note volume, volume envelope, fade-out (65536 steps), global volume, channel volume
    Layered // also the sample's and the instrument's global volumes, the random volume variation
            // and the song's mixing volume; fade-out on a 1024 scale
};

// How a channel's panning shares its volume between the two sides (p 0..255, left to right).
enum class TPanLaw {
    Linear,    // left (255 - p) / 255, right p / 256: a centred channel half on each side
    SquareRoot // left sqrt((256 - p) / 512), right sqrt(p / 512) (FastTracker 2's law, at the
               // linear law's level in the centre): equal power across the field
};

struct TMivoXMRules {
    // ---- Notes and pitch ----
    TPitchModel Pitch;
    // PeriodTable only: the note's period is the clock / (the sample's rate x 2^((note - C-4) / 12)),
    // equal temperament, rather than the octave-0 table shifted by the octave.
    bool EqualTemperament;
    // Amiga periods only: frequency in Hz = AmigaClock / period, periods counted in quarters of
    // ProTracker's (C-2 of a MOD, C-4 of an XM, is 4 x 428 = 1712).
    std::int32_t AmigaClock;
    // Amiga periods only: the numbered effects' period slides stop at these periods; 0 for none.
    std::int32_t SlideLowestPeriod;
    std::int32_t SlideHighestPeriod;
    // The stored period is kept within these, and sounds no lower than AudiblePeriodLowest
    // (lettered notes); a lettered note's Amiga period at or below 0 stops the voice.
    std::int32_t PeriodLowest;
    std::int32_t PeriodHighest;
    std::int32_t AudiblePeriodLowest;
    TFinetuneNibble FinetuneNibble;
    bool SetFinetuneCommand;     // E5y (numbers) or S2x (letters) sets the finetune of the following notes
    bool VibratoStartsDown;      // vibrato and auto-vibrato lower the pitch first

    // ---- The song ----
    // Order list entries 254 (+++) are skipped and 255 (---) ends the song; else they name patterns.
    bool OrderMarkers;
    // The song's global volume runs 0..GlobalVolumeMax: its header value and the set and slide
    // commands are on that scale.
    std::int32_t GlobalVolumeMax;
    bool BreakRowDecimal;        // a pattern break's parameter 10 is row 10 (else 16)
    bool TempoSlides;            // T0x / T1x slide the tempo on the later ticks
    // Every Fxx sets the speed, none the tempo: songs of the trackers timed by the vertical
    // blank, which had no tempo (else F20 and above set the tempo).
    bool SpeedCommandsOnly;
    // A pattern delay plays the row's first tick again on each repetition, and the channels
    // count ticks from each repetition's start (else the row's ticks run on).
    bool RowRepetitionsReplayFirstTick;
    // A loop-start command inside a running pattern loop does not move the loop's start.
    bool LoopStartHeldWhileLooping;
    // A pattern loop that has run its count moves the loop's start past its end row, so that a
    // later loop-end command does not enter it again.
    bool FinishedLoopMovesStart;
    bool PatternChangeResetsLoopStart; // a pattern loop's start goes back to row 0 in every new pattern
    // A loop start (E60) also sets the row the next pattern starts at when play reaches the
    // pattern's end (FastTracker 2's quirk; a jump or break names its own row).
    bool LoopStartBeginsNextPattern;
    // A position jump to the right of a pattern break on one row goes to row 0 of its order
    // (else the break's row is kept).
    bool JumpDropsBreakRow;
    // A pattern loop's jump back and a jump or break on its row never mix: the loop replaces a
    // jump or break to its left and is not stopped by a break to its right; a position jump to
    // its right replaces it (else order and row are filled in one by one).
    bool LoopExcludesJumps;
    // A break (or jump) past the last order wraps to the break's row of the first order (else row 0).
    bool WrapKeepsBreakRow;
    // Letters: SE0 counts as the row's first pattern delay, so a later SEx on the row does
    // nothing (else only SE1..SEF count). Numbers read the last EEx of the row, EE0 too.
    bool RowDelayZeroCounts;

    // ---- Cells ----
    TCellEffects Effects;
    // The letters M N P W Y and S5x S6x S7x S9x SAx play (channel volume, panning and global
    // volume slides, panbrello, fine pattern delay, new-note actions, surround, high offset).
    bool ExtraLetterEffects;
    TEffectMemory Memory;
    TInstrumentAlone InstrumentAlone;
    TInstrumentRevives InstrumentRevives;
    TEnvelopeRestart InstrumentRestartsEnvelopes;
    // A note that its instrument's keyboard maps to no sample is not played, and the cell's
    // volume is not read; the note that plays goes on as it was, under its own instrument.
    bool KeyboardGapIgnoresCell;
    // An instrument number whose note does not play (its keyboard maps it to no sample, or its
    // note delay falls past the row) is the instrument of the next note written without one.
    bool SkippedInstrumentWaits;
    TInvalidInstrument InvalidInstrument;
    bool BareNoteReusesOffset;   // a note without instrument number starts at the last sample offset
    TOffsetPastEnd OffsetPastEnd;
    TTickZero TickZero;
    TNoteCut NoteCut;
    // Numbered cells' notes, note delays and key-offs:
    // A delayed row (note delay) without a note plays the channel's last note again; the
    // delayed note starts even beside a portamento in the volume column; it restarts the
    // envelopes (key held), the fade-out and the auto-vibrato, and so does a delayed key-off
    // after it acted (a bare note on a row of its own keeps them); a panning in the volume
    // column beside a delayed key-off is not applied.
    bool DelayedRowReplaysNote;
    // A note whose pitch (the pattern's note plus the sample's relative note) lies outside
    // C-0..B-9 is not played: the note that sounds goes on.
    bool NotesOutsideRangeIgnored;
    TSetFinetuneHold SetFinetuneHold;
    // Effect L (set envelope position) moves the panning envelope only when the instrument's
    // volume envelope has its sustain flag; the volume envelope whenever it is on.
    bool PanningEnvelopePositionNeedsVolumeSustain;

    // ---- Effects ----
    TArpeggioOrder Arpeggio;
    // Lettered notes: an arpeggio step plays the note's own pitch + x or + y semitones (not the
    // slid pitch) and stays the channel's pitch, so a slide after the row starts from the last
    // step (else the steps are added to the pitch as slid, and it comes back after the row).
    bool ArpeggioLeavesPitch;
    TVolumeSlideReading VolumeSlides;
    bool VolumeSlidesOnFirstTick;  // the normal volume slides act on the first tick too
    // The combined slides' volume part (K, L) does nothing on the row's first tick, not even a
    // fine slide (fine slides under K and L so never act).
    bool CombinedSlidesSkipFirstTick;
    bool TonePortamentoSharesSlideMemory; // tone portamento uses the pitch slides' memory
    bool PortamentoSwitchesSample; // a portamento note with an instrument number of another sample plays that sample
    bool PortamentoTargetClears;   // a portamento that reaches its note stops there until the next portamento note; a plain note sets none
    bool PortamentoTakesOffset;    // a sample offset beside a portamento note moves the sliding sample to it
    TLfoWaves Waves;
    TLfoTiming VibratoTiming;
    TLfoTiming TremoloTiming;
    // A vibrato's offset in period units: (wave x depth >> VibratoShift) x VibratoScale, the
    // depth counting 4 for each step of a vibrato's y (1 for a fine vibrato's).
    std::int32_t VibratoShift;
    std::int32_t VibratoScale;
    // Linear vibrato offsets of 16 units or more move in whole steps of 4.
    bool VibratoCoarseSteps;
    // The vibrato's depth memory keeps the scale of the command that set it (4y for a vibrato,
    // y for a fine one); else the bare y, scaled by the command that plays.
    bool VibratoMemoryKeepsScale;
    // A tremolo's volume change: wave x depth >> TremoloShift.
    std::int32_t TremoloShift;
    TTremorLengths TremorLengths;
    // ---- Retrigger (E9x, Rxy, Qxy: one block, xm/playback/Retrigger.cpp) ----
    TRetriggerCount RetriggerCount;
    // A multi retrigger counts on a row's first tick only when the row's volume column is empty.
    bool RetriggerFirstTickNeedsEmptyVolumeColumn;
    // After a retrigger's volume change, the row's volume column sets its volume (or panning) again.
    bool RetriggerReappliesVolumeColumn;
    TRetriggerRestart RetriggerRestarts;
    bool RetriggerFromSampleStart;  // a retrigger starts at the sample's beginning, not at the note's offset
    bool RetriggerRevivesEndedNote; // a note that ended by itself (not cut) starts again
    TFirstTickRetrigger ExtendedRetriggerFirstTick;
    // A tremor phase lasts as long as the parameter said when the phase began, whatever a later
    // one says (else each tick finds its place in the on + off cycle of this tick's parameter).
    bool TremorPhasesKeepLength;
    std::int32_t PanningCommandTop; // the set-panning parameter that is hard right
    TFilterModel Filter;
    TMacroReading Macros;

    // ---- Voices ----
    TEnvelopeStyle Envelopes;
    // Every new note is the key pressed again: envelopes and sample sustain held, no fade,
    // the auto-vibrato anew (else a note keeps the key's state of the last one).
    bool NoteRestartsKey;
    TKeyOff KeyOff;
    TVolumeChain VolumeChain;
    // A starting note draws the default panning of its instrument and sample, the pitch-pan
    // separation, and its random panning and volume variations.
    bool NoteStartVariations;
    // A new note on a channel that still plays one asks the instrument what becomes of the
    // old one (cut, continue, note off, fade: it may go on as a background voice), and checks
    // the channel's notes for duplicates; note fades and the instrument's fade-out act.
    bool NewNoteActions;
    // The auto-vibrato comes from the sample (its sweep grows the depth by rate / 256 a tick)
    // rather than the instrument (the depth reaches full after "sweep" ticks).
    bool SampleAutoVibrato;
    TPanLaw PanLaw;
    // A ping-pong loop of L frames turns round half a frame before its end, so that its end
    // frame is not played twice: there and back is 2L - 1 frames (else it turns at the end: 2L).
    bool PingPongEndPlayedOnce;
};

// MOD: periods of the PAL Amiga (3546895 Hz / period), ProTracker's slide limits B-3..C-1.
inline constexpr TMivoXMRules kModRules{
    .Pitch = TPitchModel::RelativeNote,
    .EqualTemperament = false,
    .AmigaClock = 3546895 * 4,
    .SlideLowestPeriod = 113 * 4,
    .SlideHighestPeriod = 856 * 4,
    .PeriodLowest = 27,
    .PeriodHighest = 54784,
    .AudiblePeriodLowest = 1,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .SetFinetuneCommand = true,
    .VibratoStartsDown = true,
    .OrderMarkers = false,
    .GlobalVolumeMax = 64,
    .BreakRowDecimal = true,
    .TempoSlides = false,
    .SpeedCommandsOnly = false,
    .RowRepetitionsReplayFirstTick = false,
    .LoopStartHeldWhileLooping = true,
    .FinishedLoopMovesStart = false,
    .PatternChangeResetsLoopStart = false,
    .LoopStartBeginsNextPattern = false,
    .JumpDropsBreakRow = true,
    .LoopExcludesJumps = false,
    .WrapKeepsBreakRow = false,
    .RowDelayZeroCounts = true,
    .Effects = TCellEffects::Numbers,
    .ExtraLetterEffects = false,
    .Memory = TEffectMemory::PerEffect,
    .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
    .InstrumentRevives = TInstrumentRevives::Nothing,
    .InstrumentRestartsEnvelopes = TEnvelopeRestart::Never,
    .KeyboardGapIgnoresCell = false,
    .SkippedInstrumentWaits = false,
    .InvalidInstrument = TInvalidInstrument::Cuts,
    .BareNoteReusesOffset = false,
    .OffsetPastEnd = TOffsetPastEnd::WrapIntoLoopElseStop,
    .TickZero = TTickZero::CutNeverDelayNone,
    .NoteCut = TNoteCut::VolumeZero,
    .DelayedRowReplaysNote = false,
    .NotesOutsideRangeIgnored = false,
    .SetFinetuneHold = TSetFinetuneHold::UntilInstrumentNumber,
    .PanningEnvelopePositionNeedsVolumeSustain = false,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .ArpeggioLeavesPitch = false,
    .VolumeSlides = TVolumeSlideReading::UpMinusDown,
    .VolumeSlidesOnFirstTick = false,
    .CombinedSlidesSkipFirstTick = false,
    .TonePortamentoSharesSlideMemory = false,
    .PortamentoSwitchesSample = false,
    .PortamentoTargetClears = false,
    .PortamentoTakesOffset = false,
    .Waves = TLfoWaves::Steps64Peak255,
    .VibratoTiming = TLfoTiming::NotOnFirstTick,
    .TremoloTiming = TLfoTiming::NotOnFirstTick,
    .VibratoShift = 9,
    .VibratoScale = 4,
    .VibratoCoarseSteps = false,
    .VibratoMemoryKeepsScale = false,
    .TremoloShift = 6,
    .TremorLengths = TTremorLengths::AsWritten,
    .RetriggerCount = TRetriggerCount::LoadWaits,
    .RetriggerFirstTickNeedsEmptyVolumeColumn = false,
    .RetriggerReappliesVolumeColumn = false,
    .RetriggerRestarts = TRetriggerRestart::VoiceAndEnvelopes,
    .RetriggerFromSampleStart = true,
    .RetriggerRevivesEndedNote = true,
    .ExtendedRetriggerFirstTick = TFirstTickRetrigger::Never,
    .TremorPhasesKeepLength = false,
    .PanningCommandTop = 0xFF,
    .Filter = TFilterModel::SetOnceCoarse,
    .Macros = TMacroReading::FirstMessage,
    .Envelopes = TEnvelopeStyle::SustainPoint,
    .NoteRestartsKey = false,
    .KeyOff = TKeyOff::SilencesUnenveloped,
    .VolumeChain = TVolumeChain::Basic,
    .NoteStartVariations = false,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
    .PanLaw = TPanLaw::Linear,
    .PingPongEndPlayedOnce = false,
};

// XM: Amiga periods play C-4 (period 1712) at 8363 Hz; no slide limits; FastTracker 2's
// arpeggio counts its ticks down; an instrument number alone restores the playing sample.
inline constexpr TMivoXMRules kXmRules{
    .Pitch = TPitchModel::RelativeNote,
    .EqualTemperament = false,
    .AmigaClock = 8363 * 1712,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .PeriodLowest = 27,
    .PeriodHighest = 54784,
    .AudiblePeriodLowest = 1,
    .FinetuneNibble = TFinetuneNibble::OffsetEight,
    .SetFinetuneCommand = true,
    .VibratoStartsDown = true,
    .OrderMarkers = false,
    .GlobalVolumeMax = 64,
    .BreakRowDecimal = true,
    .TempoSlides = false,
    .SpeedCommandsOnly = false,
    .RowRepetitionsReplayFirstTick = false,
    .LoopStartHeldWhileLooping = true,
    .FinishedLoopMovesStart = false,
    .PatternChangeResetsLoopStart = false,
    .LoopStartBeginsNextPattern = true,
    .JumpDropsBreakRow = true,
    .LoopExcludesJumps = false,
    .WrapKeepsBreakRow = false,
    .RowDelayZeroCounts = true,
    .Effects = TCellEffects::Numbers,
    .ExtraLetterEffects = false,
    .Memory = TEffectMemory::PerEffect,
    .InstrumentAlone = TInstrumentAlone::PlayingSampleDefaults,
    .InstrumentRevives = TInstrumentRevives::Nothing,
    .InstrumentRestartsEnvelopes = TEnvelopeRestart::Never,
    .KeyboardGapIgnoresCell = false,
    .SkippedInstrumentWaits = false,
    .InvalidInstrument = TInvalidInstrument::Cuts,
    .BareNoteReusesOffset = false,
    .OffsetPastEnd = TOffsetPastEnd::StopsNote,
    .TickZero = TTickZero::CutNeverDelayNone,
    .NoteCut = TNoteCut::VolumeZero,
    .DelayedRowReplaysNote = true,
    .NotesOutsideRangeIgnored = true,
    .SetFinetuneHold = TSetFinetuneHold::NoteBesideIt,
    .PanningEnvelopePositionNeedsVolumeSustain = true,
    .Arpeggio = TArpeggioOrder::SpeedMinusTickTable,
    .ArpeggioLeavesPitch = false,
    .VolumeSlides = TVolumeSlideReading::UpMinusDown,
    .VolumeSlidesOnFirstTick = false,
    .CombinedSlidesSkipFirstTick = false,
    .TonePortamentoSharesSlideMemory = false,
    .PortamentoSwitchesSample = false,
    .PortamentoTargetClears = false,
    .PortamentoTakesOffset = false,
    .Waves = TLfoWaves::Steps64Peak255,
    .VibratoTiming = TLfoTiming::NotOnFirstTick,
    .TremoloTiming = TLfoTiming::NotOnFirstTick,
    .VibratoShift = 9,
    .VibratoScale = 4,
    .VibratoCoarseSteps = false,
    .VibratoMemoryKeepsScale = false,
    .TremoloShift = 6,
    .TremorLengths = TTremorLengths::AddOne,
    .RetriggerCount = TRetriggerCount::LoadCounts,
    .RetriggerFirstTickNeedsEmptyVolumeColumn = true,
    .RetriggerReappliesVolumeColumn = true,
    .RetriggerRestarts = TRetriggerRestart::VoiceAndEnvelopes,
    .RetriggerFromSampleStart = true,
    .RetriggerRevivesEndedNote = true,
    .ExtendedRetriggerFirstTick = TFirstTickRetrigger::ZeroOnly,
    .TremorPhasesKeepLength = false,
    .PanningCommandTop = 0xFF,
    .Filter = TFilterModel::SetOnceCoarse,
    .Macros = TMacroReading::FirstMessage,
    .Envelopes = TEnvelopeStyle::SustainPoint,
    .NoteRestartsKey = false,
    .KeyOff = TKeyOff::SilencesUnenveloped,
    .VolumeChain = TVolumeChain::Basic,
    .NoteStartVariations = false,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
    .PanLaw = TPanLaw::SquareRoot,
    .PingPongEndPlayedOnce = false,
};

// S3M: Scream Tracker 3.2x. Its clock 14317056 Hz / period (C-4 at 1712), periods from the
// sample's C2SPD, stored at most 32767, heard no lower than 64. An instrument alone sets the
// volume of the sample it names.
inline constexpr TMivoXMRules kS3mRules{
    .Pitch = TPitchModel::PeriodTable,
    .EqualTemperament = false,
    .AmigaClock = 14317056,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .PeriodLowest = -(1 << 30),
    .PeriodHighest = 32767,
    .AudiblePeriodLowest = 64,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .SetFinetuneCommand = true,
    .VibratoStartsDown = true,
    .OrderMarkers = true,
    .GlobalVolumeMax = 64,
    .BreakRowDecimal = true,
    .TempoSlides = false,
    .SpeedCommandsOnly = false,
    .RowRepetitionsReplayFirstTick = true,
    .LoopStartHeldWhileLooping = false,
    .FinishedLoopMovesStart = true,
    .PatternChangeResetsLoopStart = true,
    .LoopStartBeginsNextPattern = false,
    .JumpDropsBreakRow = false,
    .LoopExcludesJumps = true,
    .WrapKeepsBreakRow = true,
    .RowDelayZeroCounts = false,
    .Effects = TCellEffects::Letters,
    .ExtraLetterEffects = false,
    .Memory = TEffectMemory::Shared,
    .InstrumentAlone = TInstrumentAlone::NamedSampleVolume,
    .InstrumentRevives = TInstrumentRevives::Nothing,
    .InstrumentRestartsEnvelopes = TEnvelopeRestart::Never,
    .KeyboardGapIgnoresCell = false,
    .SkippedInstrumentWaits = false,
    .InvalidInstrument = TInvalidInstrument::PlaysSound,
    .BareNoteReusesOffset = true,
    .OffsetPastEnd = TOffsetPastEnd::WrapIntoLoopElseStop,
    .TickZero = TTickZero::CutNeverDelayDrops,
    .NoteCut = TNoteCut::StopsVoice,
    .DelayedRowReplaysNote = false,
    .NotesOutsideRangeIgnored = false,
    .SetFinetuneHold = TSetFinetuneHold::UntilInstrumentNumber,
    .PanningEnvelopePositionNeedsVolumeSustain = false,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .ArpeggioLeavesPitch = true,
    .VolumeSlides = TVolumeSlideReading::LowNibbleWins,
    .VolumeSlidesOnFirstTick = false,
    .CombinedSlidesSkipFirstTick = false,
    .TonePortamentoSharesSlideMemory = false,
    .PortamentoSwitchesSample = false,
    .PortamentoTargetClears = false,
    .PortamentoTakesOffset = false,
    .Waves = TLfoWaves::Peak127,
    .VibratoTiming = TLfoTiming::CurrentOnFirstTick,
    .TremoloTiming = TLfoTiming::CurrentOnFirstTick,
    .VibratoShift = 6,
    .VibratoScale = 1,
    .VibratoCoarseSteps = false,
    .VibratoMemoryKeepsScale = false,
    .TremoloShift = 5,
    .TremorLengths = TTremorLengths::AddOne,
    .RetriggerCount = TRetriggerCount::LoadWaits,
    .RetriggerFirstTickNeedsEmptyVolumeColumn = false,
    .RetriggerReappliesVolumeColumn = false,
    .RetriggerRestarts = TRetriggerRestart::SampleOnly,
    .RetriggerFromSampleStart = true,
    .RetriggerRevivesEndedNote = true,
    .ExtendedRetriggerFirstTick = TFirstTickRetrigger::Never,
    .TremorPhasesKeepLength = false,
    .PanningCommandTop = 0x80,
    .Filter = TFilterModel::SetOnceCoarse,
    .Macros = TMacroReading::None,
    .Envelopes = TEnvelopeStyle::None,
    .NoteRestartsKey = false,
    .KeyOff = TKeyOff::SilencesUnenveloped,
    .VolumeChain = TVolumeChain::Basic,
    .NoteStartVariations = false,
    .NewNoteActions = false,
    .SampleAutoVibrato = false,
    .PanLaw = TPanLaw::Linear,
    .PingPongEndPlayedOnce = false,
};

// IT: Impulse Tracker 2.14+. Notes at C5Speed x 2^((note - C-5) / 12), slid as 1/768 octave
// (linear) or on the x4 Amiga scale of the XM clock (C-5 of a sample at 8363 Hz is 1712), with
// no limits; instruments with new-note actions.
inline constexpr TMivoXMRules kItRules{
    .Pitch = TPitchModel::MiddleCRate,
    .EqualTemperament = false,
    .AmigaClock = 8363 * 1712,
    .SlideLowestPeriod = 0,
    .SlideHighestPeriod = 0,
    .PeriodLowest = -(1 << 30),
    .PeriodHighest = 1 << 30,
    .AudiblePeriodLowest = 1,
    .FinetuneNibble = TFinetuneNibble::SampleHeader,
    .SetFinetuneCommand = false,
    .VibratoStartsDown = false,
    .OrderMarkers = true,
    .GlobalVolumeMax = 128,
    .BreakRowDecimal = false,
    .TempoSlides = true,
    .SpeedCommandsOnly = false,
    .RowRepetitionsReplayFirstTick = true,
    .LoopStartHeldWhileLooping = false,
    .FinishedLoopMovesStart = true,
    .PatternChangeResetsLoopStart = false,
    .LoopStartBeginsNextPattern = false,
    .JumpDropsBreakRow = false,
    .LoopExcludesJumps = true,
    .WrapKeepsBreakRow = true,
    .RowDelayZeroCounts = true,
    .Effects = TCellEffects::Letters,
    .ExtraLetterEffects = true,
    .Memory = TEffectMemory::PerEffect,
    .InstrumentAlone = TInstrumentAlone::NewSampleAtOldNote,
    .InstrumentRevives = TInstrumentRevives::StoppedNote,
    .InstrumentRestartsEnvelopes = TEnvelopeRestart::Never,
    .KeyboardGapIgnoresCell = true,
    .SkippedInstrumentWaits = true,
    .InvalidInstrument = TInvalidInstrument::Ignored,
    .BareNoteReusesOffset = false,
    .OffsetPastEnd = TOffsetPastEnd::Ignored,
    .TickZero = TTickZero::AsOne,
    .NoteCut = TNoteCut::StopsVoiceKeepsVolume,
    .DelayedRowReplaysNote = false,
    .NotesOutsideRangeIgnored = false,
    .SetFinetuneHold = TSetFinetuneHold::UntilInstrumentNumber,
    .PanningEnvelopePositionNeedsVolumeSustain = false,
    .Arpeggio = TArpeggioOrder::TickModThree,
    .ArpeggioLeavesPitch = false,
    .VolumeSlides = TVolumeSlideReading::OneNibbleOnly,
    .VolumeSlidesOnFirstTick = false,
    .CombinedSlidesSkipFirstTick = false,
    .TonePortamentoSharesSlideMemory = true,
    .PortamentoSwitchesSample = true,
    .PortamentoTargetClears = true,
    .PortamentoTakesOffset = true,
    .Waves = TLfoWaves::Peak64,
    .VibratoTiming = TLfoTiming::MoveThenPlay,
    .TremoloTiming = TLfoTiming::PlayThenMove,
    .VibratoShift = 6,
    .VibratoScale = 1,
    .VibratoCoarseSteps = true,
    .VibratoMemoryKeepsScale = true,
    .TremoloShift = 5,
    .TremorLengths = TTremorLengths::ZeroAsOne,
    .RetriggerCount = TRetriggerCount::LoadWaits,
    .RetriggerFirstTickNeedsEmptyVolumeColumn = false,
    .RetriggerReappliesVolumeColumn = false,
    .RetriggerRestarts = TRetriggerRestart::SampleOnly,
    .RetriggerFromSampleStart = false,
    .RetriggerRevivesEndedNote = false,
    .ExtendedRetriggerFirstTick = TFirstTickRetrigger::Never,
    .TremorPhasesKeepLength = true,
    .PanningCommandTop = 0xFF,
    .Filter = TFilterModel::PerNoteFine,
    .Macros = TMacroReading::EveryMessage,
    .Envelopes = TEnvelopeStyle::SustainLoops,
    .NoteRestartsKey = true,
    .KeyOff = TKeyOff::FadesUnenvelopedOrLooped,
    .VolumeChain = TVolumeChain::Layered,
    .NoteStartVariations = true,
    .NewNoteActions = true,
    .SampleAutoVibrato = true,
    .PanLaw = TPanLaw::Linear,
    .PingPongEndPlayedOnce = true,
};

// A MOD's timing: VerticalBlank for the 15-sample files of the trackers before ProTracker's
// tempo, whose every Fxx is a speed.
constexpr TMivoXMRules ModRules(bool VerticalBlank)
{
    TMivoXMRules r = kModRules;
    r.SpeedCommandsOnly = VerticalBlank;
    return r;
}

// The tracker that wrote an S3M file, from the high nibble of its header's "created with" word.
enum class TS3mWriter {
    ScreamTracker3, // 1
    ImpulseLike,    // 3 Impulse Tracker, 4 Schism Tracker
    OpenMpt,        // 5
    Other
};

constexpr TS3mWriter S3mWriter(std::int32_t CreatedWith)
{
    switch (CreatedWith >> 12) {
    case 1: return TS3mWriter::ScreamTracker3;
    case 3:
    case 4: return TS3mWriter::ImpulseLike;
    case 5: return TS3mWriter::OpenMpt;
    default: return TS3mWriter::Other;
    }
}

// The S3M header's flags and its writer. FastVolumeSlides: the header's flag or a file of ST3
// 3.00; AmigaLimits: periods stay within the Amiga's 452..3424. A file Scream Tracker 3 wrote
// keeps K and L's volume slides off the row's first tick (as ST3 plays them); one Impulse
// Tracker or a later tracker wrote plays the extra letters; Impulse Tracker and Schism Tracker
// tune the notes of their S3M files in equal temperament (OpenMPT's files keep ST3's table).
constexpr TMivoXMRules S3mRules(bool FastVolumeSlides, bool AmigaLimits, TS3mWriter Writer)
{
    TMivoXMRules r = kS3mRules;
    r.VolumeSlidesOnFirstTick = FastVolumeSlides;
    if (AmigaLimits) {
        r.PeriodLowest = 452;
        r.PeriodHighest = 3424;
    }
    r.CombinedSlidesSkipFirstTick = Writer == TS3mWriter::ScreamTracker3;
    r.ExtraLetterEffects = Writer == TS3mWriter::ImpulseLike || Writer == TS3mWriter::OpenMpt;
    r.EqualTemperament = Writer == TS3mWriter::ImpulseLike;
    return r;
}

// The IT header's flags. OldEffects: IT's "Old effects" (vibrato and tremolo from the second
// tick, twice as deep, downwards first; tremor x + 1 / y + 1; an offset past the end plays
// nothing; an instrument number without a portamento starts the envelopes again);
// CompatibleGxx: tone portamento keeps its own memory and its sample, and an instrument number
// beside it starts the envelopes again; SampleMode: the file plays samples directly (no
// instruments, no new-note actions).
constexpr TMivoXMRules ItRules(bool OldEffects, bool CompatibleGxx, bool SampleMode)
{
    TMivoXMRules r = kItRules;
    if (OldEffects) {
        r.VibratoStartsDown = true;
        r.VibratoTiming = TLfoTiming::NotOnFirstTick;
        r.TremoloTiming = TLfoTiming::NotOnFirstTick;
        r.VibratoShift = 5;
        r.TremorLengths = TTremorLengths::AddOne;
        r.OffsetPastEnd = TOffsetPastEnd::PlaysEnd;
    }
    if (CompatibleGxx) {
        r.TonePortamentoSharesSlideMemory = false;
        r.PortamentoSwitchesSample = false;
    }
    r.InstrumentRestartsEnvelopes = OldEffects && CompatibleGxx ? TEnvelopeRestart::Always
                                    : OldEffects                ? TEnvelopeRestart::WithoutPortamento
                                    : CompatibleGxx             ? TEnvelopeRestart::WithPortamento
                                                                : TEnvelopeRestart::Never;
    if (SampleMode) {
        r.InvalidInstrument = TInvalidInstrument::CutsAlsoAlone;
        r.NewNoteActions = false;
    }
    return r;
}

// The sign that turns a vibrato wave value into a period delta: a positive Amiga delta lowers
// the pitch, a positive linear one raises it.
constexpr std::int32_t VibratoSign(const TMivoXMRules& Rules, bool LinearSlides)
{
    return Rules.VibratoStartsDown != LinearSlides ? 1 : -1;
}

} // namespace mivoxm
