// How a file of the MOD family is laid out, decided from its tag, its headers and its size
// before anything is read into the module: 31 samples and a tag, or Soundtracker's 15
// samples without one; how many channels and patterns the pattern data holds, and in what
// order its cells are stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mivoxm {

// Channel count a MOD format tag gives: 0 when the file has no tag (15-sample form);
// negative for a tag that names an impossible count, which the reader refuses.
std::int32_t ModChannelsFromTag(const std::uint8_t Tag[4]);
// Startrekker's 8-channel tags ("FLT8", "EXO8"): every pattern is stored as two 4-channel
// halves, channels 1-4 then 5-8, and the order list counts the halves.
bool ModTagSplitsPatterns(const std::uint8_t Tag[4]);

struct TModLayout {
    std::int32_t Samples = 31;        // sample headers: 31, or 15 in the untagged form
    std::int32_t HeaderSize = 1084;   // bytes before the pattern data
    std::int32_t SongAt = 950;        // song length, restart byte, then the 128 orders
    std::int32_t Channels = 4;        // cells per row
    std::int32_t Patterns = 0;        // patterns stored, 64 rows each
    bool SplitPatterns = false;       // each pattern stored as two 4-channel halves
    bool HalveOrders = false;         // order entries count those halves
};

// The layout of File, or nothing when the bytes are not a MOD this reader can read: a tag
// it refuses, an untagged file whose headers are not a Soundtracker module's, or a file
// that ends inside its patterns. Bytes after the samples and sample data cut short are the
// reader's to handle; they do not change the answer, except in telling 4 channels from 8
// (ModLayout.cpp).
std::optional<TModLayout> ModLayoutOf(std::span<const std::uint8_t> File);

} // namespace mivoxm
