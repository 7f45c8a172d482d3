// TMivoXMStream: the engine's growable block of bytes with a read/write position.
// The module keeps the raw extension chunks of XM files in such streams.
#pragma once

#include <cstdint>
#include <memory>

namespace mivoxm {

class TMivoXMStream {
public:
    static constexpr std::int32_t kGranule = 65536; // capacity grows in whole granules

    TMivoXMStream() = default;
    TMivoXMStream(const TMivoXMStream&) = delete;
    TMivoXMStream& operator=(const TMivoXMStream&) = delete;
    virtual ~TMivoXMStream() = default;

    virtual std::int32_t Clear();
    virtual std::int32_t Read(void* Buffer, std::int32_t Count);
    virtual std::int32_t ReadAt(std::int32_t Position, void* Buffer, std::int32_t Count);
    virtual std::int32_t Write(const void* Buffer, std::int32_t Count);
    virtual std::int32_t SetPosition(std::int32_t Position);
    virtual std::int32_t GetPosition() const { return FPosition; }
    virtual std::int32_t GetSize() const { return FSize; }

    void SetSize(std::int32_t NewSize);
    void Seek(std::int32_t Position) { SetPosition(Position); }

    std::int32_t Capacity() const { return FCapacity; }
    const std::uint8_t* Memory() const { return FMemory.get(); }

private:
    std::int32_t FPosition = 0;
    std::int32_t FSize = 0;
    std::int32_t FCapacity = 0;
    std::unique_ptr<std::uint8_t[]> FMemory;
};

} // namespace mivoxm
