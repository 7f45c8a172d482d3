// Writes 16-bit FLAC files with libFLAC: lossless, about half the size of the WAV.
#pragma once

#include "tools/mivoxm/AudioWriter.h"

#include <FLAC/stream_encoder.h>

#include <vector>

namespace mivoxm::tool {

class TFlacWriter final : public IAudioWriter {
public:
    TFlacWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels);
    ~TFlacWriter() override;
    bool Ok() const override { return FOk; }
    void Append(std::span<const std::int16_t> Samples) override;
    bool Finish() override;

private:
    FLAC__StreamEncoder* FEncoder = nullptr;
    std::int32_t FChannels;
    bool FOk = false;
    std::vector<std::int32_t> FWide; // the samples as libFLAC takes them
};

} // namespace mivoxm::tool
