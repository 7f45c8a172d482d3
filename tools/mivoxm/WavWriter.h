// Writes 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace mivoxm::tool {

class TWavWriter {
public:
    TWavWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels);
    bool Ok() const { return static_cast<bool>(FFile); }
    void Append(std::span<const std::int16_t> Samples);
    // Writes the sizes into the header; answers whether every write succeeded.
    bool Finish();

private:
    void WriteHeader();
    std::ofstream FFile;
    std::int32_t FSampleRate, FChannels;
    std::uint64_t FDataBytes = 0;
    std::vector<char> FBytes;
};

} // namespace mivoxm::tool
