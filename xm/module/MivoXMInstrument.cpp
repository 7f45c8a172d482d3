#include "xm/module/MivoXMInstrument.h"

namespace mivoxm {

void TMivoXMEnvelope::Clear()
{
    FEnabled = FLoop = FSustain = false;
    FPoints.fill({});
    FCount = FLoopStart = FLoopEnd = FSustainPoint = 0;
}

void TMivoXMSample::Clear()
{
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
}

void TMivoXMInstrument::Clear()
{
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
}

} // namespace mivoxm
