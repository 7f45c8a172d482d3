// The loading entry point: a file's bytes in memory.
#include "xm/module/MivoXMModule.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModReader.h"
#include "xm/module/ReadCursor.h"

#include <array>
#include <cstring>
#include <new>

namespace mivoxm {

bool LooksLikeIt(const std::uint8_t* Data, std::int64_t Size)
{
    return Size >= 0xC0 && std::memcmp(Data, "IMPM", 4) == 0;
}

bool LooksLikeS3m(const std::uint8_t* Data, std::int64_t Size)
{
    return Size >= 0x60 && std::memcmp(Data + 0x2C, "SCRM", 4) == 0;
}

bool TMivoXMModule::LoadFromMemory(const void* Data, std::int32_t Size)
{
    Clear();
    if (Size > kMaxModuleFileBytes)
        return false;
    TReadCursor cursor{static_cast<const std::uint8_t*>(Data), Data ? std::max<std::int32_t>(Size, 0) : 0, 0};
    // The readers size what they hold by the file, but memory may still run out: a load
    // that cannot get it answers false and leaves the module empty.
    try {
        // S3M and IT by their magic; a file that has one but no such module may still be a
        // MOD (whose title or first sample name could hold those letters).
        if (LooksLikeIt(cursor.Data, cursor.Size) && ReadIt(*this, cursor))
            return true;
        if (LooksLikeS3m(cursor.Data, cursor.Size) && ReadS3m(*this, cursor))
            return true;
        cursor.Position = 0;
        std::array<std::uint8_t, 336> header;
        if (cursor.ReadBytes(header.data(), 336) < 336)
            return false;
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
