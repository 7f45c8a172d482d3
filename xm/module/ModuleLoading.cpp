// The loading entry point: a file's bytes in memory.
#include "xm/module/MivoXMModule.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModReader.h"
#include "xm/module/ReadCursor.h"

#include <array>
#include <cstring>
#include <new>

namespace mivoxm {

bool TMivoXMModule::LoadFromMemory(const void* Data, std::int32_t Size)
{
    Clear();
    if (Size > kMaxModuleFileBytes)
        return false;
    TReadCursor cursor{static_cast<const std::uint8_t*>(Data), Data ? std::max<std::int32_t>(Size, 0) : 0, 0};
    std::array<std::uint8_t, 336> header;
    if (cursor.ReadBytes(header.data(), 336) < 336)
        return false;
    // The readers size what they hold by the file, but memory may still run out: a load
    // that cannot get it answers false and leaves the module empty.
    try {
        if (std::memcmp(header.data(), "Extended Module: ", 17) == 0 && Word(&header[68]) <= 255 &&
            Word(&header[72]) <= 255)
            return ReadXm(*this, cursor, header);
        return ReadMod(*this, cursor);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
}

bool TMivoXMModule::LoadFromMemory(std::span<const std::uint8_t> Data)
{
    if (Data.size() > static_cast<std::size_t>(kMaxModuleFileBytes)) {
        Clear();
        return false;
    }
    return LoadFromMemory(Data.data(), static_cast<std::int32_t>(Data.size()));
}

} // namespace mivoxm
