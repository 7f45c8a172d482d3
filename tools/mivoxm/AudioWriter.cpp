/*
 * Chooses the output writer from the file name and returns it behind IAudioWriter, so the caller
 * opens it, checks Ok(), appends interleaved blocks and calls Finish() without knowing the format.
 */
#include "tools/mivoxm/AudioWriter.h"

#if MIVOXM_TOOL_FLAC
#include "tools/mivoxm/FlacWriter.h"
#endif
#include "tools/mivoxm/WavWriter.h"

#include <iostream>

namespace mivoxm::tool {
namespace {

// What a file the build cannot write gives: Ok() false, so the caller reports it.
class TUnwritable final : public IAudioWriter {
public:
    bool Ok() const override { return false; }
    void Append(std::span<const std::int16_t>) override {}
    bool Finish() override { return false; }
};

} // namespace

std::unique_ptr<IAudioWriter> OpenAudioWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels)
{
    // The suffix test is exact and case-sensitive: "out.flac" and even ".flac" pick FLAC, while
    // "out.FLAC" falls through to WAV.
    const bool flac = Path.size() >= 5 && Path.compare(Path.size() - 5, 5, ".flac") == 0;
    if (flac) {
#if MIVOXM_TOOL_FLAC
        return std::make_unique<TFlacWriter>(Path, SampleRate, Channels);
#else
        std::cerr << "mivoxm: this build has no FLAC output (libFLAC was not found when it was built)\n";
        return std::make_unique<TUnwritable>();
#endif
    }
    return std::make_unique<TWavWriter>(Path, SampleRate, Channels);
}

} // namespace mivoxm::tool
