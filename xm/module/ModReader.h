// Readers of the four module formats, called by LoadFromMemory after it cleared the module.
// Each answers false with the module cleared when it cannot read the file.
#pragma once

#include <cstdint>
#include <span>

namespace mivoxm {

class TMivoXMModule;
struct TReadCursor;

// The finetune, in 1/128 semitone, of a MOD finetune nibble 0..15: 0..7 up, 8..15 down, in
// sixteenths of a semitone (8 is -128, 15 is -16).
constexpr std::int32_t ModFinetuneOfNibble(std::int32_t Nibble) { return Nibble < 8 ? Nibble * 16 : (Nibble - 16) * 16; }
// Note 25..84 of a MOD period, 0 for none.
std::int32_t ModPeriodToNote(std::int32_t Period);

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor);
// Continues after the 336 header bytes already read.
bool ReadXm(TMivoXMModule& Module, TReadCursor& Cursor, std::span<const std::uint8_t, 336> Header);
// Read the whole file through the cursor's block.
bool ReadS3m(TMivoXMModule& Module, TReadCursor& Cursor);
bool ReadIt(TMivoXMModule& Module, TReadCursor& Cursor);
// The magic of each: "IMPM" at 0 in 192 bytes or more; "SCRM" at 0x2C in 96 or more.
bool LooksLikeIt(const std::uint8_t* Data, std::int64_t Size);
bool LooksLikeS3m(const std::uint8_t* Data, std::int64_t Size);

} // namespace mivoxm
