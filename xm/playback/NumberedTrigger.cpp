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
    // A note delayed by EDy starts as a note, a portamento beside it or not (FastTracker 2).
    const bool portamento = IsNumberedPortamentoCell() && !(Delayed && m.FRules.DelayedNoteIgnoresPortamento);
    // K00 beside a note keys off instead: the note does not play (FastTracker 2).
    const bool keyOffInstead = FEffect == fx::KeyOff && FParameter == 0 && FNote >= 1 && FNote <= 96;
    const std::int32_t note = keyOffInstead ? kKeyOffNote : static_cast<std::int32_t>(FNote);
    const std::int32_t instrumentNumber = FInstrumentNumber;

    if (instrumentNumber >= 1 && instrumentNumber <= 255) {
        ResetNote();
        FFinetuneSet = false; // the samples' own finetunes again
        FInstrument = m.FInstruments[static_cast<std::size_t>(instrumentNumber)].get();
        if (FInstrument) {
            const bool envelopes = m.FRules.Envelopes != TEnvelopeStyle::None;
            FVolumeEnvelope.FEnvelope = envelopes ? &FInstrument->FVolumeEnvelope : nullptr;
            FPanningEnvelope.FEnvelope = envelopes ? &FInstrument->FPanningEnvelope : nullptr;
            FVolumeEnvelope.SetPosition(0);
            FPanningEnvelope.SetPosition(0);
            FVolumeEnvelope.FHeld = FPanningEnvelope.FHeld = true;
            // The filter envelope moves the cutoff (ItFilter.cpp), whatever else plays.
            FPitchEnvelope.FEnvelope = FInstrument->FPitchEnvelope.FFilter ? &FInstrument->FPitchEnvelope : nullptr;
            FPitchEnvelope.SetPosition(0);
            FPitchEnvelope.FHeld = true;
            FKeyOff = false;
            FFadeout = kFadeoutFull;
        }
    }

    if (FInstrument && note >= 1 && note <= 96) {
        if (!portamento || !FSample)
            FSample = FInstrument->SampleForNote(note);
        if (FSample) {
            FNoteNumber = FSample->FRelativeNote + note - 1;
            FFinetune = FFinetuneSet ? FSetFinetune : FSample->FFinetune;
            const std::int32_t period = m.NoteToPeriod(FNoteNumber, FFinetune);
            // Only a portamento's note is where a portamento goes (a plain note leaves the
            // target of the last one); on a channel that has played nothing it stays silent.
            if (portamento) {
                FTargetPeriod = period;
            } else {
                FPeriod = period;
                StartVoice();
                FRetriggerCountdown = 0;
                NoteStartsFilter(false);
            }
        }
    }

    if (instrumentNumber != 0) {
        // By the NamedSampleVolume rule an instrument number alone sets the volume of the sample
        // it names, also on a channel that has played nothing yet: the next note plays at it.
        // Beside a portamento's note it likewise sets the volume of the sample it names, while
        // the sample that plays goes on.
        const TMivoXMSample* named = FSample;
        if (m.FRules.InstrumentAlone == TInstrumentAlone::NamedSampleVolume && (note == 0 || portamento) && FInstrument &&
            FInstrument->NamedSample())
            named = FInstrument->NamedSample();
        if (named)
            FVolume = named->FVolume;
        if (FSample && FPeriod != 0) {
            FActive = true;
            if (FSample->FHasPanning)
                FPanning = FSample->FPanning;
        }
    }

    if (note == kKeyOffNote)
        KeyOff();
}

// The sample starts again from its beginning with the envelopes (the key's state kept), and
// the old voice's last level goes to click removal.
void TMivoXMChannel::StartVoice()
{
    TMivoXMModule& m = *FModule;
    if (FNoteResetsFilter)
        FFilterActive = false;
    FVolumeEnvelope.SetPosition(0);
    FPanningEnvelope.SetPosition(0);
    FPitchEnvelope.SetPosition(0);
    if (m.FRules.NoteRestartsKey) {
        // Every new note is the key pressed again: sustain held, no fade, auto-vibrato anew.
        for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope})
            e->FHeld = true, e->FPaused = false;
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

} // namespace mivoxm
