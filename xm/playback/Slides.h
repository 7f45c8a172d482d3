// How a volume slide's parameter reads, for every format (the rules' TVolumeSlideReading).
#pragma once

#include "xm/module/MivoXMRules.h"

#include <cstdint>

namespace mivoxm {

// The change the slide parameter p makes on this tick (first or later). FastSlides: the normal
// slides act on the first tick too; Fifteen: 0F and F0 also act on the first tick (the note
// volume's slides with OneNibbleOnly).
std::int32_t VolumeSlideStep(TVolumeSlideReading Reading, bool FastSlides, std::int32_t p, bool FirstTick, bool Fifteen);

} // namespace mivoxm
