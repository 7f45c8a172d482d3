// A fixed-width bitmap font: a glyph picture cut into cells, a range of characters.
// The picture's top-left colour is transparent, every other colour opaque.
#pragma once

#include "platform/scene/BitmapReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorvik {

class TBitmapFont {
public:
    // False (and an empty font) when the picture cannot be read.
    bool Load(std::span<const unsigned char> BitmapFile);

    int CharWidth = 16, CharHeight = 16;
    char StartASCII = ' ', StopASCII = 'Z';
    int StartGlyphIdx = 0;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const std::vector<std::uint32_t>& Rgba() const { return FRgba; } // 0xAABBGGRR bytes R, G, B, A in memory
    // The cell of character c, or -1 for a character outside the range or the picture.
    int CellOf(char c) const;
    // Its rectangle in the picture, in pixels.
    struct TRect {
        int X, Y, W, H;
    };
    TRect CellRect(int Cell) const;

private:
    int FWidth = 0, FHeight = 0;
    std::vector<std::uint32_t> FRgba;
};

} // namespace zorvik
