#include "xm/module/ModuleProbe.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModLayout.h"
#include "xm/module/ReadCursor.h"

#include <cstring>

namespace mivoxm {

TMivoXMFormat ProbeModule(std::span<const std::uint8_t> Data)
{
    // The same first steps as LoadFromMemory: 336 bytes at least, then the XM signature with
    // channel and instrument counts it accepts, or else the MOD layout.
    if (Data.size() < 336 || Data.size() > static_cast<std::size_t>(INT32_MAX))
        return TMivoXMFormat::None;
    const std::uint8_t* d = Data.data();
    if (std::memcmp(d, "Extended Module: ", 17) == 0 && Word(d + 68) <= 255 && Word(d + 72) <= 255)
        return Word(d + 70) <= kMaxPatterns ? TMivoXMFormat::Xm : TMivoXMFormat::None;
    return ModLayoutOf(Data) ? TMivoXMFormat::Mod : TMivoXMFormat::None;
}

} // namespace mivoxm
