// IT 2.14 and 2.15 compressed samples: blocks of a bit stream of deltas whose width
// changes as the stream goes, integrated once (2.14) or twice (2.15).
#pragma once

#include <cstdint>

namespace mivoxm {

class TMivoXMSample;
struct TReadCursor;

struct TItCompression {
    bool Bits16 = false;
    bool It215 = false;       // integrated twice
    std::int32_t Channels = 1; // stereo: the right channel's stream follows the left one's
};

// Decodes up to Frames frames at the cursor into the sample (values on a 16-bit scale)
// and answers the frames it kept: a stream that ends early, whose block is cut short or
// that names an impossible width keeps what it decoded before. Memory follows the bytes
// there are (every value takes at least one bit), not Frames.
std::int32_t DecodeItCompressed(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t Frames, const TItCompression& Form);

} // namespace mivoxm
