// TMivoXMSnapshot: the whole playing state of an engine at one frame, so that putting it
// back plays on byte for byte as from where it was taken: the module's sequencer and global
// state, its played channels (cells, effect memories, their voices: envelopes, ramps, filter
// history), the background voices that sound, and the engine's tick clock and click removal.
// Each part is copied as a whole object, never as a list of fields, so that a field added
// to any of them later is part of every snapshot too. A free background voice is not kept:
// nothing reads a free voice before a new note overwrites it whole.
#pragma once

#include "xm/mixer/MivoXM.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/MivoXMVoice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mivoxm {

struct TMivoXMSnapshot {
    struct TPooledVoice {
        std::int32_t Index; // in the module's pool (TMivoXMModule::FVoices)
        TMivoXMVoice Voice;
    };
    TMivoXMPlayState Song;
    TMivoXMRenderState Render;
    std::vector<TMivoXMChannel> Channels; // the module's played channels, 0 .. PlayedChannels() - 1
    std::vector<TPooledVoice> Voices;     // the background voices sounding

    // The memory the snapshot holds, itself included.
    std::size_t Bytes() const
    {
        return sizeof *this + Channels.capacity() * sizeof(TMivoXMChannel) + Voices.capacity() * sizeof(TPooledVoice);
    }
};

} // namespace mivoxm
