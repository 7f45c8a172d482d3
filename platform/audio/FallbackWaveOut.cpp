/*
 * Opens the first device and, only when that fails, the second; whichever is left in FActive then
 * takes every later call.
 */
#include "platform/audio/FallbackWaveOut.h"

namespace zorvik {

TFallbackWaveOut::TFallbackWaveOut(std::unique_ptr<mivoxm::IWaveOut> First, std::unique_ptr<mivoxm::IWaveOut> Second)
    : FFirst(std::move(First)), FSecond(std::move(Second)), FActive(FFirst.get())
{
}

int TFallbackWaveOut::Open(const mivoxm::TWaveFormat& Format)
{
    // Pointing back at the first on each Open means a reopen after a fallback tries the first
    // device again.
    FActive = FFirst.get();
    if (FFirst->Open(Format) == kOk)
        return kOk;
    FActive = FSecond.get();
    return FSecond->Open(Format);
}

} // namespace zorvik
