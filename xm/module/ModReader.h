// Readers of the two module formats, called by LoadFromMemory after it cleared the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mivoxm {

class TMivoXMModule;
struct TReadCursor;

// Channel count a MOD format tag gives: 0 when the file has no tag (15-sample form);
// negative for a tag that names an impossible count, which the reader refuses.
std::int32_t ModChannelsFromTag(const std::uint8_t Tag[4]);
// The finetune, in 1/128 semitone, of a MOD finetune nibble 0..15: 0..7 up, 8..15 down, in
// sixteenths of a semitone (8 is -128, 15 is -16).
constexpr std::int32_t ModFinetuneOfNibble(std::int32_t Nibble) { return Nibble < 8 ? Nibble * 16 : (Nibble - 16) * 16; }
// Note 25..84 of a MOD period, 0 for none.
std::int32_t ModPeriodToNote(std::int32_t Period);

// How a MOD file is laid out, from its first kModHeader bytes (zeros past a shorter file's
// end) and its size; none when the reader refuses the file.
inline constexpr std::int32_t kModHeader = 1084;
struct TModLayout {
    bool Tagged = false;          // 31 samples and a format tag, or the 15-sample form
    std::int32_t Samples = 0;
    std::int32_t HeaderSize = 0;  // where the patterns start
    std::size_t SongAt = 0;       // song length, restart, then the 128 order entries
    std::int32_t Channels = 0;
    std::int32_t Patterns = 0;
};
std::optional<TModLayout> ModLayoutOf(std::span<const std::uint8_t, kModHeader> Head, std::int64_t FileSize);

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor);
// Continues after the 336 header bytes already read.
bool ReadXm(TMivoXMModule& Module, TReadCursor& Cursor, std::span<const std::uint8_t, 336> Header);

} // namespace mivoxm
