#include "xm/module/ModuleProbe.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModuleFormats.h"

namespace mivoxm {

TMivoXMFormat ProbeModule(std::span<const std::uint8_t> Data)
{
    // The first step LoadFromMemory takes: no more than the largest module it accepts, then
    // the first format of the table whose signature the bytes carry.
    if (Data.size() > static_cast<std::size_t>(kMaxModuleFileBytes))
        return TMivoXMFormat::None;
    const TModuleFormat* format = RecogniseModuleFormat(Data);
    return format ? format->Format : TMivoXMFormat::None;
}

} // namespace mivoxm
