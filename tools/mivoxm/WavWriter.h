// Writes 16-bit PCM WAV files.
#pragma once

#include "tools/mivoxm/AudioWriter.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace mivoxm::tool {

class TWavWriter final : public IAudioWriter {
public:
    TWavWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels);
    bool Ok() const override { return static_cast<bool>(FFile); }
    void Append(std::span<const std::int16_t> Samples) override;
    // Writes the sizes into the header; answers whether every write succeeded.
    bool Finish() override;

private:
    void WriteHeader();
    std::ofstream FFile;
    std::int32_t FSampleRate, FChannels;
    std::uint64_t FDataBytes = 0;
    std::vector<char> FBytes;
};

} // namespace mivoxm::tool
