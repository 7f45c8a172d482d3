// What of a cell reaches its channel. S3M and IT cells keep their own codes (notes 1..120,
// effect letters, IT's volume-column byte), played by the tracker effects
// (TrackerEffects.cpp); a channel the header disables (or an S3M AdLib channel, silent here)
// loses its notes, instruments and volumes, while its effects still act. MOD and XM cells pass
// untouched. Which envelopes notes run is the rules' say (TMivoXMRules::Envelopes).
#pragma once

#include "xm/module/MivoXMPattern.h"

#include <cstdint>

namespace mivoxm {

class TMivoXMModule;

// The cell of Channel as the sequencer hands it to the channel.
TMivoXMPatternNote PlayableCell(const TMivoXMModule& Module, std::int32_t Channel, const TMivoXMPatternNote& Cell);
// Whether notes of this module run their instrument's envelopes and fade-out.
bool PlaysInstrumentEnvelopes(const TMivoXMModule& Module);

} // namespace mivoxm
