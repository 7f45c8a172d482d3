/*
 * Converts text stored in code page 437 to UTF-8, byte by byte. Printable ASCII passes through
 * unchanged. Control bytes and bytes from 0x7F upward are looked up in two tables of UTF-16 code
 * units, and Append encodes each looked-up unit as UTF-8. With Lines set, line endings become
 * single newlines instead of table characters.
 */
#include "xm/api/Cp437.h"

#include <array>
#include <cstdint>

namespace mivoxm {
namespace {

// The characters of bytes 0x00..0x1F, then 0x7F..0xFF (0x20..0x7E are ASCII).
constexpr std::array<char16_t, 32> kLow{
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};
// Indexed by byte minus 0x7F: 0x7F is index 0 and 0xFF is index 128, the last of 129.
constexpr std::array<char16_t, 129> kHigh{
    u'\u2302', // 0x7F
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7', // 0x80
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9', // 0x90
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA', // 0xA0
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556', // 0xB0
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F', // 0xC0
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B', // 0xD0
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4', // 0xE0
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248', // 0xF0
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

// Encodes one code unit as one, two or three UTF-8 bytes; three suffice for any char16_t that is
// not a surrogate. For example, 0xE9 lies between 0x80 and 0x800, and 0xC0 | 3 with 0x80 | 0x29
// gives the bytes 0xC3 0xA9.
void Append(std::string& Out, char16_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        Out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | u >> 6));
        Out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xE0 | u >> 12));
        Out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

} // namespace

std::string Cp437ToUtf8(std::string_view Text, bool Lines)
{
    std::string out;
    // Output is at least as long as the input except where CR LF pairs collapse, so the reserve
    // avoids most regrowth.
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(Text[i]);
        // CR LF, a lone CR and a lone LF each give one newline; without Lines, those bytes go
        // through the low table.
        if (Lines && (b == '\r' || b == '\n')) {
            if (b == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
            out.push_back('\n');
        } else if (b < 0x20) {
            Append(out, kLow[b]);
        } else if (b < 0x7F) {
            out.push_back(static_cast<char>(b));
        } else {
            // Byte 0x7F is not treated as ASCII here: it takes index 0 of the high table.
            Append(out, kHigh[b - 0x7Fu]);
        }
    }
    return out;
}

} // namespace mivoxm
