// Input: Escape ends the show and every keystroke is swallowed; a held mouse button
// suspends the automatic steering.
#include "demo/DataModule1.h"

#include "xm/mixer/MivoXM.h"

namespace zorvik::demo {

std::intptr_t TDataModule1::KeyboardHookProc(int, std::uintptr_t WParam, std::intptr_t)
{
    constexpr std::uintptr_t kEscape = 27;
    if ((WParam & 0xFFFF) == kEscape) {
        if (MusicEngine)
            MusicEngine->FModule->FMasterVolume = 0;
        if (AsyncTimer1)
            AsyncTimer1->SetEnabled(false);
        if (GLFullScreenViewer1)
            GLFullScreenViewer1->Deactivate();
    }
    return -1;
}

void TDataModule1::GLFullScreenViewer1MouseDown()
{
    FAutoSteer = false;
}

void TDataModule1::GLFullScreenViewer1MouseUp()
{
    FAutoSteer = true;
}

} // namespace zorvik::demo
