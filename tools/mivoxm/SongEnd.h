// Tells when a song has ended: play returns, by a position jump or by the end of the order
// list, to a row it has already played. Pattern loops do not count.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace mivoxm::tool {

class TSongEnd final : public IMivoXMRowObserver {
public:
    void RowStarted(const TMivoXMModule& Module) override;
    bool Ended() const { return !FReason.empty(); }
    const std::string& Reason() const { return FReason; } // "position jump" or "end of order list"
    // The frame at which the row that ended the song starts (the engine's frame position
    // when it was told of it): the song is everything before it.
    std::int64_t EndFrame() const { return FEndFrame; }

private:
    std::unordered_set<std::uint64_t> FPlayed;
    std::string FReason;
    std::int64_t FEndFrame = 0;
};

} // namespace mivoxm::tool
