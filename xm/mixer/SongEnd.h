// Tells when a song has ended: play comes to a row it has already played, by any route —
// a position jump, the end of the order list, or rows that follow one another (after a
// jump into rows not yet played that then runs into played ones). The rows a pattern loop
// (E6x) plays again do not count, nor does a pattern delay's repetition of a row.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mivoxm {

class TSongEnd final : public IMivoXMRowObserver {
public:
    // Sizes the record for Module's order list and patterns (the first row does it too).
    void Attach(const TMivoXMModule& Module);
    void RowStarted(const TMivoXMModule& Module) override;
    bool Ended() const { return FReason != nullptr; }
    // "position jump", "end of order list" or "return to a played row"; "" before the end.
    const char* Reason() const { return FReason ? FReason : ""; }
    // The frame at which the row that ended the song starts (the engine's frame position
    // when it was told of it): the song is everything before it.
    std::int64_t EndFrame() const { return FEndFrame; }
    // Plays on as if the song started again at the row that ended it: the next end is the
    // next return to a row played since.
    void Restart();
    // Forgets that the song ended, keeping every row played as played.
    void PlayOn() { FReason = nullptr; }
    std::size_t Bytes() const { return FPlayed.size() * sizeof(std::uint64_t) + FOffsets.size() * sizeof(std::int64_t); }

private:
    std::int64_t Key(std::int32_t Order, std::int32_t Row) const; // -1: a position outside the song

    // Played rows, one bit each: the rows of order position o from bit FOffsets[o] on.
    std::vector<std::uint64_t> FPlayed;
    std::vector<std::int64_t> FOffsets; // song length + 1 entries once attached
    // The rows the running pattern loop plays again: order position, first and last row.
    std::int32_t FLoopOrder = -1, FLoopFirst = 0, FLoopLast = -1;
    std::int32_t FLastOrder = 0, FLastRow = 0; // the row before the current one
    std::int64_t FEndKey = -1;
    const char* FReason = nullptr;
    std::int64_t FEndFrame = 0;
};

// Where a straight play of the song from its start has got to when it first comes to order
// position Order (Reached), or else its end: the frame at which that row starts and the rows
// played before it (a song-end record to play on from there).
struct TSongPrefix {
    std::optional<std::int64_t> Frame; // nothing: neither within the limit
    bool Reached = false;               // Order was reached (not the song's end)
    TSongEnd Played;
};
TSongPrefix PlayUntilOrder(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit, std::int32_t Order);

// The frames from the start of the song File to its end at SampleRate, found by running its
// sequencer alone; nothing when it does not end within Limit frames or does not load.
std::optional<std::int64_t> FramesToSongEnd(std::span<const std::uint8_t> File, std::int32_t SampleRate,
                                            std::int64_t Limit);
// The same for a module already loaded and played by nobody else: it is played from its start
// (its sample rate and row observer change).
std::optional<std::int64_t> FramesToSongEnd(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit);

} // namespace mivoxm
