// Telling a module file from other data by its headers alone, without loading it.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <span>

namespace mivoxm {

// The format LoadFromMemory would read these bytes as, judged by the checks its readers make
// on the headers (nothing is allocated or decoded): None for data they refuse at once. A file
// damaged past its headers (an XM cut inside its patterns) may still fail to load.
TMivoXMFormat ProbeModule(std::span<const std::uint8_t> Data);

} // namespace mivoxm
