// Channels the header disables (and S3M AdLib channels, silent here): the cell a channel gets
// loses its note, instrument and volume, while its effect still acts. Cells keep their
// format's codes otherwise (the rules' TCellEffects says how they read).
#pragma once

#include "xm/module/MivoXMPattern.h"

#include <cstdint>

namespace mivoxm {

class TMivoXMModule;

// The cell of Channel as the sequencer hands it to the channel.
TMivoXMPatternNote PlayableCell(const TMivoXMModule& Module, std::int32_t Channel, const TMivoXMPatternNote& Cell);

} // namespace mivoxm
