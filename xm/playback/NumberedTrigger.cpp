// Note triggering of numbered cells (MOD, XM): the note and instrument columns of the current cell.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

namespace mivoxm {

bool TMivoXMChannel::IsNumberedPortamentoCell() const
{
    return FEffect == fx::TonePortamento || FEffect == fx::TonePortamentoVolumeSlide || vol::TonePortamento.Holds(FVolumeColumn);
}

void TMivoXMChannel::NumberedTrigger()
{
    TMivoXMModule& m = *FModule;
    const bool portamento = IsNumberedPortamentoCell();
    const std::int32_t note = FNote;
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
            FTargetPeriod = m.NoteToPeriod(FNoteNumber, FFinetune);
            if (!portamento || FPeriod == 0) {
                FPeriod = FTargetPeriod;
                StartVoice();
                FRetriggerCountdown = 0;
                NoteStartsFilter(portamento);
            }
        }
    }

    if (instrumentNumber != 0) {
        // By the NamedSampleVolume rule an instrument number alone sets the volume of the sample
        // it names, also on a channel that has played nothing yet: the next note plays at it.
        const TMivoXMSample* named = FSample;
        if (m.FRules.InstrumentAlone == TInstrumentAlone::NamedSampleVolume && note == 0 && FInstrument &&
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
