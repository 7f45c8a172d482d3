// New-note actions and background voices (IT's instrument mode). When a new note starts on
// a channel, the old note may go on as a background voice: a copy of the channel's voice
// (not of the channel: no effect memories, no cell) in the module's pool of voices, which
// keeps its envelopes, fade-out, filter, pitch, volumes and panning, is mixed like a
// channel's voice, and answers only to its host channel's S70..S72. The pool is fixed: it
// holds as many voices as the channels past the song's, made with the module; nothing
// allocates, and when it is full the quietest background voice gives way.
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {
namespace {

void Act(TMivoXMVoice& Voice, TMivoXMNewNoteAction Action)
{
    switch (Action) {
    case TMivoXMNewNoteAction::Cut: Voice.NoteCut(); break;
    case TMivoXMNewNoteAction::Continue: break;
    case TMivoXMNewNoteAction::Off: Voice.KeyOff(); break;
    case TMivoXMNewNoteAction::Fade: Voice.NoteFade(); break;
    }
}

TMivoXMNewNoteAction ActionOf(TMivoXMDuplicateAction Action)
{
    switch (Action) {
    case TMivoXMDuplicateAction::Off: return TMivoXMNewNoteAction::Off;
    case TMivoXMDuplicateAction::Fade: return TMivoXMNewNoteAction::Fade;
    default: return TMivoXMNewNoteAction::Cut;
    }
}

} // namespace

std::int32_t TMivoXMModule::PlayedChannels() const
{
    return std::clamp(FChannelCount, 0, static_cast<std::int32_t>(FChannels.size()));
}

std::int32_t TMivoXMModule::VoicePoolSize() const
{
    if (!FRules.NewNoteActions)
        return 0;
    return std::min(static_cast<std::int32_t>(FVoices.size()), static_cast<std::int32_t>(FChannels.size()) - PlayedChannels());
}

TMivoXMVoice* TMivoXMModule::BackgroundVoice()
{
    // The voices past FVoicesInUse have never sounded since the song started: the first of
    // them is the first free one after those in use.
    const std::int32_t inUse = std::min(FVoicesInUse, VoicePoolSize());
    TMivoXMVoice* quietest = nullptr;
    for (std::int32_t v = 0; v < inUse; ++v) {
        TMivoXMVoice& voice = FVoices[static_cast<std::size_t>(v)];
        if (!voice.FActive)
            return &voice;
        if (!quietest || voice.FFinalVolume < quietest->FFinalVolume)
            quietest = &voice;
    }
    if (inUse < VoicePoolSize())
        return &FVoices[static_cast<std::size_t>(FVoicesInUse++)];
    if (quietest)
        quietest->NoteCut();
    return quietest;
}

void TMivoXMModule::StopBackgroundVoices()
{
    for (std::int32_t v = 0; v < FVoicesInUse; ++v)
        FVoices[static_cast<std::size_t>(v)].FActive = false;
    FVoicesInUse = 0;
}

void TMivoXMChannel::NewNoteActions(const TMivoXMInstrument* Instrument, const TMivoXMSample* Sample, std::int32_t Note)
{
    TMivoXMModule& m = *FModule;
    // Carry: where the sounding note's envelopes are (a cut note has none to carry).
    FCarryInstrument = FActive ? FInstrument : nullptr;
    FCarryPositions = {FVolumeEnvelope.FPosition, FPanningEnvelope.FPosition, FPitchEnvelope.FPosition};
    if (Instrument && Instrument->FDuplicateCheck != TMivoXMDuplicateCheck::Off) {
        auto duplicate = [&](const TMivoXMVoice& v) {
            if (!v.FActive || v.FInstrument != Instrument)
                return false;
            switch (Instrument->FDuplicateCheck) {
            case TMivoXMDuplicateCheck::Note: return v.FKeyNote == Note;
            case TMivoXMDuplicateCheck::Sample: return v.FSample == Sample;
            default: return true;
            }
        };
        const TMivoXMNewNoteAction action = ActionOf(Instrument->FDuplicateAction);
        if (duplicate(*this))
            Act(*this, action);
        for (std::int32_t k = 0; k < m.FVoicesInUse; ++k) {
            TMivoXMVoice& v = m.FVoices[static_cast<std::size_t>(k)];
            if (v.FHost == FIndex && duplicate(v))
                Act(v, action);
        }
    }
    const std::int32_t own = FNoteAction;
    FNoteAction = -1; // the override was the old note's
    FKeyNote = Note;
    if (!FActive || !FInstrument || !FSample)
        return;
    const auto action = own >= 0 ? static_cast<TMivoXMNewNoteAction>(own) : FInstrument->FNewNoteAction;
    if (action == TMivoXMNewNoteAction::Cut)
        return; // the new note takes the channel as it always does
    TMivoXMVoice* voice = m.BackgroundVoice();
    if (!voice)
        return;
    *voice = static_cast<const TMivoXMVoice&>(*this); // the voice alone, a plain value
    voice->FHost = FIndex;
    voice->FKeyNote = FKeyNote;
    Act(*voice, action);
    // The old sound goes on in the background voice: the channel hands no click removal on
    // and its new note starts from silence.
    FDeclickLeft = FDeclickRight = 0;
    FRampVolumeLeft = FRampVolumeRight = 0;
    FTargetVolumeLeft = FTargetVolumeRight = 0;
    FActive = false;
}

void TMivoXMVoice::NoteCut()
{
    if (!FActive)
        return;
    HandOverClickRemoval();
    FActive = false;
}

void TMivoXMVoice::NoteFade()
{
    if (FModule->FRules.NewNoteActions)
        FFading = true;
}

void TMivoXMChannel::NoteActionCommand(std::int32_t x)
{
    TMivoXMModule& m = *FModule;
    if (!m.FRules.NewNoteActions)
        return;
    if (x <= 2) {
        for (std::int32_t k = 0; k < m.FVoicesInUse; ++k) {
            TMivoXMVoice& v = m.FVoices[static_cast<std::size_t>(k)];
            if (v.FHost == FIndex && v.FActive)
                Act(v, x == 0 ? TMivoXMNewNoteAction::Cut : x == 1 ? TMivoXMNewNoteAction::Off : TMivoXMNewNoteAction::Fade);
        }
        return;
    }
    switch (x) {
    case 3: FNoteAction = static_cast<std::int32_t>(TMivoXMNewNoteAction::Cut); break;
    case 4: FNoteAction = static_cast<std::int32_t>(TMivoXMNewNoteAction::Continue); break;
    case 5: FNoteAction = static_cast<std::int32_t>(TMivoXMNewNoteAction::Off); break;
    case 6: FNoteAction = static_cast<std::int32_t>(TMivoXMNewNoteAction::Fade); break;
    case 7: FVolumeEnvelope.FPaused = true; break;
    case 8: FVolumeEnvelope.FPaused = false; break;
    case 9: FPanningEnvelope.FPaused = true; break;
    case 10: FPanningEnvelope.FPaused = false; break;
    case 11: FPitchEnvelope.FPaused = true; break;
    case 12: FPitchEnvelope.FPaused = false; break;
    default: break;
    }
}

void TMivoXMVoice::UpdateBackground(std::int32_t HostVolume)
{
    // No effects act on a background voice: its pitch and volume are the note's own. The
    // program's mute and volume for its channel hold for it too.
    FPeriodDelta = 0;
    FVolumeDelta = 0;
    FHostVolume = HostVolume;
    Update();
}

} // namespace mivoxm
