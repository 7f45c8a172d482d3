// The loading entry point: a file's bytes in memory, read by the first format of the table
// (ModuleFormats.cpp) whose signature they carry and whose reader accepts them.
#include "xm/module/MivoXMModule.h"

#include "xm/module/MivoXMLimits.h"
#include "xm/module/ModuleFormats.h"
#include "xm/module/ReadCursor.h"

#include <new>

namespace mivoxm {

bool TMivoXMModule::LoadFromMemory(const void* Data, std::int32_t Size)
{
    Clear();
    FRefusal = nullptr;
    if (Size > kMaxModuleFileBytes)
        return false;
    TReadCursor cursor{static_cast<const std::uint8_t*>(Data), Data ? std::max<std::int32_t>(Size, 0) : 0, 0};
    const std::span<const std::uint8_t> file{cursor.Data, static_cast<std::size_t>(cursor.Size)};
    // The readers size what they hold by the file, but memory may still run out: a load
    // that cannot get it answers false and leaves the module empty.
    try {
        for (const TModuleFormat& format : ModuleFormats()) {
            if (!format.Recognise(file))
                continue;
            cursor.Position = 0;
            if (format.Read(*this, cursor)) {
                FRefusal = nullptr;
                return true;
            }
            Clear();
        }
        return false;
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
