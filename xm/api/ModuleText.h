// The module's words for a program to show, in UTF-8: title, instrument and sample names,
// and the song message.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace mivoxm {

class TMivoXMModule;

struct TModuleText {
    std::string Title;
    // The song's own message where the file carries one (an XM's text block); otherwise the
    // text trackers show in its place, written into the names: a MOD's sample names, an XM's
    // instrument names, one a line, without trailing blanks or trailing empty lines.
    std::string Message;
    std::array<std::string, 256> Instruments;             // 1..255; "" for none
    std::array<std::vector<std::string>, 256> Samples;    // each instrument's, up to its last sample
};

TModuleText TextOf(const TMivoXMModule& Module);

} // namespace mivoxm
