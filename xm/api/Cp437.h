// Module text as UTF-8: titles, names and messages are stored in the tracker's 8-bit code
// page, the IBM PC's code page 437.
#pragma once

#include <string>
#include <string_view>

namespace mivoxm {

// Every byte becomes the character code page 437 shows for it, in UTF-8: 0x20..0x7E as in
// ASCII, 0x80..0xFF the accented letters, box drawing, Greek and symbols (0x82 'é', 0xB0 '░',
// 0xFF no-break space), and the control bytes 0x01..0x1F and 0x7F the pictures the PC showed
// for them (0x01 '☺', 0x1B '←', 0x7F '⌂'), so the text never carries a terminal control.
// 0x00 becomes a space. With Lines, a line end (CR LF, CR or LF) becomes "\n" instead.
std::string Cp437ToUtf8(std::string_view Text, bool Lines = false);

} // namespace mivoxm
