/*
 * Clear restores each type to its defaults: envelopes, samples and instruments. The envelope and
 * sample constructors call it, and the instrument's Clear also clears its three envelopes.
 */
#include "xm/module/MivoXMInstrument.h"

namespace mivoxm {

void TMivoXMEnvelope::Clear()
{
    FEnabled = FLoop = FSustain = false;
    FPoints.fill({});
    FCount = FLoopStart = FLoopEnd = FSustainPoint = FSustainEnd = 0;
    FCarry = FFilter = false;
}

void TMivoXMSample::Clear()
{
    // Releasing FValues and nulling FData together keeps FData from pointing into freed storage.
    FValues = {};
    FData = nullptr;
    FBits = 8;
    FChannels = 1;
    FName.clear();
    FLoop = false;
    FPingPong = false;
    FLoopStart = 0;
    FLoopLength = 0;
    FVolume = 64;
    FHasPanning = true;
    FPanning = 128;
    FRelativeNote = 0;
    FFinetune = 0;
    FMiddleCRate = 0;
    FGlobalVolume = 64;
    FSustainLoop = FSustainPingPong = false;
    FSustainStart = FSustainLength = 0;
    FVibratoType = FVibratoSpeed = FVibratoDepth = FVibratoRate = 0;
}

void TMivoXMInstrument::Clear()
{
    // Owned samples are freed. FKeySamples, which points into the module's bank, is only nulled.
    for (auto& s : FSamples)
        s.reset();
    FSampleMap.fill(0);
    FVolumeEnvelope.Clear();
    FPanningEnvelope.Clear();
    FFadeout = 0;
    FVibratoType = 0;
    FVibratoSweep = 0;
    FVibratoDepth = 0;
    FVibratoRate = 0;
    FKeyboard.fill({});
    FKeySamples.fill(nullptr);
    FUsesBank = FAdlib = false;
    FPitchEnvelope.Clear();
    FNewNoteAction = TMivoXMNewNoteAction::Cut;
    FDuplicateCheck = TMivoXMDuplicateCheck::Off;
    FDuplicateAction = TMivoXMDuplicateAction::Cut;
    FGlobalVolume = 128;
    FDefaultPanning = -1;
    FPitchPanSeparation = 0;
    FPitchPanCenter = 60;
    FRandomVolume = FRandomPanning = 0;
    FFilterCutoff = FFilterResonance = -1;
    FMidiChannel = FMidiProgram = FMidiBank = 0;
}

} // namespace mivoxm
