// What of an S3M or IT module the engine plays until those formats' own effects, volume
// chain and new-note actions are built, said in one place. The notes, instruments,
// volume-column volumes and panning, speed, tempo, order jumps and pattern breaks pass,
// translated into the engine's MOD/XM terms where those mean exactly the same; every
// other S3M or IT effect is dropped, so that none plays as the MOD or XM effect that
// happens to share its number, and instrument envelopes stay off. MOD and XM cells pass
// untouched.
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
