// TMivoXMChannel: one playback channel: the cell of the current row, the effect memories
// and counters, and the note's facts the pattern acts on. What sounds is its voice
// (TMivoXMVoice, MivoXMVoice.h), the base it is built on: the channel's effects set the
// voice's period, volume and panning, and the voice's Update makes the tick's output
// values. A background voice (IT's new-note actions) is a copy of the voice alone.
//
// Threads: every field is written by the audio thread under the engine lock, except
// that the show reads FNote, FVolume and FInstrumentNumber of the first channels from
// the main thread without the lock; those three are TSharedInt32 for that reason.
//
// A channel is a value: its whole state is copied, not a list of its fields, when the
// engine takes a snapshot of the playing state or puts one back (TMivoXMSnapshot), and a
// module's Clear assigns it a freshly made channel. A field added here is thus copied
// and reset with the others; it must stay copyable. The module keeps its channels at
// fixed addresses (the audio thread and the show point at them): they are assigned to,
// never replaced.
#pragma once

#include "xm/module/MivoXMRules.h"
#include "xm/module/MivoXMTypes.h"
#include "xm/playback/MivoXMVoice.h"
#include "xm/playback/LetteredState.h"

#include <array>
#include <cstdint>

namespace mivoxm {

class TMivoXMSample;
class TMivoXMInstrument;

class TMivoXMChannel : public TMivoXMVoice {
public:
    TMivoXMChannel(TMivoXMModule& Module, std::int32_t Index);
    TMivoXMChannel(const TMivoXMChannel&) = default;
    TMivoXMChannel& operator=(const TMivoXMChannel&) = default;

    void Reset();        // the state of a channel at song start
    void ResetNote();    // what an instrument change restarts
    void FirstTick();    // the row's first tick: trigger, volume column, effect
    void OtherTick();    // a later tick of the row
    // S3M and IT: the first tick of a row, or of one of its repetitions (SEx), which runs the
    // effects' first-tick work again without reading the cell.
    void LetteredFirstTick(bool Repetition);
    void NumberedTrigger(bool Delayed = false); // note start from the current cell (on a note delay's tick: Delayed)

    // Macros and the resonant filter.
    void RunMacro(std::int32_t Effect, std::int32_t Parameter);
    void ExecuteMacro(const char* Macro, std::int32_t Value, bool Smooth);
    void SetupFilter(bool ResetHistory);
    // Impulse Tracker's filter (TFilterModel::PerNoteFine, xm/playback/ItFilter.cpp): a note
    // starting takes the instrument's cutoff and resonance (not under a portamento) and a
    // clear filter.
    void NoteStartsFilter(bool Portamento);
    // Every message of a macro text (TMacroReading::EveryMessage, xm/playback/MacroMessages.cpp),
    // with Z as the value of the variable z.
    void RunMacroMessages(const char* Macro, std::int32_t Z);

    std::int32_t FIndex = 0; // in the module's channels

    // The cell of the current row.
    TSharedInt32 FNote;              // read by the show without the lock
    TSharedInt32 FInstrumentNumber;  // likewise
    std::int32_t FVolumeColumn = 0;
    std::int32_t FEffect = 0;
    std::int32_t FParameter = 0;
    std::int32_t FTick = 0;

    // Effect memory.
    // MOD/XM's wave positions count 256 a cycle, as S3M/IT's (TLetteredState) do.
    std::int32_t FVibratoWaveform = 0, FVibratoSpeed = 0, FVibratoDepth = 0, FVibratoPosition = 0;
    std::int32_t FTremoloSpeed = 0, FTremoloDepth = 0, FTremoloPosition = 0;
    std::int32_t FTremorCounter = 0, FTremorOn = 0, FTremorOff = 0;
    std::int32_t FRetrigVolume = 0, FRetrigInterval = 0;
    // Retrigger counters (Retrigger.cpp): ticks to the next multi retrigger (Rxy, Qxy), across
    // rows, 0 after a note; ticks to the next E9y retrigger of the row.
    std::int32_t FRetriggerCountdown = 0, FRowRetriggerCountdown = 0;

    // Note state.
    std::int32_t FTargetPeriod = 0;

    std::int32_t FVolumeSlide = 0;
    std::int32_t FGlobalVolumeSlide = 0;
    std::int32_t FPortamentoSpeed = 0;
    std::int32_t FPortamentoUp = 0, FPortamentoDown = 0;
    std::int32_t FFinePortamentoUp = 0, FFinePortamentoDown = 0;
    std::int32_t FExtraFinePortamentoUp = 0, FExtraFinePortamentoDown = 0;
    std::int32_t FFineVolumeSlideUp = 0, FFineVolumeSlideDown = 0;
    std::int32_t FPanningSlide = 0;
    bool FGlissando = false;
    std::int32_t FTremoloWaveform = 0;
    std::int32_t FFinetune = 0;
    // E5y: the finetune the channel's notes take instead of their samples', until an
    // instrument number.
    bool FFinetuneSet = false;
    std::int32_t FSetFinetune = 0;
    std::int32_t FLoopRow = 0, FLoopCount = 0;

    std::int32_t FNoteNumber = 0;
    std::int32_t FLastNote = 0; // the pattern note (1..96) of the numbered cells' last note started

    // Filter and macros.
    std::int32_t FActiveMacro = 0;
    float FSmoothStart = 0.0f;
    float FSmoothStep = 0.0f;
    bool FNoteResetsFilter = false;

    // Lettered cells (S3M, IT): their effects' memories and counters (LetteredState.h).
    TLetteredState FLettered;

    // IT voices: new-note actions, background voices, fades (xm/playback/Voices.cpp) and the
    // parts of the volume and panning a note draws when it starts (ImpulseNote.cpp).
    std::int32_t FNoteAction = -1;      // S73..S76: this note's new-note action (TMivoXMNewNoteAction), -1 the instrument's
    // Where the last note's envelopes were when a new note came (-1 for none sounding): an
    // envelope with the carry flag goes on from there under the same instrument.
    const TMivoXMInstrument* FCarryInstrument = nullptr; // not owned
    std::array<std::int32_t, 3> FCarryPositions{-1, -1, -1}; // volume, panning, pitch

    // New-note actions before a new note (not a portamento) starts on this channel: the
    // duplicate check of Instrument's notes, then the old note's action (it may go on as a
    // background voice). Note is the pattern note (0..119), Sample the one the keyboard names for it.
    void NewNoteActions(const TMivoXMInstrument* Instrument, const TMivoXMSample* Sample, std::int32_t Note);
    void NoteActionCommand(std::int32_t x); // S7x
    // IT: what a starting note draws: default panning of the instrument and sample, pitch-pan
    // separation, random panning and volume. Key is the pattern's note 0..119 (C-5 = 60).
    void ImpulseNoteStart(std::int32_t Key);

private:
    void StartVoice();
    void RestartEnvelopes();
    bool IsNumberedDelayedRow() const;
    void NumberedVolumeColumnFirstTick(bool Panning);
    void NumberedVolumeColumnOtherTick();
    void NumberedEffectFirstTick();
    void NumberedEffectOtherTick();
    void NumberedExtendedFirstTick(std::int32_t x, std::int32_t y);
    void NumberedExtendedOtherTick(std::int32_t x, std::int32_t y);
    void VibratoStep(bool FirstTick);
    // Shared by both effect dispatchers (Modulation.cpp): a vibrato of Depth (4 for each step
    // of a vibrato's y) on the wave at Position (0..255, moved as the rules time it), a
    // tremolo, a tremor of On and Off ticks counted in Position, an arpeggio of x and y
    // semitones on this tick.
    void Vibrato(bool FirstTick, std::int32_t Depth, std::int32_t& Position, std::int32_t Waveform);
    void Tremolo(bool FirstTick, std::int32_t& Position, std::int32_t Waveform);
    void Tremor(std::int32_t On, std::int32_t Off, std::int32_t& Position);
    void Arpeggio(std::int32_t x, std::int32_t y);
    void TonePortamentoStep();
    void SlidePeriod(std::int64_t Delta);
    // The retrigger (Retrigger.cpp), shared by E9y, Rxy and Qxy: whether one of Interval
    // ticks is due (counted in Countdown), a multi retrigger's tick, the restart of the note
    // that played with a volume change, the volume change alone.
    bool RetriggerDue(std::int32_t& Countdown, std::int32_t Interval, TRetriggerCount Count);
    void MultiRetriggerTick(std::int32_t Interval, std::int32_t VolumeChange);
    void RetriggerNote(std::int32_t VolumeChange);
    void RetriggerVolumeChange(std::int32_t Code);
    // Shared by both effect dispatchers (RowEvents.cpp): a pattern loop command (y 0 its start,
    // else its end and count); the tick a note cut or a delayed note acts on (-1 never); whether
    // a note delay of y delays the note at all; the note cut as the rules have it.
    void RowStarts();    // a row's first tick begins (not on its repetitions)
    std::int32_t BreakRow(std::int32_t p) const; // the row a pattern break's parameter names
    void PatternLoop(std::int32_t y);
    std::int32_t CutTick(std::int32_t y) const;
    std::int32_t DelayTick(std::int32_t y) const;
    bool IsNoteDelay(std::int32_t y) const;
    void CutNote();
    void SetSmoothed(std::int32_t& Value, std::int32_t Target, bool Smooth);
    bool IsNumberedPortamentoCell() const;

    // Lettered cells (TMivoXMRules::Effects == Letters): LetteredEffects.cpp,
    // ExtraLetterEffects.cpp, LetteredVolumeColumn.cpp, LetteredTrigger.cpp.
    void LetteredOtherTick();
    void LetteredTrigger();
    void StartLetteredNote(const TMivoXMSample& Sample, std::int32_t Note);
    void ReleaseUndone();
    void RecallParameter();
    void LetteredEffectFirstTick(bool Repetition);
    void LetteredEffectOtherTick();
    void LetteredExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition);
    void LetteredVolumeColumnFirstTick(bool Repetition);
    void LetteredVolumeColumnOtherTick();
    std::int32_t ClampedVolumeSlide(std::int32_t Value, std::int32_t Parameter, std::int32_t Top, bool FirstTick,
                                    TVolumeSlideReading Reading, bool Fifteen) const;
    void LetteredVibrato(bool FirstTick, std::int32_t Depth);
    void LetteredPortamento();
    void Panbrello();
    void TempoSlide();
    void SetPanning(std::int32_t Panning);
    bool IsLetteredDelayedRow() const;
    std::int32_t RateNotePeriod(std::int32_t Note, std::int32_t Rate) const;
    void ExtraLetterExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition);
    void ExtraLetterFirstTick(std::int32_t Letter, std::int32_t p);
    void ExtraLetterOtherTick(std::int32_t Letter, std::int32_t p);
};

} // namespace mivoxm
