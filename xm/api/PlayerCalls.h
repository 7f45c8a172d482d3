// What the files of the C interface's calls share: outcomes, checks, rendering and seeking.
#pragma once

#include "xm/api/PlayerState.h"

#include <cstddef>
#include <cstdint>

namespace mivoxm {

// Records a call's outcome for mivoxm_get_last_error and answers it.
int Outcome(const mivoxm_player* Player, int Code);
// The check every call that needs a module makes first: MIVOXM_OK, or the error it answers.
int Usable(const mivoxm_player* Player);
// Renders the program's frames: the song's end, repeats and the events.
template <typename TSample>
std::size_t RenderFrames(mivoxm_player& Player, TSample* Out, std::size_t Frames);
// Plays on from frame Frame of a straight play of the selected subsong (0 .. its end), or
// from the first arrival of that play at Order (Row -1: its first row there) or at Order,
// Row: MIVOXM_OK or the error to answer.
int SeekToFrame(mivoxm_player& Player, std::int64_t Frame);
int SeekToRow(mivoxm_player& Player, std::int32_t Order, std::int32_t Row);

} // namespace mivoxm
