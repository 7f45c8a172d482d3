// "Monday", the show's soundtrack: the patterns and the order list.
#pragma once

#include "tools/compose/ModWriter.h"

namespace compose {

// Instrument numbers (sample slots) of the soundtrack.
enum TInstrument : int { kBass = 1, kLead = 2, kPluck = 3, kPad = 4, kSnare = 5, kHiHat = 6, kKick = 11 };
// Channels: bass, melody, snare and hats, the main beat (kick) or a pad.
enum TChannel : int { kBassChannel = 0, kMelodyChannel = 1, kDrumChannel = 2, kBeatChannel = 3 };

TModule Monday();

} // namespace compose
