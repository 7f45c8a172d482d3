// Readers of the two module formats, called by LoadFromMemory after it cleared the module.
#pragma once

#include <cstdint>
#include <span>

namespace mivoxm {

class TMivoXMModule;
struct TReadCursor;

// Channel count a MOD format tag gives: 0 when the file has no tag (15-sample form);
// negative for a tag that names an impossible count, which the reader refuses.
std::int32_t ModChannelsFromTag(const std::uint8_t Tag[4]);
// Note 25..84 of a MOD period, 0 for none.
std::int32_t ModPeriodToNote(std::int32_t Period);

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor);
// Continues after the 336 header bytes already read.
bool ReadXm(TMivoXMModule& Module, TReadCursor& Cursor, std::span<const std::uint8_t, 336> Header);

} // namespace mivoxm
