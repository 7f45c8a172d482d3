// The tests' access to the engine's steps and state that are not its interface: one mixing
// stretch, click removal, the tick counter, the device buffers.
#pragma once

#include "xm/mixer/MivoXM.h"
#include "xm/mixer/VoiceMixer.h"
#include "xm/playback/MivoXMChannel.h"

namespace mivoxm {

struct TMivoXMTestAccess {
    static std::int32_t TickRemaining(const TMivoXM& Engine) { return Engine.FTickRemaining; }
    static TWaveHeader& Header(TMivoXM& Engine, int Index) { return Engine.FHeaders[static_cast<std::size_t>(Index)]; }
    // Mixing goes into the engine's mixing buffer from its first frame on.
    static void StartMixing(TMivoXM& Engine) { Engine.FMixTarget = Engine.FMixBuffer.data(); }
    static void MixVoice(TMivoXM& Engine, TMivoXMVoice& Voice, std::int32_t Offset, std::int32_t Count)
    {
        Engine.MixVoice(Voice, Offset, Count);
    }
    // The voice mixers (and with them the frame path) the engine renders with.
    static void UseMixers(TMivoXM& Engine, const TMixerTables& Mixers) { Engine.FMixers = &Mixers; }
    static void ApplyDeclick(TMivoXM& Engine, std::int32_t Offset, std::int32_t Count)
    {
        Engine.ApplyDeclick(Offset, Count);
    }
    // Mixes Frames frames into the mixing buffer as a render does, before the output level
    // and the conversion to 16 bits; the caller reads them and clears the buffer.
    static std::int32_t MixFrames(TMivoXM& Engine, std::int32_t Frames) { return Engine.MixFrames(Frames, false); }
};

} // namespace mivoxm
