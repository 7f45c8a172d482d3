/*
 * Holds an owned, growable byte buffer with a size, a capacity and a read/write cursor. Read and
 * Write both advance the cursor. Write overwrites bytes up to the size, then grows the stream
 * through SetSize, which reallocates in whole granules and carries the old bytes over. SetPosition
 * past the end also grows the stream and zero-fills the gap.
 */
#include "xm/module/MivoXMStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace mivoxm {
namespace {

// Largest size whose capacity, a whole number of granules above it, still fits 32 bits.
constexpr std::int32_t kMaxSize = std::numeric_limits<std::int32_t>::max() - TMivoXMStream::kGranule;

} // namespace

std::int32_t TMivoXMStream::Clear()
{
    FMemory.reset();
    FPosition = FSize = FCapacity = 0;
    return 0;
}

std::int32_t TMivoXMStream::Read(void* Buffer, std::int32_t Count)
{
    // A negative Count is returned unchanged, and zero reads nothing.
    if (Count <= 0)
        return Count;
    const std::int32_t n = std::min(Count, FSize - FPosition);
    if (n <= 0)
        return 0;
    std::memcpy(Buffer, FMemory.get() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int32_t TMivoXMStream::ReadAt(std::int32_t Position, void* Buffer, std::int32_t Count)
{
    // SetPosition clamps, so a negative position or one above kMaxSize fails this check and reads
    // nothing. A position past the end still grows the zero-filled stream before the read returns
    // 0.
    return SetPosition(Position) == Position ? Read(Buffer, Count) : 0;
}

std::int32_t TMivoXMStream::Write(const void* Buffer, std::int32_t Count)
{
    if (Count <= 0)
        return Count;
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    const std::int32_t over = std::min(Count, FSize - FPosition);
    if (over > 0) {
        std::memcpy(FMemory.get() + FPosition, bytes, static_cast<std::size_t>(over));
        FPosition += over;
    }
    const std::int32_t done = std::max(over, 0);
    std::int32_t rest = Count - done;
    if (rest > 0) {
        // Growth past the largest representable size is cut off there.
        rest = static_cast<std::int32_t>(std::min<std::int64_t>(rest, std::int64_t{kMaxSize} - FPosition));
        if (rest > 0) {
            const std::int32_t start = FPosition;
            // SetSize copies the old FSize bytes into the new block, so the overwritten part
            // survives the move.
            SetSize(start + rest);
            std::memcpy(FMemory.get() + start, bytes + done, static_cast<std::size_t>(rest));
            FPosition = start + rest;
        }
    }
    // Count is returned even when growth was cut off at kMaxSize and fewer bytes were stored.
    return Count;
}

std::int32_t TMivoXMStream::SetPosition(std::int32_t Position)
{
    Position = std::clamp(Position, 0, kMaxSize);
    if (Position > FSize) {
        const std::int32_t old = FSize;
        SetSize(Position);
        std::memset(FMemory.get() + old, 0, static_cast<std::size_t>(Position - old));
    }
    FPosition = Position;
    return FPosition;
}

void TMivoXMStream::SetSize(std::int32_t NewSize)
{
    NewSize = std::clamp(NewSize, 0, kMaxSize);
    // This is always one granule above the size's own granule: 100000 gives (1+1)*65536 = 131072,
    // and so does 65536. A shrink can therefore reallocate to a smaller block.
    const std::int32_t capacity = (NewSize / kGranule + 1) * kGranule;
    if (capacity != FCapacity) {
        // New bytes are left as they come; SetPosition zero-fills what it adds.
#if defined(__cpp_lib_smart_ptr_for_overwrite)
        auto memory = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
#else // a standard library without it (the WebAssembly build's) zeroes them
        auto memory = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
#endif
        if (FMemory)
            std::memcpy(memory.get(), FMemory.get(), static_cast<std::size_t>(std::min(FSize, capacity)));
        FMemory = std::move(memory);
        FCapacity = capacity;
    }
    FSize = NewSize;
    // This keeps the cursor inside the stream after a shrink.
    FPosition = std::min(FPosition, FSize);
}

} // namespace mivoxm
