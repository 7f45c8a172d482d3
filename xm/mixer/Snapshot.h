// TMivoXMSnapshot: the whole playing state of an engine at one frame, so that putting it
// back plays on byte for byte as from where it was taken: the module's sequencer and global
// state, its played channels (cells, effect memories, envelopes, voices, ramps, filter
// history) and the engine's tick clock and click removal. Each part is copied as a whole
// object, never as a list of fields, so that a field added to any of them later is part
// of every snapshot too.
#pragma once

#include "xm/mixer/MivoXM.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <vector>

namespace mivoxm {

struct TMivoXMSnapshot {
    TMivoXMPlayState Song;
    TMivoXMRenderState Render;
    std::vector<TMivoXMChannel> Channels; // the module's played channels and background voices, 0 .. VoiceCount() - 1
};

} // namespace mivoxm
