/*
 * Turns a 4-bit bitmap into RGBA pixels with colour-key transparency, and maps characters to
 * fixed-size cells numbered row by row across the picture.
 */
#include "platform/scene/BitmapFont.h"

namespace zorvik {

bool TBitmapFont::Load(std::span<const unsigned char> BitmapFile)
{
    FRgba.clear();
    FWidth = FHeight = 0;
    const auto picture = ReadBitmap4(BitmapFile);
    if (!picture)
        return false;
    FWidth = picture->Width;
    FHeight = picture->Height;
    // The reader rejects empty pictures, so pixel 0 exists; it is the top-left, and every pixel
    // with the same palette index gets alpha 0.
    const std::uint8_t transparent = picture->Pixels[0];
    FRgba.resize(picture->Pixels.size());
    for (std::size_t i = 0; i < FRgba.size(); ++i) {
        const std::uint8_t index = picture->Pixels[i];
        const std::uint32_t c = picture->Palette[index];
        const std::uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        // Repacks 0x00RRGGBB as 0xAABBGGRR.
        FRgba[i] = r | g << 8 | b << 16 | (index == transparent ? 0u : 0xFFu << 24);
    }
    return true;
}

int TBitmapFont::CellOf(char c) const
{
    if (c < StartASCII || c > StopASCII || CharWidth <= 0 || CharHeight <= 0)
        return -1;
    // Example: with StartASCII ' ' and StartGlyphIdx 0, 'A' (65) is cell 33; in a 256-pixel-wide
    // picture of 16-pixel cells that is row 2, column 1.
    const int cell = StartGlyphIdx + (c - StartASCII);
    const int columns = FWidth / CharWidth, rows = FHeight / CharHeight;
    return cell < columns * rows ? cell : -1;
}

TBitmapFont::TRect TBitmapFont::CellRect(int Cell) const
{
    const int columns = CharWidth > 0 ? FWidth / CharWidth : 1;
    return {(Cell % columns) * CharWidth, (Cell / columns) * CharHeight, CharWidth, CharHeight};
}

} // namespace zorvik
