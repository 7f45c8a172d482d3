// Reads Windows bitmaps of 4 bits per pixel (uncompressed, palette of up to 16 colours),
// checking every field against the file's size. Anything else answers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zorvik {

struct TIndexedPicture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Palette; // 0x00RRGGBB
    std::vector<std::uint8_t> Pixels;   // palette indexes, rows from the top
};

std::optional<TIndexedPicture> ReadBitmap4(std::span<const unsigned char> File);
// The opposite, for the glyph-picture maker: a bottom-up BI_RGB file.
std::vector<unsigned char> WriteBitmap4(const TIndexedPicture& Picture);

} // namespace zorvik
