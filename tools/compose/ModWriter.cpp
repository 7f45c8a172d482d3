/*
 * Turns a TModule into the bytes of a four-channel "M.K." module, in this order: the 20-byte
 * title, a 30-byte header for each of the 31 sample slots, the order count, the restart byte, the
 * 128-entry order table, the tag, four bytes per cell for every pattern row, and then the sample
 * bytes in slot order. Text pads strings with zeros, and Word writes a big-endian 16-bit value.
 */
#include "tools/compose/ModWriter.h"

#include <stdexcept>

namespace compose {
namespace {

// Each period is indexed by cell note minus one, so note 25 (C-4) gives kPeriods[24] = 428.
constexpr int kPeriods[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
                              856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
                              428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                              214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
                              107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};

void Text(std::vector<std::uint8_t>& out, const std::string& s, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

void Word(std::vector<std::uint8_t>& out, int v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

} // namespace

std::vector<std::uint8_t> WriteMod(const TModule& m)
{
    // Throws before any byte is written if the order list has no entries or more than 128, or if
    // there are no patterns or more than 64.
    if (m.Orders.empty() || m.Orders.size() > 128 || m.Patterns.empty() || m.Patterns.size() > 64)
        throw std::invalid_argument("order list or pattern count out of range");
    std::vector<std::uint8_t> out;
    Text(out, m.Title, 20);
    for (const TSample& s : m.Samples) {
        // Lengths and loops are stored in 16-bit words, so 131070 bytes (65535 words) is the
        // largest sample.
        if (s.Data.size() % 2 || s.Data.size() > 131070 || s.LoopStart % 2 || s.LoopLength % 2)
            throw std::invalid_argument("sample " + s.Name + " is not in whole words");
        Text(out, s.Name, 22);
        Word(out, static_cast<int>(s.Data.size() / 2));
        out.push_back(0); // finetune
        out.push_back(static_cast<std::uint8_t>(s.Volume));
        Word(out, s.LoopLength > 0 ? s.LoopStart / 2 : 0);
        // A one-shot sample gets loop start 0 and loop length 1 word.
        Word(out, s.LoopLength > 0 ? s.LoopLength / 2 : 1);
    }
    out.push_back(static_cast<std::uint8_t>(m.Orders.size()));
    out.push_back(static_cast<std::uint8_t>(m.Restart));
    for (int i = 0; i < 128; ++i)
        out.push_back(i < static_cast<int>(m.Orders.size()) ? static_cast<std::uint8_t>(m.Orders[static_cast<std::size_t>(i)]) : 0);
    Text(out, "M.K.", 4);
    for (const TPattern& p : m.Patterns)
        for (const auto& row : p)
            for (const TCell& c : row) {
                // Example: C-4 with instrument 11 gives period 0x1AC, so the first byte is 0x01,
                // the second is 0xAC and the third is 0xB0 with the effect in its low bits.
                const int period = c.Note > 0 ? kPeriods[c.Note - 1] : 0;
                out.push_back(static_cast<std::uint8_t>((c.Instrument & 0xF0) | (period >> 8)));
                out.push_back(static_cast<std::uint8_t>(period & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((c.Instrument & 0x0F) << 4) | (c.Effect & 0x0F)));
                out.push_back(static_cast<std::uint8_t>(c.Parameter));
            }
    for (const TSample& s : m.Samples)
        for (std::int8_t b : s.Data)
            out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

} // namespace compose
