#include "xm/module/ModuleProbe.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModLayout.h"
#include "xm/module/ModReader.h"
#include "xm/module/ReadCursor.h"

#include <cstring>

namespace mivoxm {

TMivoXMFormat ProbeModule(std::span<const std::uint8_t> Data)
{
    // The same first steps as LoadFromMemory: no more than the largest module it accepts,
    // IT and S3M by their magic, then 336 bytes at least, the XM signature with channel and
    // instrument counts it accepts, or else the MOD layout.
    if (Data.size() > static_cast<std::size_t>(kMaxModuleFileBytes))
        return TMivoXMFormat::None;
    const std::uint8_t* d = Data.data();
    const auto size = static_cast<std::int64_t>(Data.size());
    if (LooksLikeIt(d, size))
        return TMivoXMFormat::It;
    if (LooksLikeS3m(d, size))
        return TMivoXMFormat::S3m;
    if (Data.size() < 336)
        return TMivoXMFormat::None;
    if (std::memcmp(d, "Extended Module: ", 17) == 0 && Word(d + 68) <= 255 && Word(d + 72) <= 255)
        return Word(d + 70) <= kMaxPatterns ? TMivoXMFormat::Xm : TMivoXMFormat::None;
    return ModLayoutOf(Data) ? TMivoXMFormat::Mod : TMivoXMFormat::None;
}

} // namespace mivoxm
