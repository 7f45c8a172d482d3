#include "tools/mivoxm/AudioWriter.h"

#include "tools/mivoxm/FlacWriter.h"
#include "tools/mivoxm/WavWriter.h"

namespace mivoxm::tool {

std::unique_ptr<IAudioWriter> OpenAudioWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels)
{
    const bool flac = Path.size() >= 5 && Path.compare(Path.size() - 5, 5, ".flac") == 0;
    if (flac)
        return std::make_unique<TFlacWriter>(Path, SampleRate, Channels);
    return std::make_unique<TWavWriter>(Path, SampleRate, Channels);
}

} // namespace mivoxm::tool
