/*
 * Encodes interleaved 16-bit blocks to FLAC with a libFLAC stream encoder: the constructor
 * configures and opens it, Append feeds it and Finish closes it, while FOk records whether every
 * step so far succeeded.
 */
#include "tools/mivoxm/FlacWriter.h"

namespace mivoxm::tool {

TFlacWriter::TFlacWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels)
    : FEncoder(FLAC__stream_encoder_new()), FChannels(Channels)
{
    if (!FEncoder)
        return;
    FLAC__stream_encoder_set_channels(FEncoder, static_cast<unsigned>(Channels));
    FLAC__stream_encoder_set_bits_per_sample(FEncoder, 16);
    FLAC__stream_encoder_set_sample_rate(FEncoder, static_cast<unsigned>(SampleRate));
    FLAC__stream_encoder_set_compression_level(FEncoder, 5);
    FOk = FLAC__stream_encoder_init_file(FEncoder, Path.c_str(), nullptr, nullptr) ==
          FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

TFlacWriter::~TFlacWriter()
{
    if (FEncoder)
        FLAC__stream_encoder_delete(FEncoder); // finishes a file not finished yet
}

void TFlacWriter::Append(std::span<const std::int16_t> Samples)
{
    if (!FOk || Samples.empty())
        return;
    // libFLAC takes 32-bit samples, so each block is first widened into the reused FWide.
    FWide.assign(Samples.begin(), Samples.end());
    // The count passed is frames, not samples: 4096 stereo samples make 2048.
    FOk = FLAC__stream_encoder_process_interleaved(FEncoder, FWide.data(),
                                                   static_cast<unsigned>(Samples.size() / static_cast<std::size_t>(FChannels)));
}

bool TFlacWriter::Finish()
{
    if (!FEncoder)
        return false;
    const bool finished = FLAC__stream_encoder_finish(FEncoder);
    FOk = FOk && finished;
    return FOk;
}

} // namespace mivoxm::tool
