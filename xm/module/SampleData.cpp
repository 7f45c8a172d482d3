#include "xm/module/SampleData.h"

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMTypes.h"
#include "xm/module/ReadCursor.h"

#include <vector>

namespace mivoxm {
namespace {

std::int32_t Signed8(std::uint8_t b) { return static_cast<std::int8_t>(b); }
std::int32_t Signed16(std::uint16_t w) { return static_cast<std::int16_t>(w); }

// The next Count bytes of the file (zeros past its end).
std::vector<std::uint8_t> Take(TReadCursor& Cursor, std::int64_t Count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Count > 0 ? Count : 0));
    Cursor.ReadBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

} // namespace

void SetDataLength(TMivoXMSample& Sample, std::int32_t V)
{
    if (V <= 0) {
        Sample.FValues = {};
        Sample.FData = nullptr;
        return;
    }
    Sample.FValues.resize(static_cast<std::size_t>(V) + 2 * kGuardValues, 0);
    Sample.FData = Sample.FValues.data() + kGuardValues;
}

void DecodeDelta8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    SetDataLength(Sample, N);
    const auto bytes = Take(Cursor, N);
    std::int32_t* out = Sample.FData;
    if (!out)
        return;
    if (Sample.FChannels == 2) {
        const std::int32_t half = N / 2;
        for (int side = 0; side < 2; ++side) {
            std::uint8_t acc = 0;
            for (std::int32_t i = 0; i < half; ++i) {
                acc = static_cast<std::uint8_t>(acc + bytes[static_cast<std::size_t>(side * half + i)]);
                out[2 * i + side] = Signed8(acc) * 256;
            }
        }
        return;
    }
    std::uint8_t acc = 0;
    for (std::int32_t i = 0; i < N; ++i) {
        acc = static_cast<std::uint8_t>(acc + bytes[static_cast<std::size_t>(i)]);
        out[i] = Signed8(acc) * 256;
    }
}

void DecodeDelta16(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    SetDataLength(Sample, N / 2);
    const auto bytes = Take(Cursor, N);
    std::int32_t* out = Sample.FData;
    if (!out)
        return;
    auto word = [&](std::int32_t i) { return Word(&bytes[static_cast<std::size_t>(2 * i)]); };
    if (Sample.FChannels == 2) {
        const std::int32_t half = N / 4;
        for (int side = 0; side < 2; ++side) {
            std::uint16_t acc = 0;
            for (std::int32_t i = 0; i < half; ++i) {
                acc = static_cast<std::uint16_t>(acc + word(side * half + i));
                out[2 * i + side] = Signed16(acc);
            }
        }
        return;
    }
    std::uint16_t acc = 0;
    for (std::int32_t i = 0; i < N / 2; ++i) {
        acc = static_cast<std::uint16_t>(acc + word(i));
        out[i] = Signed16(acc);
    }
}

void DecodeADPCM4(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    std::uint8_t table[16];
    Cursor.ReadBytes(table, 16);
    const auto codes = Take(Cursor, (std::int64_t{N} + 1) / 2);
    SetDataLength(Sample, N);
    std::int32_t* out = Sample.FData;
    if (!out)
        return;
    std::uint8_t acc = 0;
    for (std::int32_t i = 0; i < N; ++i) {
        const std::uint8_t code = codes[static_cast<std::size_t>(i / 2)];
        acc = static_cast<std::uint8_t>(acc + table[(i % 2 == 0) ? (code & 15) : (code >> 4)]);
        out[i] = Signed8(acc) * 256;
    }
}

void DecodePlain8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    SetDataLength(Sample, N);
    const auto bytes = Take(Cursor, N);
    for (std::int32_t i = 0; i < N; ++i)
        Sample.FData[i] = Signed8(bytes[static_cast<std::size_t>(i)]) * 256;
}

void PrepareEnds(TMivoXMSample& Sample)
{
    const std::int32_t c = Sample.FChannels;
    if (!Sample.FData || Sample.FLength <= 0 || (c != 1 && c != 2))
        return;
    // The frames must lie inside the decoded values; a length beyond them is not touched.
    if (std::int64_t{Sample.FLength} * c > static_cast<std::int64_t>(Sample.FValues.size()) - 2 * kGuardValues)
        return;
    std::int32_t* d = Sample.FData;
    auto copy = [&](std::int64_t to, std::int64_t from) {
        for (std::int32_t s = 0; s < c; ++s)
            d[to * c + s] = d[from * c + s];
    };
    const std::int64_t length = Sample.FLength;
    for (std::int64_t k = 0; k < 4; ++k) {
        copy(-1 - k, 0);
        copy(length + k, length - 1);
    }
    if (Sample.FLoop && !Sample.FPingPong) {
        const std::int64_t start = Sample.FLoopStart;
        const std::int64_t end = start + Sample.FLoopLength;
        if (start > 0 && end > 0 && end <= length)
            for (std::int64_t k = 0; k < 4; ++k)
                copy(end + k, start + k);
    }
}

} // namespace mivoxm
