/*
 * Writes a 44-byte PCM WAV header with zero sizes and streams samples after it; Finish seeks back
 * and rewrites the header with the byte count Append gathered.
 */
#include "tools/mivoxm/WavWriter.h"

#include <array>
#include <bit>

namespace mivoxm::tool {
namespace {

// Writes v as N little-endian bytes, the order WAV uses.
template <std::size_t N>
void Put(std::ofstream& f, std::uint32_t v)
{
    std::array<char, N> b;
    for (std::size_t i = 0; i < N; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    f.write(b.data(), N);
}

} // namespace

TWavWriter::TWavWriter(const std::string& Path, std::int32_t SampleRate, std::int32_t Channels)
    : FFile(Path, std::ios::binary | std::ios::trunc), FSampleRate(SampleRate), FChannels(Channels)
{
    if (FFile)
        WriteHeader();
}

void TWavWriter::WriteHeader()
{
    // Clamped so that 36 plus the size still fits in 32 bits.
    const std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(FDataBytes, 0xFFFFFFFFu - 36));
    FFile.write("RIFF", 4);
    Put<4>(FFile, 36 + data);
    FFile.write("WAVEfmt ", 8);
    Put<4>(FFile, 16);
    Put<2>(FFile, 1);
    Put<2>(FFile, static_cast<std::uint32_t>(FChannels));
    Put<4>(FFile, static_cast<std::uint32_t>(FSampleRate));
    // Byte rate, then block align: stereo at 44100 Hz gives 176400 and 4.
    Put<4>(FFile, static_cast<std::uint32_t>(FSampleRate * FChannels * 2));
    Put<2>(FFile, static_cast<std::uint32_t>(FChannels * 2));
    Put<2>(FFile, 16);
    FFile.write("data", 4);
    Put<4>(FFile, data);
}

void TWavWriter::Append(std::span<const std::int16_t> Samples)
{
    FDataBytes += Samples.size() * 2;
    if constexpr (std::endian::native == std::endian::little) { // the file's order: the block as it is
        FFile.write(reinterpret_cast<const char*>(Samples.data()), static_cast<std::streamsize>(Samples.size_bytes()));
        return;
    }
    // On other byte orders each sample is split, low byte first, into the reused FBytes.
    FBytes.resize(Samples.size() * 2);
    for (std::size_t i = 0; i < Samples.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(Samples[i]);
        FBytes[2 * i] = static_cast<char>(v & 0xFF);
        FBytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    FFile.write(FBytes.data(), static_cast<std::streamsize>(FBytes.size()));
}

bool TWavWriter::Finish()
{
    FFile.seekp(0);
    WriteHeader();
    FFile.close();
    // close() sets failbit if flushing fails, and earlier failed writes leave their bits set, so
    // one check covers the whole file.
    return !FFile.fail();
}

} // namespace mivoxm::tool
