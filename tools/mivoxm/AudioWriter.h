// Writers of rendered 16-bit samples to a file: WAV (PCM), or FLAC when the name ends in
// ".flac".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mivoxm::tool {

class IAudioWriter {
public:
    virtual ~IAudioWriter() = default;
    virtual bool Ok() const = 0;
    virtual void Append(std::span<const std::int16_t> Samples) = 0; // interleaved frames
    // Completes the file; answers whether every write succeeded.
    virtual bool Finish() = 0;
};

std::unique_ptr<IAudioWriter> OpenAudioWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels);

} // namespace mivoxm::tool
