// Macro texts read whole (TMacroReading::EveryMessage), as Impulse Tracker reads them.
//
// Upper-case hexadecimal digits are constants, two to a byte; spaces and other characters
// are skipped. Lower-case letters are variables: c (the instrument's MIDI channel) fills
// one hexadecimal digit, the others a whole byte:
//   z  the Zxx parameter (Z80..ZFF give their own byte, 0x80..0xFF)
//   h  the channel, from 0          n, m  the channel's note as written (0..119, C-5 is 60)
//   v  its volume, 1..127           u     its volume after envelope and fade-out, 1..127
//   x  its panning, 0..127          y     its panning after the envelope, 0..127
//   a, b  the instrument's MIDI bank, high and low byte
//   o  the last sample offset's parameter (Oxx's xx)
// The bytes then run as messages: F0 F0 00 vv sets the cutoff, F0 F0 01 vv the resonance,
// F0 F0 02 vv the filter mode (below 16 low-pass, 16..31 high-pass); a value above 7F does
// nothing. FA, FC and FF (MIDI start, stop, reset) open the filter: cutoff 127, resonance 0.
// Every other message is MIDI output, which the engine does not send.
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mivoxm {
namespace {

std::int32_t UpperHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a text of at most kMacroChars characters.
struct TMacroBytes {
    std::array<std::uint8_t, kMacroChars> Bytes{};
    std::int32_t Count = 0;
    std::int32_t Nibble = -1; // a digit waiting for its pair

    void Byte(std::int32_t Value)
    {
        Finish(); // a lone digit before a byte variable stands as a byte of its own
        if (Count < kMacroChars)
            Bytes[static_cast<std::size_t>(Count++)] = static_cast<std::uint8_t>(Value & 0xFF);
    }
    void Digit(std::int32_t Value)
    {
        if (Nibble < 0) {
            Nibble = Value & 15;
            return;
        }
        const std::int32_t high = Nibble;
        Nibble = -1;
        Byte(high << 4 | (Value & 15));
    }
    void Finish()
    {
        if (Nibble >= 0) {
            const std::int32_t lone = Nibble;
            Nibble = -1;
            Byte(lone);
        }
    }
};

} // namespace

void TMivoXMChannel::RunMacroMessages(const char* Macro, std::int32_t Z)
{
    const TMivoXMInstrument* in = FInstrument;
    auto level = [](std::int64_t Value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, 1, 127)); };
    TMacroBytes b;
    for (std::int32_t i = 0; i < kMacroChars && Macro[i] != '\0'; ++i) {
        const char c = Macro[i];
        if (const std::int32_t digit = UpperHexDigit(c); digit >= 0) {
            b.Digit(digit);
            continue;
        }
        switch (c) {
        case 'c': b.Digit(in ? std::max(in->FMidiChannel - 1, 0) : 0); break;
        case 'z': b.Byte(Z); break;
        case 'h': b.Byte(FIndex); break;
        case 'n':
        case 'm': b.Byte(std::clamp(FLettered.Key, 0, 127)); break;
        case 'v': b.Byte(level(std::int64_t{FVolume} * 2)); break;
        case 'u': b.Byte(level(std::int64_t{FFinalVolume} * 127 / 4096)); break;
        case 'x': b.Byte(std::clamp(FPanning, 0, 255) / 2); break;
        case 'y': b.Byte(std::clamp(FFinalPanning, 0, 255) / 2); break;
        case 'a': b.Byte(in ? (in->FMidiBank >> 7) & 0x7F : 0); break;
        case 'b': b.Byte(in ? in->FMidiBank & 0x7F : 0); break;
        case 'o': b.Byte(FLettered.Offset >> 8); break;
        default: break; // spaces and anything else
        }
    }
    b.Finish();

    for (std::int32_t i = 0; i < b.Count;) {
        const auto at = [&](std::int32_t k) { return std::int32_t{b.Bytes[static_cast<std::size_t>(i + k)]}; };
        if (at(0) == 0xF0 && i + 3 < b.Count && at(1) == 0xF0) {
            const std::int32_t command = at(2), value = at(3);
            if (value < 0x80) {
                if (command == 0)
                    FCutoff = value;
                else if (command == 1)
                    FResonance = value;
                else if (command == 2 && value < 32)
                    FFilterMode = value / 16;
            }
            i += 4;
        } else if (at(0) == 0xFA || at(0) == 0xFC || at(0) == 0xFF) {
            FCutoff = 127;
            FResonance = 0;
            ++i;
        } else {
            ++i;
        }
    }
}

} // namespace mivoxm
