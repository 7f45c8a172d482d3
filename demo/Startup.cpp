// DataModuleCreate: start-up, the frame loop and shutdown; and the soundtrack's steps.
#include "demo/DataModule1.h"

#include "platform/audio/QueuedWaveOut.h"
#include "xm/mixer/MivoXM.h"

#include <chrono>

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

void TDataModule1::StartSoundtrack(bool Driven)
{
    // Driven: no device and no audio thread; whoever records the show renders the music.
    MusicEngine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true, Driven ? nullptr : CreateWaveOut()); // 10
    MusicEngine->FInterpolation = mivoxm::kWindowedFIR;                                   // 11
    MusicEngine->FClipping = true;
    MusicEngine->FModule->FMasterVolume = 128;                                            // 12
    if (!MusicEngine->FModule->LoadFromResource(FResources, "monday", RT_RCDATA))         // 13
        return;
    if (Driven)
        MusicEngine->Rewind();
    else
        MusicEngine->Play();
}

void TDataModule1::StopSoundtrack()
{
    MusicEngine.reset(); // stops the audio thread, closes the device, frees the module
}

bool TDataModule1::DataModuleCreate(IApplication& Application, IFullScreenViewer& Viewer, IAsyncTimer& Timer,
                                    std::optional<std::uint32_t> Seed)
{
    AsyncTimer1 = &Timer;
    GLFullScreenViewer1 = &Viewer;
    Prepare(Seed ? *Seed
                 : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                              std::chrono::system_clock::now().time_since_epoch().count()));
    FKeyboardHook = Application.SetKeyboardHook(                                           // 9
        [this](int Code, std::uintptr_t WParam, std::intptr_t LParam) { return KeyboardHookProc(Code, WParam, LParam); });
    StartSoundtrack();                                                                     // 10 to 13
    if (!Viewer.Activate()) {                                                              // 14
        Application.ShowError("Unsupported video mode");
        return false;
    }
    while (Viewer.Active()) {                                                              // 15
        Application.ProcessMessages();
        Application.Sleep(1);
    }
    Application.RemoveKeyboardHook(FKeyboardHook);                                         // 16
    StopSoundtrack();                                                                      // 17
    return true;                                                                           // 18
}

} // namespace zorvik::demo
