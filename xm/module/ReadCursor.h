// The read cursor every reader shares during one load: a caller's block, its size and
// the current position. Reading past the end yields zeros; readers decide from the counts.
#pragma once

#include "xm/module/MivoXMStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace mivoxm {

struct TReadCursor {
    const std::uint8_t* Data = nullptr;
    std::int64_t Size = 0;
    std::int64_t Position = 0;

    std::int64_t Remaining() const { return std::max<std::int64_t>(Size - Position, 0); }

    // Copies up to Count bytes; when fewer remain, the whole destination is zeroed first.
    std::int64_t ReadBytes(void* Destination, std::int64_t Count)
    {
        const std::int64_t n = std::clamp<std::int64_t>(Remaining(), 0, std::max<std::int64_t>(Count, 0));
        if (n < Count)
            std::memset(Destination, 0, static_cast<std::size_t>(Count));
        if (n > 0)
            std::memcpy(Destination, Data + Position, static_cast<std::size_t>(n));
        Position += n;
        return n;
    }
    std::uint8_t ReadByte()
    {
        std::uint8_t b;
        ReadBytes(&b, 1);
        return b;
    }
    std::uint16_t ReadWord()
    {
        std::uint8_t b[2];
        ReadBytes(b, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::int64_t CopyToStream(TMivoXMStream& Stream, std::int64_t Count)
    {
        const std::int64_t n = std::min(Count, Remaining());
        if (n > 0)
            Stream.Write(Data + Position, static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX)));
        Position += std::max<std::int64_t>(n, 0);
        return n;
    }
};

// Little-endian fields of an already read block.
inline std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t DWord(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline std::uint16_t BigWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// A fixed-width text field: the bytes up to the first zero, at most Width.
inline std::string TextField(const std::uint8_t* p, std::size_t Width)
{
    const auto* end = std::find(p, p + Width, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// Removes every leading and trailing character with a code of 32 or less.
inline std::string TrimName(std::string_view Text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!Text.empty() && blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && blank(Text.back()))
        Text.remove_suffix(1);
    return std::string(Text);
}

} // namespace mivoxm
