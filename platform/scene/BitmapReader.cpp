/*
 * Parses and writes uncompressed 4-bit palette bitmaps in memory. The reader validates the headers
 * against the buffer size before touching pixel data, then unpacks two pixels per byte into
 * top-first rows. The writer produces the bottom-up layout that the reader accepts.
 */
#include "platform/scene/BitmapReader.h"

namespace zorvik {
namespace {

// Little-endian reads; callers check that at+3 lies inside the buffer first.
std::uint32_t U32(std::span<const unsigned char> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t U16(std::span<const unsigned char> b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

constexpr int kMaxSide = 4096;

} // namespace

std::optional<TIndexedPicture> ReadBitmap4(std::span<const unsigned char> f)
{
    // 54 bytes is the 14-byte file header plus the smallest (40-byte) info header, so every fixed
    // field read below is in range.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M')
        return std::nullopt;
    const std::uint32_t dataOffset = U32(f, 10);
    const std::uint32_t infoSize = U32(f, 14);
    // The 64-bit literal keeps 14 + infoSize from wrapping when infoSize is near 2^32.
    if (infoSize < 40 || 14ull + infoSize > f.size())
        return std::nullopt;
    // Height is signed: a negative value means rows are stored top-down.
    const auto width = static_cast<std::int32_t>(U32(f, 18));
    const auto rawHeight = static_cast<std::int32_t>(U32(f, 22));
    if (U16(f, 26) != 1 || U16(f, 28) != 4 || U32(f, 30) != 0) // one plane, 4 bits, uncompressed
        return std::nullopt;
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return std::nullopt;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    // A used-colours count of 0 means the full 16-entry palette.
    std::uint32_t colours = U32(f, 46);
    if (colours == 0)
        colours = 16;
    if (colours > 16 || 14ull + infoSize + 4ull * colours > f.size())
        return std::nullopt;
    // Rows are padded to whole 32-bit words. Example: width 5 gives 20 bits, (20 + 31) / 32 = 1
    // word, so the stride is 4 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * 4 + 31) / 32) * 4;
    // Pixel data must start after the palette and fit entirely in the file; the sizes are at most
    // 4096 per side, so stride * height cannot overflow.
    if (dataOffset < 14ull + infoSize + 4ull * colours || dataOffset + stride * static_cast<std::size_t>(height) > f.size())
        return std::nullopt;

    TIndexedPicture p;
    p.Width = width;
    p.Height = height;
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::size_t at = 14 + infoSize + 4 * i;
        p.Palette.push_back(std::uint32_t{f[at + 2]} << 16 | std::uint32_t{f[at + 1]} << 8 | f[at]);
    }
    p.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first, so row y is read from height-1-y.
        const std::size_t row = dataOffset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned char b = f[row + static_cast<std::size_t>(x / 2)];
            // The left pixel of each pair is in the high nibble.
            const std::uint8_t index = x % 2 == 0 ? b >> 4 : b & 15;
            // An index beyond the palette rejects the whole file rather than clamping.
            if (index >= colours)
                return std::nullopt;
            p.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = index;
        }
    }
    return p;
}

std::vector<unsigned char> WriteBitmap4(const TIndexedPicture& p)
{
    const std::size_t stride = ((static_cast<std::size_t>(p.Width) * 4 + 31) / 32) * 4;
    const std::size_t colours = p.Palette.size();
    // Header sizes plus 4 bytes per palette entry; the palette is written from byte 54.
    const std::size_t offset = 14 + 40 + 4 * colours;
    // Zero-filled, so the reserved fields, compression (0 = uncompressed), row padding and
    // unwritten nibbles are all 0.
    std::vector<unsigned char> f(offset + stride * static_cast<std::size_t>(p.Height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, static_cast<std::uint32_t>(f.size()));
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(p.Width));
    // A positive height marks the file as bottom-up, matching the row order used below.
    put32(22, static_cast<std::uint32_t>(p.Height));
    f[26] = 1, f[28] = 4;
    put32(34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(p.Height)));
    put32(38, 2835), put32(42, 2835); // 72 dots per inch
    put32(46, static_cast<std::uint32_t>(colours));
    // Same count as field 46: all palette entries count as important.
    put32(50, static_cast<std::uint32_t>(colours));
    for (std::size_t i = 0; i < colours; ++i) {
        const std::uint32_t c = p.Palette[i];
        f[54 + 4 * i] = static_cast<unsigned char>(c), f[55 + 4 * i] = static_cast<unsigned char>(c >> 8);
        f[56 + 4 * i] = static_cast<unsigned char>(c >> 16);
    }
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const std::size_t at = offset + stride * static_cast<std::size_t>(p.Height - 1 - y) + static_cast<std::size_t>(x / 2);
            // Only the low 4 bits of an index are kept, so the nibble cannot spill into its
            // neighbour.
            const std::uint8_t index = p.Pixels[static_cast<std::size_t>(y * p.Width + x)] & 15;
            // Keeps the other nibble of the byte, which holds the paired pixel.
            f[at] = static_cast<unsigned char>(x % 2 == 0 ? (f[at] & 0x0F) | index << 4 : (f[at] & 0xF0) | index);
        }
    return f;
}

} // namespace zorvik
