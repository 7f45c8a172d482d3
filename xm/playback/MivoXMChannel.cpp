// Channel creation and resets.
#include "xm/playback/MivoXMChannel.h"

#include "xm/module/MivoXMModule.h"


namespace mivoxm {

TMivoXMChannel::TMivoXMChannel(TMivoXMModule& Module, std::int32_t Index) : TMivoXMVoice(Module), FIndex(Index)
{
    // Each channel gets a different seed for the random waves; the +1 starts channel 0 at 1 rather
    // than 0.
    FRandomState = static_cast<std::uint32_t>(Index) * 2654435761u + 1u;
    // Reset reads FIndex to find the channel's settings, so FIndex must already be set, as the
    // initializer list does.
    Reset();
}

void TMivoXMChannel::ResetNote()
{
    FActive = false;
    // Each envelope is detached from its data and rewound to a held, unpaused start.
    for (TMivoXMEnvelopeHandler* e : {&FVolumeEnvelope, &FPanningEnvelope, &FPitchEnvelope}) {
        e->FEnvelope = nullptr;
        e->SetPosition(0);
        e->FHeld = true;
        e->FPaused = false;
    }
    FKeyOff = false;
    FFading = false;
    FAutoVibratoSweep = 0;
    FAutoVibratoPosition = 0;
    // Waveforms 4 and up keep their position across notes; only 0..3 rewind.
    if (FVibratoWaveform < 4)
        FVibratoPosition = 0;
    if (FTremoloWaveform < 4)
        FTremoloPosition = 0;
    FTremorCounter = 0;
    FFadeout = kFadeoutFull;
}

void TMivoXMChannel::Reset()
{
    ResetNote();
    FInstrument = nullptr;
    FSample = nullptr;
    FDeclickLeft = FDeclickRight = 0;
    FTargetVolumeLeft = FTargetVolumeRight = 0;
    FRampVolumeLeft = FRampVolumeRight = 0;
    FRampTargetLeft = FRampTargetRight = 0;
    FRampStepLeft = FRampStepRight = 0;
    FNoteNumber = 0;
    FLastNote = 0;
    FNote = 0;
    FInstrumentNumber = 0;
    FVolumeColumn = FEffect = FParameter = 0;
    // An open filter, the same values the macro messages FA, FC and FF set.
    FCutoff = 127;
    FResonance = 0;
    FActiveMacro = 0;
    FFilterActive = false;
    FFilterMode = 0;
    FNoteResetsFilter = false;
    FFinetuneSet = false;
    // The channel's settings as the reader found them: MOD's panning, S3M's and IT's headers
    // (a mono song centres every channel).
    const bool song = FIndex >= 0 && FIndex < static_cast<std::int32_t>(FModule->FChannelSettings.size());
    // A channel past the module's settings, or with a negative index, takes this default-built
    // setting.
    static const TMivoXMChannelSetting kDefaults{};
    const TMivoXMChannelSetting& setting = song ? FModule->FChannelSettings[static_cast<std::size_t>(FIndex)] : kDefaults;
    FPanning = FModule->FStereo ? setting.Panning : 128;
    FChannelVolume = setting.Volume;
    FSurround = setting.Surround;
    FHost = -1;
    FNoteAction = -1;
    FKeyNote = 0;
    FPanOffset = 0;
    FVolumeSwing = 0;
    FPitchEnvelopeValue = 0;
    FCarryInstrument = nullptr;
    FPanningDelta = 0;
    // Clears every lettered-cell memory and counter at once.
    FLettered = {};
    FRate = 0;
}

} // namespace mivoxm
