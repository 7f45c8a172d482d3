// Note triggering of numbered cells (MOD, XM): the note and instrument columns of the current cell.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

namespace mivoxm {

bool TMivoXMChannel::IsNumberedPortamentoCell() const
{
    return FEffect == fx::TonePortamento || FEffect == fx::TonePortamentoVolumeSlide || vol::TonePortamento.Holds(FVolumeColumn);
}

void TMivoXMChannel::NumberedTrigger(bool Delayed)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    // A delayed note starts, whatever portamento the volume column holds (DelayedRowReplaysNote).
    const bool portamento = !(Delayed && r.DelayedRowReplaysNote) && IsNumberedPortamentoCell();
    std::int32_t note = FNote;
    const std::int32_t instrumentNumber = FInstrumentNumber;
    // A delayed row without a note plays the channel's last note again (DelayedRowReplaysNote).
    if (Delayed && note == 0 && r.DelayedRowReplaysNote)
        note = FLastNote;
    const bool keyOff = note == kKeyOffNote;
    const bool hasNote = note >= 1 && note <= 96;

    if (instrumentNumber >= 1 && instrumentNumber <= 255) {
        const TMivoXMInstrument* named = m.FInstruments[static_cast<std::size_t>(instrumentNumber)].get();
        if (named && !named->NamedSample() && !named->FUsesBank)
            named = nullptr; // an instrument without samples names nothing to play
        if (!named && !hasNote) {
            // Alone, a number that names nothing stops nothing: it acts as the playing
            // instrument's number (envelopes anew, the playing sample's volume below).
            if (FInstrument && !keyOff)
                RestartEnvelopes();
        } else if (!named && r.InvalidInstrument == TInvalidInstrument::Ignored) {
            return;
        } else if (!named && r.InvalidInstrument == TInvalidInstrument::PlaysSound) {
            // the note plays with the instrument the channel has
        } else if (keyOff) {
            // Beside a key-off the number restores the playing sample's volume (below), after
            // the key-off: the note comes back, fading; its envelopes go on.
        } else {
            ResetNote();
            if (r.SetFinetuneHold == TSetFinetuneHold::UntilInstrumentNumber)
                FFinetuneSet = false; // the samples' own finetunes again
            FInstrument = named;
            if (FInstrument) {
                const bool envelopes = r.Envelopes != TEnvelopeStyle::None;
                FVolumeEnvelope.FEnvelope = envelopes ? &FInstrument->FVolumeEnvelope : nullptr;
                FPanningEnvelope.FEnvelope = envelopes ? &FInstrument->FPanningEnvelope : nullptr;
                // The filter envelope moves the cutoff (ItFilter.cpp), whatever else plays.
                FPitchEnvelope.FEnvelope = FInstrument->FPitchEnvelope.FFilter ? &FInstrument->FPitchEnvelope : nullptr;
                RestartEnvelopes();
            }
        }
    }

    if (FInstrument && hasNote) {
        const TMivoXMSample* sample = portamento && FSample ? FSample : FInstrument->SampleForNote(note);
        const std::int32_t noteNumber = sample ? sample->FRelativeNote + note - 1 : 0;
        // NotesOutsideRangeIgnored: a pitch past C-0..B-9 leaves the sounding note as it is.
        const bool inRange = noteNumber >= 0 && noteNumber < 10 * 12;
        if (sample && (inRange || !r.NotesOutsideRangeIgnored)) {
            FSample = sample;
            FLastNote = note;
            FNoteNumber = noteNumber;
            if (r.SetFinetuneHold == TSetFinetuneHold::NoteBesideIt)
                FFinetune = portamento && FPeriod != 0 ? FFinetune : FSample->FFinetune;
            else
                FFinetune = FFinetuneSet ? FSetFinetune : FSample->FFinetune;
            FTargetPeriod = m.NoteToPeriod(FNoteNumber, FFinetune);
            if (!portamento || FPeriod == 0) {
                FPeriod = FTargetPeriod;
                StartVoice();
                NoteStartsFilter(portamento);
            }
        } else if (!sample && !portamento) {
            FSample = nullptr; // a key the instrument maps to no sample plays nothing
        }
    }

    if (keyOff)
        KeyOff();

    if (instrumentNumber != 0) {
        // By the NamedSampleVolume rule an instrument number alone sets the volume of the sample
        // it names, also on a channel that has played nothing yet: the next note plays at it.
        const TMivoXMSample* named = FSample;
        if (r.InstrumentAlone == TInstrumentAlone::NamedSampleVolume && note == 0 && FInstrument &&
            FInstrument->NamedSample())
            named = FInstrument->NamedSample();
        if (named)
            FVolume = named->FVolume;
        if (FSample) {
            FActive = true;
            if (FSample->FHasPanning)
                FPanning = FSample->FPanning;
        }
    }
}

// An instrument's note begins again: its envelopes from their start with the key held, the
// fade-out full and the auto-vibrato anew.
void TMivoXMChannel::RestartEnvelopes()
{
    for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope}) {
        e->SetPosition(0);
        e->FHeld = true;
    }
    FKeyOff = false;
    FFadeout = kFadeoutFull;
    FAutoVibratoSweep = 0;
    FAutoVibratoPosition = 0;
}

// The sample starts again from its beginning with the envelopes (the key's state kept), and
// the old voice's last level goes to click removal.
void TMivoXMChannel::StartVoice()
{
    TMivoXMModule& m = *FModule;
    if (FNoteResetsFilter)
        FFilterActive = false;
    if (m.FRules.NoteRestartsKey) {
        // Every new note is the key pressed again: envelopes from their start, sustain held,
        // no fade, auto-vibrato anew. Else the envelopes go on where they are (an instrument
        // number or a note delay restarts them: RestartEnvelopes).
        for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope})
            e->SetPosition(0), e->FHeld = true, e->FPaused = false;
        FKeyOff = false;
        FFading = false;
        FFadeout = kFadeoutFull;
        FAutoVibratoSweep = 0;
        FAutoVibratoPosition = 0;
    }
    FPosition = 0;
    FBackward = false;
    HandOverClickRemoval();
    FActive = true;
}

void TMivoXMChannel::Retrigger()
{
    if (FInstrument && FSample && FPeriod != 0) {
        // A retrigger starts the envelopes again too, key state kept, also where a bare note
        // would not.
        for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope})
            e->SetPosition(0);
        StartVoice();
    }
}

} // namespace mivoxm
