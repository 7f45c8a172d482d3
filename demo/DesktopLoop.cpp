// DataModuleCreate: the desktop's start-up, frame loop and shutdown, with the soundtrack on
// the sound device (SDL).
#include "demo/DataModule1.h"

#include "platform/audio/QueuedWaveOut.h"
#include "xm/mixer/MivoXM.h"

#include <chrono>

namespace zorvik::demo {

// A null output makes the other overload play driven. Otherwise CreateWaveOut supplies the sound
// device the audio thread plays on.
void TDataModule1::StartSoundtrack(bool Driven)
{
    StartSoundtrack(Driven ? nullptr : CreateWaveOut());
}

bool TDataModule1::DataModuleCreate(IApplication& Application, IFullScreenViewer& Viewer, IAsyncTimer& Timer,
                                    std::optional<std::uint32_t> Seed)
{
    AsyncTimer1 = &Timer;
    GLFullScreenViewer1 = &Viewer;
    // Without a seed, the ticks of the steady and system clocks are XORed and cut to 32 bits, so
    // each run gets a different city.
    Prepare(Seed ? *Seed
                 : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                              std::chrono::system_clock::now().time_since_epoch().count()));
    // The hook keeps this object's pointer until RemoveKeyboardHook runs after the frame loop.
    FKeyboardHook = Application.SetKeyboardHook(                                           // 9
        [this](int Code, std::uintptr_t WParam, std::intptr_t LParam) { return KeyboardHookProc(Code, WParam, LParam); });
    StartSoundtrack();                                                                     // 10 to 13
    if (!Viewer.Activate()) {                                                              // 14
        Application.ShowError("Unsupported video mode");
        return false;
    }
    // The loop only pumps messages until the viewer goes inactive; Sleep(1) keeps it from spinning
    // a core.
    while (Viewer.Active()) {                                                              // 15
        Application.ProcessMessages();
        Application.Sleep(1);
    }
    // The hook is removed before the soundtrack stops, so no keystroke reaches the show during
    // shutdown.
    Application.RemoveKeyboardHook(FKeyboardHook);                                         // 16
    StopSoundtrack();                                                                      // 17
    return true;                                                                           // 18
}

} // namespace zorvik::demo
