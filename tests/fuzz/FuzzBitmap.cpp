// Fuzz target: the bitmap reader of the show's glyph pictures, and a font built on it.
#include "platform/scene/BitmapFont.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const auto picture = zorvik::ReadBitmap4(std::span(Data, Size));
    if (picture && picture->Pixels.size() != static_cast<std::size_t>(picture->Width) * static_cast<std::size_t>(picture->Height))
        std::abort();
    zorvik::TBitmapFont font;
    if (font.Load(std::span(Data, Size))) {
        for (char c = ' '; c <= 'Z'; ++c)
            if (const int cell = font.CellOf(c); cell >= 0) {
                const auto r = font.CellRect(cell);
                if (r.X + r.W > font.Width() || r.Y + r.H > font.Height())
                    std::abort();
            }
    }
    return 0;
}
