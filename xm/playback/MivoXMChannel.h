// TMivoXMChannel: one playback channel: the cell of the current row, effect memories,
// the sounding note, the values each tick derives for output, and the voice state the
// mixer advances.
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

#include "xm/module/MivoXMTypes.h"
#include "xm/playback/MivoXMEnvelopeHandler.h"
#include "xm/playback/TrackerState.h"

#include <array>
#include <cstdint>
#include <string>

namespace mivoxm {

class TMivoXMModule;
class TMivoXMSample;
class TMivoXMInstrument;

class TMivoXMChannel {
public:
    TMivoXMChannel(TMivoXMModule& Module, std::int32_t Index);
    TMivoXMChannel(const TMivoXMChannel&) = default;
    TMivoXMChannel& operator=(const TMivoXMChannel&) = default;
    virtual ~TMivoXMChannel() = default;

    void Reset();        // the state of a channel at song start
    void ResetNote();    // what an instrument change restarts
    void FirstTick();    // the row's first tick: trigger, volume column, effect
    void OtherTick();    // a later tick of the row
    // S3M and IT: the first tick of a row, or of one of its repetitions (SEx), which runs the
    // effects' first-tick work again without reading the cell.
    void TrackerFirstTick(bool Repetition);
    void Trigger();      // note start from the current cell
    // Retrigger (E9x, Rxy): the sounding sample starts again at its pitch, volume and
    // panning; the cell's note and instrument do not act again.
    void Retrigger();
    void KeyOff();       // release the note: envelopes leave their sustain, fade-out starts
    void Update();       // derive the output values of this tick

    // Envelopes, fade-out and auto-vibrato, run by Update.
    void ProcessEnvelopes();
    void AutoVibrato();

    // Macros and the resonant filter.
    void RunMacro(std::int32_t Effect, std::int32_t Parameter);
    void ExecuteMacro(const char* Macro, std::int32_t Value, bool Smooth);
    void SetupFilter(bool ResetHistory);
    // Impulse Tracker's filter (TFilterModel::PerNoteFine, xm/playback/ItFilter.cpp): a note
    // starting takes the instrument's cutoff and resonance (not under a portamento) and a
    // clear filter; each tick Update sets the coefficients from the cutoff, the filter
    // envelope and the resonance.
    void NoteStartsFilter(bool Portamento);
    void UpdateFilter();
    // Every message of a macro text (TMacroReading::EveryMessage, xm/playback/MacroMessages.cpp),
    // with Z as the value of the variable z.
    void RunMacroMessages(const char* Macro, std::int32_t Z);

    // Identity and links.
    std::string FName;
    bool FActive = false;
    TMivoXMModule* FModule = nullptr;          // owner, not owned
    std::int32_t FIndex = 0;
    std::int32_t FPlugin = 0;
    const TMivoXMSample* FSample = nullptr;    // not owned
    const TMivoXMInstrument* FInstrument = nullptr; // not owned

    // Values derived once per tick and voice state advanced by the mixer.
    std::int64_t FIncrement = 0;  // 32.32 frames per output frame
    std::int64_t FStep = 0;       // 32.32, FIncrement negated while FBackward
    std::int64_t FPosition = 0;   // 32.32 position in the sample
    bool FBackward = false;
    std::int32_t FFinalVolume = 0;   // 0..4096
    std::int32_t FFinalPanning = 0;
    std::int32_t FFrequency = 0;     // Hz
    std::int32_t FVolumeEnvelopeValue = 0;
    std::int32_t FPanningEnvelopeValue = 0;
    TMivoXMEnvelopeHandler FVolumeEnvelope;
    TMivoXMEnvelopeHandler FPanningEnvelope;
    TMivoXMEnvelopeHandler FPitchEnvelope; // IT: pitch, or the filter's cutoff when the envelope's filter flag is set

    // The cell of the current row.
    TSharedInt32 FNote;              // read by the show without the lock
    TSharedInt32 FInstrumentNumber;  // likewise
    std::int32_t FVolumeColumn = 0;
    std::int32_t FEffect = 0;
    std::int32_t FParameter = 0;
    std::int32_t FTick = 0;

    // Effect memory.
    // MOD/XM's wave positions count 256 a cycle, as S3M/IT's (TTrackerState) do.
    std::int32_t FVibratoWaveform = 0, FVibratoSpeed = 0, FVibratoDepth = 0, FVibratoPosition = 0;
    std::int32_t FTremoloSpeed = 0, FTremoloDepth = 0, FTremoloPosition = 0;
    std::int32_t FTremorCounter = 0, FTremorOn = 0, FTremorOff = 0;
    std::int32_t FAutoVibratoSweep = 0, FAutoVibratoPosition = 0;
    std::int32_t FRetrigVolume = 0, FRetrigInterval = 0;

    // Note state.
    std::int32_t FPeriod = 0;
    std::int32_t FPeriodDelta = 0;
    std::int32_t FTargetPeriod = 0;
    TSharedInt32 FVolume;            // 0..64, read by the show without the lock
    std::int32_t FDefaultPanning = 128;
    std::int32_t FPanning = 0;
    std::int32_t FFadeout = 0;

    std::int32_t FVolumeSlide = 0;
    std::int32_t FGlobalVolumeSlide = 0;
    std::int32_t FPortamentoSpeed = 0;
    std::int32_t FPortamentoUp = 0, FPortamentoDown = 0;
    std::int32_t FFinePortamentoUp = 0, FFinePortamentoDown = 0;
    std::int32_t FExtraFinePortamentoUp = 0, FExtraFinePortamentoDown = 0;
    std::int32_t FFineVolumeSlideUp = 0, FFineVolumeSlideDown = 0;
    std::int32_t FPanningSlide = 0;
    std::int32_t FVolumeDelta = 0;
    std::int32_t FPanningDelta = 0;  // this tick's panbrello, on the 0..255 scale
    bool FGlissando = false;
    std::int32_t FTremoloWaveform = 0;
    std::int32_t FFinetune = 0;
    // E5y: the finetune the channel's notes take instead of their samples', until an
    // instrument number.
    bool FFinetuneSet = false;
    std::int32_t FSetFinetune = 0;
    bool FKeyOff = false;
    std::int32_t FLoopRow = 0, FLoopCount = 0;
    bool FLoopActive = false;

    // Click removal and volume ramps.
    std::int32_t FDeclickLeft = 0, FDeclickRight = 0;
    std::int32_t FTargetVolumeLeft = 0, FTargetVolumeRight = 0;
    std::int32_t FRampVolumeLeft = 0, FRampVolumeRight = 0;
    std::int32_t FRampTargetLeft = 0, FRampTargetRight = 0;
    std::int32_t FRampStepLeft = 0, FRampStepRight = 0;
    std::int32_t FRampLength = 0;
    std::int32_t FNoteNumber = 0;

    // The program's own say over the channel (the C interface's mute and channel volume),
    // kept across resets and rewinds: 0..64, 64 as the song has it, 0 silent. Update scales
    // the final volume by it, so a change is ramped like any volume change.
    std::int32_t FHostVolume = 64;
    // IT: the channel volume 0..64 (Mxx, Nxy), from the header's channel volume.
    std::int32_t FChannelVolume = 64;
    // The loudest value the voice added to the output over the engine's last Render, in
    // 16-bit units (0..32767), while the engine measures levels (TMivoXM::FMeasureLevels).
    std::int32_t FLevel = 0;

    // Filter and macros.
    std::int32_t FCutoff = 0;
    std::int32_t FResonance = 0;
    std::int32_t FActiveMacro = 0;
    bool FFilterActive = false;
    std::int32_t FFilterMode = 0;
    std::int32_t FFilterA0 = 0, FFilterB0 = 0, FFilterB1 = 0;
    std::array<std::int32_t, 4> FFilterHistory{};
    float FSmoothStart = 0.0f;
    float FSmoothStep = 0.0f;
    bool FSurround = false;
    bool FNoteResetsFilter = false;

    std::uint32_t FRandomState = 0; // the random waveform's generator, seeded by the index

    // S3M and IT: their effects' memories and counters (TrackerState.h).
    TTrackerState FTracker;

    // IT voices: new-note actions, background voices, fades (xm/playback/Voices.cpp) and the
    // parts of the volume and panning a note draws when it starts (ImpulseNote.cpp).
    std::int32_t FHost = -1;            // a background voice: the channel whose note it plays; -1 a channel
    std::int32_t FNoteAction = -1;      // S73..S76: this note's new-note action (TMivoXMNewNoteAction), -1 the instrument's
    std::int32_t FKeyNote = 0;          // the pattern note (0..119) that started the note
    bool FFading = false;               // the fade-out runs (note fade, note off, the volume envelope's end)
    std::int32_t FPanOffset = 0;        // pitch-pan separation and random panning of the note, 0..255 scale
    std::int32_t FVolumeSwing = 0;      // random volume variation of the note, percent of the sample's global volume
    std::int32_t FPitchEnvelopeValue = 0; // -32..32 this tick (the pitch envelope, or in filter mode the cutoff's)
    // Where the last note's envelopes were when a new note came (-1 for none sounding): an
    // envelope with the carry flag goes on from there under the same instrument.
    const TMivoXMInstrument* FCarryInstrument = nullptr; // not owned
    std::array<std::int32_t, 3> FCarryPositions{-1, -1, -1}; // volume, panning, pitch

    // New-note actions before a new note (not a portamento) starts on this channel: the
    // duplicate check of Instrument's notes, then the old note's action (it may go on as a
    // background voice). Note is the pattern note (0..119), Sample the one the keyboard names for it.
    void NewNoteActions(const TMivoXMInstrument* Instrument, const TMivoXMSample* Sample, std::int32_t Note);
    void NoteCut();      // the voice stops at once (click removal takes its last level)
    void NoteFade();     // the fade-out starts (IT's instrument mode)
    void NoteActionCommand(std::int32_t x); // S7x
    // A background voice's tick: its envelopes, fade-out and auto-vibrato, no effects.
    void UpdateBackground();
    // IT: what a starting note draws: default panning of the instrument and sample, pitch-pan
    // separation, random panning and volume. Key is the pattern's note 0..119 (C-5 = 60).
    void ImpulseNoteStart(std::int32_t Key);
    void ProcessImpulseEnvelopes();
    void ImpulseAutoVibrato();
    // The final volume 0..4096 of IT's chain for note volume Volume (before the program's
    // master and host volumes).
    std::int32_t ImpulseVolume(std::int32_t Volume) const;
    // A change of pitch by Units of 1/768 octave as a delta on this tick's period, in either
    // period system.
    std::int32_t PitchUnitsToPeriodDelta(std::int32_t Units) const;

private:
    void StartVoice();
    // The voice's click-removal offset goes to the module's, and its volume ramps restart from 0.
    void HandOverClickRemoval();
    bool IsDelayedRow() const;
    void VolumeColumnFirstTick();
    void VolumeColumnOtherTick();
    void EffectFirstTick();
    void EffectOtherTick();
    void ExtendedFirstTick(std::int32_t x, std::int32_t y);
    void ExtendedOtherTick(std::int32_t x, std::int32_t y);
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
    void RetriggerVolumeChange();
    void PatternLoop(std::int32_t y);
    void SetSmoothed(std::int32_t& Value, std::int32_t Target, bool Smooth);
    bool IsPortamentoCell() const;

    // S3M and IT (TMivoXMRules::Effects == Letters): TrackerEffects.cpp, TrackerTrigger.cpp,
    // S3mEffects.cpp, ItEffects.cpp.
    void TrackerOtherTick();
    void TrackerTrigger();
    void TrackerStart(const TMivoXMSample& Sample, std::int32_t Note);
    void TrackerCut();
    void TrackerRecall();
    void TrackerEffectFirstTick(bool Repetition);
    void TrackerEffectOtherTick();
    void TrackerExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition);
    void TrackerVolumeColumnFirstTick(bool Repetition);
    void TrackerVolumeColumnOtherTick();
    std::int32_t TrackerVolumeSlide(std::int32_t Value, std::int32_t Parameter, std::int32_t Top, bool FirstTick, bool St3Reading,
                                    bool Fifteen) const;
    void TrackerVibrato(bool FirstTick, std::int32_t Depth);
    void TrackerRetrigger();
    void TrackerPortamento();
    void TrackerPanbrello();
    void TrackerTempoSlide();
    void TrackerSetPanning(std::int32_t Panning);
    bool TrackerDelayedRow() const;
    std::int32_t TrackerNotePeriod(std::int32_t Note, std::int32_t Rate) const;
    void ItExtendedFirstTick(std::int32_t x, std::int32_t y, bool Repetition);
    void ItEffectFirstTick(std::int32_t Letter, std::int32_t p);
    void ItEffectOtherTick(std::int32_t Letter, std::int32_t p);
    void St3SetFinetune(std::int32_t x);
};

} // namespace mivoxm
