// The song's map, found by running a module's sequencer alone (no mixing): the subsongs of
// its order list, where each ends, and when a straight play of one first comes to each row.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mivoxm {

// One song of the order list: the straight play from StartOrder (row 0, the module's
// initial speed, tempo and global volume) to where it comes back to a row it has played.
struct TSubsong {
    std::int32_t StartOrder = 0;
    std::optional<std::int64_t> EndFrame; // nothing: it does not end within the limit
};

// Every row of the order list under one number (order position o's rows from Offsets[o]).
class TRowNumbers {
public:
    explicit TRowNumbers(const TMivoXMModule& Module);
    std::int32_t Count() const { return static_cast<std::int32_t>(FOffsets.back()); }
    // -1 for a position outside the song.
    std::int32_t Key(std::int32_t Order, std::int32_t Row) const;
    std::int32_t Rows(std::int32_t Order) const; // 0 outside the song

private:
    std::vector<std::int32_t> FOffsets;
};

// Where a straight play of one subsong first comes to each row, and where it ends.
struct TSubsongRows {
    std::vector<std::int64_t> Arrival; // by TRowNumbers key: the frame the row first starts at, -1 never
    std::optional<std::int64_t> EndFrame;
    std::int64_t LoopFrame = 0; // where the row that ends it first started: repeats play on as from there
};

// The most subsongs a module is searched for: the map stays small for any order list.
inline constexpr std::int32_t kMaxSubsongs = 64;

// Module's subsongs at SampleRate, each played for at most Limit frames: the first starts at
// order position 0, each next one at the first position that no subsong before it played a
// row of and whose entry names a pattern with rows. Module is played from its start (its row
// observer and playing state change: the caller puts them back).
std::vector<TSubsong> FindSubsongs(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit);
// The rows of the subsong starting at StartOrder, with the same conditions.
TSubsongRows MapSubsong(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit, std::int32_t StartOrder);

} // namespace mivoxm
