// Tells when a song has ended: play returns, by a position jump or by the end of the order
// list, to a row it has already played. Pattern loops do not count.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <string>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace mivoxm {

class TSongEnd final : public IMivoXMRowObserver {
public:
    void RowStarted(const TMivoXMModule& Module) override;
    bool Ended() const { return !FReason.empty(); }
    const std::string& Reason() const { return FReason; } // "position jump" or "end of order list"
    // The frame at which the row that ended the song starts (the engine's frame position
    // when it was told of it): the song is everything before it.
    std::int64_t EndFrame() const { return FEndFrame; }
    // Plays on as if the song started again at the row that ended it: the next end is the
    // next return to a row played since.
    void Restart();

private:
    std::unordered_set<std::uint64_t> FPlayed;
    std::vector<std::uint64_t> FSinceEnd; // rows from the one that ended the song on
    std::string FReason;
    std::int64_t FEndFrame = 0;
};

// The frames from the start of the song File to its end at SampleRate, found by running its
// sequencer alone; nothing when it does not end within Limit frames or does not load.
std::optional<std::int64_t> FramesToSongEnd(std::span<const std::uint8_t> File, std::int32_t SampleRate,
                                            std::int64_t Limit);
// The same for a module already loaded and played by nobody else: it is played from its start
// (its sample rate and row observer change).
std::optional<std::int64_t> FramesToSongEnd(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit);

} // namespace mivoxm
