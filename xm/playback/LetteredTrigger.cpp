// The note, instrument and volume columns of an S3M or IT cell on its first tick (or the tick
// an SDx delays it to): which sample plays, at what pitch and volume, and where it starts.
//
//   cell                      S3M (ST3)                          IT
//   note                      plays, keeps the volume            likewise; the keyboard picks the sample
//   note + instrument         plays at the sample's volume       likewise
//   instrument alone          the volume of its sample; the      likewise; another instrument's sample
//                             sounding sample goes on            starts at the last note
//   note + G/L (portamento)   slides; the sample goes on         slides; with an instrument number another
//                                                                sample starts at the old pitch (not with
//                                                                Compatible Gxx)
//   an instrument that        ignored: the note plays with       sample mode: the note is cut;
//   names nothing             the sound and volume it has        instruments: the old note goes on
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <cmath>

namespace mivoxm {
namespace {

constexpr std::int32_t kPortamentoColumnFirst = 193, kPortamentoColumnLast = 202;

// The sample a key (0..119) of an instrument plays, or none.
const TMivoXMSample* KeySample(const TMivoXMModule& m, const TMivoXMInstrument& In, std::int32_t Key)
{
    const std::size_t sample = In.FKeyboard[static_cast<std::size_t>(std::clamp(Key, 0, 119))].Sample;
    if (sample == 0 || sample > m.FSampleBank.size())
        return nullptr;
    return m.FSampleBank[sample - 1].get();
}

std::int32_t RateOf(const TMivoXMSample& s) { return s.FMiddleCRate > 0 ? s.FMiddleCRate : 8363; }

// Whether an instrument number beside Note (0 none), with or without a portamento, starts the
// envelopes of the note that plays again.
bool RestartsEnvelopes(TEnvelopeRestart Rule, bool Portamento, std::int32_t Note)
{
    if (Portamento)
        return Rule == TEnvelopeRestart::WithPortamento || Rule == TEnvelopeRestart::Always;
    return (Rule == TEnvelopeRestart::WithoutPortamento || Rule == TEnvelopeRestart::Always) && (Note == 0 || Note == kNoteOff);
}

} // namespace

std::int32_t TMivoXMChannel::RateNotePeriod(std::int32_t Note, std::int32_t Rate) const
{
    return FModule->RateNotePeriod(Note, Rate);
}

void TMivoXMChannel::LetteredTrigger()
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    const std::int32_t note = FNote;
    const std::int32_t number = FInstrumentNumber;
    const std::int32_t column = FVolumeColumn & 0xFF;
    const bool portamento = FEffect == Letter('G') || FEffect == Letter('L') ||
                            ((FVolumeColumn & kHasVolume) && column >= kPortamentoColumnFirst && column <= kPortamentoColumnLast);
    const bool hasNote = note >= 1 && note <= 120;
    const TMivoXMInstrument* named = number >= 1 && number <= 255 ? m.FInstruments[static_cast<std::size_t>(number)].get() : nullptr;
    // A bare note plays through an instrument number whose own note did not play (SkippedInstrumentWaits).
    const std::int32_t waiting = FLettered.WaitingInstrument;
    const TMivoXMInstrument* carried =
        number == 0 && hasNote && waiting >= 1 && waiting <= 255 ? m.FInstruments[static_cast<std::size_t>(waiting)].get() : nullptr;
    if (hasNote || number != 0)
        FLettered.WaitingInstrument = 0;

    // IT reads the keyboard first: a note the instrument maps to no sample is not played, nor
    // the cell's volume read; the note that plays goes on under its own instrument.
    if (r.KeyboardGapIgnoresCell && hasNote) {
        const TMivoXMInstrument* keyboard = named ? named : number == 0 ? (carried ? carried : FInstrument) : nullptr;
        if (keyboard && !KeySample(m, *keyboard, note - 1)) {
            if (r.SkippedInstrumentWaits)
                FLettered.WaitingInstrument = named ? number : carried ? waiting : 0;
            return;
        }
    }
    // An instrument number alone brings back a note that stopped before this row
    // (InstrumentRevives), unless a cut note in the note column ended it or it faded out (its
    // fade-out stays down; an envelope that ended at 0 ends the note, not its fade-out).
    const bool envelopeEnded = FVolumeEnvelope.Playable() && FVolumeEnvelope.FEnded;
    const bool fadedOut = FFadeout == 0 && !envelopeEnded;
    const bool stopped = (!FActive || FFadeout == 0) && !fadedOut;
    const bool revives = r.InstrumentRevives == TInstrumentRevives::StoppedNote && named && note == 0 && FSample &&
                         !FLettered.KeyCleared && stopped;

    bool play = hasNote;
    const bool missing = number != 0 && !named;
    if (missing && r.InvalidInstrument == TInvalidInstrument::Ignored)
        FLettered.InstrumentMissing = true;
    else if (named)
        FLettered.InstrumentMissing = false;
    if (missing && hasNote && r.InvalidInstrument != TInvalidInstrument::PlaysSound) {
        if (r.InvalidInstrument == TInvalidInstrument::Cuts || r.InvalidInstrument == TInvalidInstrument::CutsAlsoAlone)
            CutNote();
        play = false;
    } else if (missing && note == 0 && r.InvalidInstrument == TInvalidInstrument::CutsAlsoAlone) {
        CutNote();
    } else if (number == 0 && !carried && hasNote && FLettered.InstrumentMissing) {
        return; // the channel's instrument is none: the note is not played, nor its volume read
    }
    // Where bare notes reuse the last offset, an instrument number without one (with a note or
    // alone) forgets it.
    if (number != 0 && r.BareNoteReusesOffset && FEffect != Letter('O'))
        FLettered.Offset = 0;
    const TMivoXMInstrument* previous = FInstrument;
    const std::int32_t key = hasNote ? note - 1 : FLettered.Key;
    // IT's instrument mode: a note that starts (not under a portamento) first applies the
    // duplicate check and the old note's new-note action, before the row's instrument and
    // volume touch the channel.
    if (r.NewNoteActions && play) {
        const TMivoXMInstrument* next = named ? named : carried ? carried : FInstrument;
        const TMivoXMSample* sample = next ? KeySample(m, *next, key) : nullptr;
        if (sample && !(portamento && FActive && FSample && !FLettered.Cut))
            NewNoteActions(next, sample, key);
    }
    if (carried)
        FInstrument = carried;
    if (named) {
        FInstrument = named;
        FLettered.FinetuneRate = 0;
        // The named sample's volume, with or without a note; the sample's properties are read
        // again while it plays.
        if (const TMivoXMSample* s = KeySample(m, *named, key))
            FVolume = s->FVolume;
        if (note == 0 && named != previous && FSample && r.InstrumentAlone == TInstrumentAlone::NewSampleAtOldNote) {
            if (const TMivoXMSample* s = KeySample(m, *named, key))
                StartLetteredNote(*s, key);
        }
    }

    if (play && FInstrument) {
        const TMivoXMSample* sample = KeySample(m, *FInstrument, key);
        const bool sliding = portamento && FActive && FSample && !FLettered.Cut;
        if (sliding) {
            if (sample && sample != FSample && r.PortamentoSwitchesSample && number != 0) {
                // The new sample starts at the pitch that sounds, and slides to its own note.
                const std::int32_t from = RateOf(*FSample), to = RateOf(*sample);
                if (m.FLinearSlides)
                    FPeriod = static_cast<std::int32_t>(FPeriod + std::lround(768.0 * std::log2(double(to) / double(from))));
                FSample = sample;
                FRate = to;
                StartVoice();
            }
            if (r.PortamentoTakesOffset && FEffect == Letter('O')) {
                // The offset moves the sliding note's sample (an offset past its end does nothing).
                FLettered.Offset = FLettered.Parameter * 256;
                const std::int64_t offset = std::int64_t{FLettered.Offset} + FLettered.HighOffset;
                if (offset < FSample->FLength) {
                    FPosition = offset * kOneFrame;
                    FBackward = false;
                }
            }
            FTargetPeriod = RateNotePeriod(FInstrument->PlayedKey(key), FRate);
            FLettered.PortamentoTarget = true;
            FLettered.Key = key;
        } else if (sample) {
            StartLetteredNote(*sample, key);
            if (r.NoteStartVariations)
                ImpulseNoteStart(key);
        } else if (number != 0 && !named && FSample) {
            StartLetteredNote(*FSample, key); // ST3: an instrument that names nothing plays the sound there is
        }
    }

    if (note == kNoteCut) {
        CutNote();
        FLettered.KeyCleared = true;
    } else if (note == kNoteOff) {
        KeyOff();
    }
    if (revives) {
        if (const TMivoXMSample* s = KeySample(m, *named, FLettered.Key))
            StartLetteredNote(*s, FLettered.Key); // the voice had ended: it starts again
    } else if (FActive && named && RestartsEnvelopes(r.InstrumentRestartsEnvelopes, portamento, note)) {
        ReleaseUndone();
    }
    if (note > 120 && note < kNoteCut)
        NoteFade(); // IT's note fade (nothing in sample mode)

    if (FVolumeColumn & kHasVolume) {
        if (column <= 64)
            FVolume = column;
        else if (column >= 128 && column <= 192)
            SetPanning(std::min((column - 128) * 4, 255));
    }
}

// The note that plays goes on as if its key had just been pressed: its envelopes from the
// start and held at their sustain, its fade-out stopped where it is. (The sample's own sustain
// loop, once left, stays left.)
void TMivoXMChannel::ReleaseUndone()
{
    for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope}) {
        e->SetPosition(0);
        e->FHeld = true;
    }
    FFading = false;
}

// A note starts: Sample from its beginning (or the row's offset) at the pitch of Key.
void TMivoXMChannel::StartLetteredNote(const TMivoXMSample& Sample, std::int32_t Key)
{
    TMivoXMModule& m = *FModule;
    const TMivoXMRules& r = m.FRules;
    ResetNote();
    if (FInstrument && m.FRules.Envelopes != TEnvelopeStyle::None) {
        FVolumeEnvelope.FEnvelope = &FInstrument->FVolumeEnvelope;
        FPanningEnvelope.FEnvelope = &FInstrument->FPanningEnvelope;
    }
    // The pitch envelope with IT's envelopes; the filter envelope moves the cutoff (ItFilter.cpp),
    // whatever else plays.
    const bool pitch = r.Envelopes == TEnvelopeStyle::SustainLoops || (FInstrument && FInstrument->FPitchEnvelope.FFilter);
    FPitchEnvelope.FEnvelope = FInstrument && pitch ? &FInstrument->FPitchEnvelope : nullptr;
    FPitchEnvelope.SetPosition(0);
    FPitchEnvelope.FHeld = true;
    FSample = &Sample;
    FRate = FLettered.FinetuneRate > 0 ? FLettered.FinetuneRate : RateOf(Sample);
    FLettered.Key = Key;
    FLettered.Cut = false;
    FLettered.KeyCleared = false;
    FPeriod = FTargetPeriod = RateNotePeriod(FInstrument ? FInstrument->PlayedKey(Key) : Key, FRate);
    // Where a reached target is forgotten (IT), a plain note leaves none: a later portamento
    // without a note does not slide back to it after other slides.
    FLettered.PortamentoTarget = !r.PortamentoTargetClears;
    FLettered.VibratoPosition = FLettered.TremoloPosition = FLettered.PanbrelloPosition = 0;
    FRetriggerCountdown = 0;
    FPanningDelta = 0;
    if (Sample.FHasPanning)
        SetPanning(Sample.FPanning);

    // Where it starts: Oxx (with SAy), or ST3's last offset for a note without instrument.
    std::int64_t offset = 0;
    if (FEffect == Letter('O')) {
        FLettered.Offset = FLettered.Parameter * 256;
        offset = std::int64_t{FLettered.Offset} + FLettered.HighOffset;
    } else if (r.BareNoteReusesOffset && FInstrumentNumber == 0) {
        offset = FLettered.Offset;
    }
    bool sounds = true;
    const bool wraps = r.OffsetPastEnd == TOffsetPastEnd::WrapIntoLoopElseStop && Sample.FLoop && Sample.FLoopLength > 0;
    const std::int64_t end = wraps ? std::int64_t{Sample.FLoopStart} + Sample.FLoopLength : Sample.FLength;
    if (offset >= end && offset > 0) {
        switch (r.OffsetPastEnd) {
        case TOffsetPastEnd::WrapIntoLoopElseStop:
            if (wraps)
                offset = Sample.FLoopStart + (offset - Sample.FLoopStart) % Sample.FLoopLength;
            else
                sounds = false;
            break;
        case TOffsetPastEnd::Ignored: offset = 0; break;
        case TOffsetPastEnd::PlaysEnd:
        case TOffsetPastEnd::StopsNote: sounds = false; break;
        }
    }
    StartVoice();
    NoteStartsFilter(false);
    FLettered.StartFrame = sounds ? static_cast<std::int32_t>(offset) : 0;
    FPosition = std::int64_t{FLettered.StartFrame} * kOneFrame;
    FActive = sounds;
}

} // namespace mivoxm
