// The readers of the four formats and their signatures, as the format table
// (ModuleFormats.cpp) names them. Each reader reads the whole file from the cursor's start.
#pragma once

#include <cstdint>
#include <span>

namespace mivoxm {

class TMivoXMModule;
struct TReadCursor;

bool ReadMod(TMivoXMModule& Module, TReadCursor& Cursor);
bool ReadXm(TMivoXMModule& Module, TReadCursor& Cursor);
bool ReadS3m(TMivoXMModule& Module, TReadCursor& Cursor);
bool ReadIt(TMivoXMModule& Module, TReadCursor& Cursor);

// "IMPM" at 0, in 192 bytes or more.
bool HasItSignature(std::span<const std::uint8_t> File);
// "SCRM" at 0x2C, in 96 bytes or more.
bool HasS3mSignature(std::span<const std::uint8_t> File);
// "Extended Module: " at 0 in 336 bytes or more, with channel, pattern and instrument counts
// the reader accepts.
bool HasXmSignature(std::span<const std::uint8_t> File);
// A MOD family layout: a tag the reader knows, or Soundtracker's 15-sample headers (ModLayout.h).
bool HasModLayout(std::span<const std::uint8_t> File);

} // namespace mivoxm
