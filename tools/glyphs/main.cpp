// glyphs MESSAGES.bmp SCROLLER.bmp: draws the show's two glyph pictures from our 5 x 7
// letters, as 4-bit Windows bitmaps with 8-entry palettes.
//   messages: 320 x 256, cells 16 x 16 (20 a row), "!" to "Z" from cell 0, greys;
//   scroller: 320 x 192, cells 32 x 32 (10 a row), " " to "Z" from cell 0, blues.
// The top-left colour (black) is the transparent one.
#include "platform/scene/BitmapReader.h"
#include "tools/glyphs/PixelFont.h"

#include <cstdio>
#include <fstream>

namespace {

using zorvik::TIndexedPicture;

struct TStyle {
    int Width, Height, Cell, Scale, OffsetX, OffsetY;
    char First;
    std::vector<std::uint32_t> Palette;
    int Outline; // palette index of the outline (0: none)
    // Palette index of a letter pixel at row y of the scaled letter (0..7 * Scale - 1).
    int (*Shade)(int y, int Scale);
};

bool Set(char c, int x, int y) // letter pixel of the 5 x 7 design
{
    if (c < glyphs::kFirst || c > glyphs::kLast || x < 0 || y < 0 || x >= glyphs::kColumns || y >= glyphs::kRows)
        return false;
    return glyphs::Letter(c)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
}

TIndexedPicture Draw(const TStyle& s)
{
    TIndexedPicture p;
    p.Width = s.Width;
    p.Height = s.Height;
    p.Palette = s.Palette;
    p.Pixels.assign(static_cast<std::size_t>(s.Width * s.Height), 0);
    const int perRow = s.Width / s.Cell;
    for (char c = s.First; c <= glyphs::kLast; ++c) {
        const int cell = c - s.First;
        const int cx = (cell % perRow) * s.Cell + s.OffsetX, cy = (cell / perRow) * s.Cell + s.OffsetY;
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && Set(c, x / s.Scale, y / s.Scale); };
        for (int y = -1; y <= glyphs::kRows * s.Scale; ++y)
            for (int x = -1; x <= glyphs::kColumns * s.Scale; ++x) {
                std::uint8_t index = 0;
                if (inside(x, y)) {
                    index = static_cast<std::uint8_t>(s.Shade(y, s.Scale));
                } else if (s.Outline) {
                    bool near = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            near |= inside(x + dx, y + dy);
                    if (near)
                        index = static_cast<std::uint8_t>(s.Outline);
                }
                if (index)
                    p.Pixels[static_cast<std::size_t>((cy + y) * s.Width + cx + x)] = index;
            }
    }
    return p;
}

bool Write(const char* Path, const TIndexedPicture& p)
{
    const auto bytes = zorvik::WriteBitmap4(p);
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphs MESSAGES.bmp SCROLLER.bmp\n");
        return 2;
    }
    // Greys from light at the top of a letter to dark at its foot, outlined in the darkest.
    const TStyle messages{320, 256, 16, 2, 3, 1, '!',
                          {0x000000, 0xEEEEEE, 0xCCCCCC, 0xAAAAAA, 0x888888, 0x666666, 0x444444, 0x222222}, 7,
                          [](int y, int) { return 1 + y * 5 / 14; }};
    // White at the top through the blues, outlined in the dark blue.
    const TStyle scroller{320, 192, 32, 4, 6, 2, ' ',
                          {0x000000, 0x151577, 0x4444FF, 0x6666FF, 0x9999FF, 0xBBBBFF, 0xDDDDFF, 0xFFFFFF}, 1,
                          [](int y, int) { return 7 - y * 6 / 28; }};
    if (!Write(argv[1], Draw(messages)) || !Write(argv[2], Draw(scroller))) {
        std::fprintf(stderr, "glyphs: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
