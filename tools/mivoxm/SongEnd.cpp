/*
 * Ends the song the first time a row already played is reached again by a position jump or an
 * order-list wrap, recording why and at which frame.
 */
#include "tools/mivoxm/SongEnd.h"

#include "xm/mixer/MivoXM.h"

namespace mivoxm::tool {

void TSongEnd::RowStarted(const TMivoXMModule& Module)
{
    // Order 3 row 10 packs to (3 << 32) | 10.
    const std::uint64_t key = std::uint64_t(std::uint32_t(Module.FPlayedOrder)) << 32 | std::uint32_t(Module.FPlayedRow);
    const bool again = !FPlayed.insert(key).second;
    if (!again || Ended())
        return;
    using A = TMivoXMModule::TArrival;
    if (Module.FArrival == A::Jump)
        FReason = "position jump";
    else if (Module.FArrival == A::Wrap)
        FReason = "end of order list";
    if (Ended() && Module.FEngine)
        FEndFrame = Module.FEngine->FFramePosition;
}

} // namespace mivoxm::tool
