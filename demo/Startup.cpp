// Start-up steps 1 to 8, and the soundtrack's steps, for every host of the show (the
// desktop program, the recording, the browser page).
#include "demo/DataModule1.h"

#include "xm/mixer/MivoXM.h"

namespace zorvik::demo {

std::unique_ptr<mivoxm::TMivoXM> MusicEngine;

void TDataModule1::Prepare(std::uint32_t Seed)
{
    Random.seed(Seed);                        // 1
    FMarking = false;                         // 2
    FScrollCount = 0;
    FAutoSteer = true;
    GLHUDText1->Text = "-JULY 2007-";         // 3
    FCarSpeed = 50.0f;                        // 4
    GLCamera1d->Position.Y = 400;             // 5
    for (TCylinder* bar : {channel1, channel2, channel3, channel4}) // 6
        bar->SetPitchAngle(50);
    BuildCity();                              // 7
    FMarkedBlocks.clear();                    // 8
    FSteer = -10.0f;
}

void TDataModule1::StartSoundtrack(std::unique_ptr<mivoxm::IWaveOut> Output)
{
    // No output: no device and no audio thread; whoever records or hosts the show renders
    // the music.
    const bool driven = !Output;
    MusicEngine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true, std::move(Output)); // 10
    MusicEngine->FInterpolation = mivoxm::kWindowedFIR;                                   // 11
    MusicEngine->FClipping = true;
    MusicEngine->FModule->FMasterVolume = 128;                                            // 12
    if (!MusicEngine->FModule->LoadFromResource(FResources, "monday", RT_RCDATA))         // 13
        return;
    if (driven)
        MusicEngine->Rewind();
    else
        MusicEngine->Play();
}

void TDataModule1::StopSoundtrack()
{
    MusicEngine.reset(); // stops the audio thread, closes the device, frees the module
}

} // namespace zorvik::demo
