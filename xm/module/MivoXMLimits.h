// Bounds that keep untrusted module files from exhausting memory or time.
#pragma once

#include <cstdint>

namespace mivoxm {

inline constexpr int kMaxPatterns = 256;          // a file declaring more is refused
inline constexpr int kMaxSamplesPerInstrument = 256; // likewise
inline constexpr int kOrderEntries = 256;         // song lengths above this are cut to it
inline constexpr int kEnvelopePoints = 25;        // point slots of an envelope: IT's 25
inline constexpr int kXmEnvelopePoints = 13;      // XM fills at most 12; more is played as no envelope
// A sample's decoded values are limited to 32 Mi (128 MiB); a longer stored length is cut
// to this, as the 2^30 limit of the XM layout would be.
inline constexpr std::int64_t kMaxSampleValues = std::int64_t{1} << 25;
// All decoded sample values of one module together: 64 Mi values (256 MiB). A file that
// asks for more fails to load.
inline constexpr std::int64_t kMaxModuleSampleValues = std::int64_t{1} << 26;

// The largest module file a load accepts: 128 MiB of sample data (the values above, at two
// bytes each) and 32 MiB for 256 patterns of at most 64 KiB and everything else. A larger
// file is refused from its size, before it is read.
inline constexpr std::int64_t kMaxModuleFileBytes = std::int64_t{160} << 20;

} // namespace mivoxm
