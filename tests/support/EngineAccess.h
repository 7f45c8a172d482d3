// The tests' access to the engine's steps and state that are not its interface: one mixing
// stretch, click removal, the tick counter, the device buffers.
#pragma once

#include "xm/mixer/MivoXM.h"

namespace mivoxm {

struct TMivoXMTestAccess {
    static std::int32_t TickRemaining(const TMivoXM& Engine) { return Engine.FTickRemaining; }
    static TWaveHeader& Header(TMivoXM& Engine, int Index) { return Engine.FHeaders[static_cast<std::size_t>(Index)]; }
    // Mixing goes into the engine's mixing buffer from its first frame on.
    static void StartMixing(TMivoXM& Engine) { Engine.FMixTarget = Engine.FMixBuffer.data(); }
    static void MixChannel(TMivoXM& Engine, TMivoXMChannel& Channel, std::int32_t Offset, std::int32_t Count)
    {
        Engine.MixChannel(Channel, Offset, Count);
    }
    static void ApplyDeclick(TMivoXM& Engine, std::int32_t Offset, std::int32_t Count)
    {
        Engine.ApplyDeclick(Offset, Count);
    }
};

} // namespace mivoxm
