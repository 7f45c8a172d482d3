#include "xm/module/SampleData.h"

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMTypes.h"
#include "xm/module/ReadCursor.h"

#include <algorithm>
#include <cmath>

namespace mivoxm {
namespace {

std::int32_t Signed8(std::uint8_t b) { return static_cast<std::int8_t>(b); }
std::int32_t Signed16(std::uint16_t w) { return static_cast<std::int16_t>(w); }

// The next Count bytes of the file in place: those the file has, then zeros. The cursor
// moves past the bytes the file has.
class TBytes {
public:
    TBytes(TReadCursor& Cursor, std::int64_t Count)
        : FData(Cursor.Data + Cursor.Position), FAvailable(std::min(std::max<std::int64_t>(Count, 0), Cursor.Remaining()))
    {
        Cursor.Position += FAvailable;
    }
    std::uint8_t operator[](std::int64_t i) const { return i < FAvailable ? FData[i] : 0; }
    std::int64_t Available() const { return FAvailable; }

private:
    const std::uint8_t* FData;
    std::int64_t FAvailable;
};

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

namespace {

// Count delta-coded items of the accumulator's width (little-endian), starting at item
// First, into out[0], out[Stride], ...: the accumulator adds each delta.
template <typename TAccumulator>
void DeltaRun(const TBytes& Bytes, std::int64_t First, std::int32_t Count, std::int32_t* Out, int Stride)
{
    constexpr int width = sizeof(TAccumulator);
    TAccumulator acc = 0;
    for (std::int32_t i = 0; i < Count; ++i) {
        const std::int64_t at = (First + i) * width;
        const unsigned delta = width == 1 ? Bytes[at] : static_cast<unsigned>(Bytes[at] | Bytes[at + 1] << 8);
        acc = static_cast<TAccumulator>(acc + delta);
        Out[static_cast<std::ptrdiff_t>(i) * Stride] =
            width == 1 ? Signed8(static_cast<std::uint8_t>(acc)) * 256 : Signed16(static_cast<std::uint16_t>(acc));
    }
}

} // namespace

template <typename TAccumulator>
std::int32_t DecodeDelta(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    constexpr std::int32_t width = sizeof(TAccumulator);
    const TBytes bytes(Cursor, N);
    if (Sample.FChannels == 2) {
        // The right deltas come last: the frames held are those whose right delta is there.
        const std::int32_t half = std::max(N, 0) / (2 * width);
        const std::int64_t right = (bytes.Available() - std::int64_t{half} * width) / width;
        const auto frames = static_cast<std::int32_t>(std::clamp<std::int64_t>(right, 0, half));
        SetDataLength(Sample, 2 * frames);
        if (frames > 0) {
            DeltaRun<TAccumulator>(bytes, 0, frames, Sample.FData, 2);
            DeltaRun<TAccumulator>(bytes, half, frames, Sample.FData + 1, 2);
        }
        return frames;
    }
    const auto frames = static_cast<std::int32_t>(bytes.Available() / width);
    SetDataLength(Sample, frames);
    if (frames > 0)
        DeltaRun<TAccumulator>(bytes, 0, frames, Sample.FData, 1);
    return frames;
}

std::int32_t DecodeDelta8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    return DecodeDelta<std::uint8_t>(Sample, Cursor, N);
}

std::int32_t DecodeDelta16(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    return DecodeDelta<std::uint16_t>(Sample, Cursor, N);
}

std::int32_t DecodeADPCM4(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    std::uint8_t table[16];
    Cursor.ReadBytes(table, 16);
    const TBytes codes(Cursor, (std::int64_t{N} + 1) / 2);
    const auto frames = static_cast<std::int32_t>(std::clamp<std::int64_t>(codes.Available() * 2, 0, std::max(N, 0)));
    SetDataLength(Sample, frames);
    std::uint8_t acc = 0;
    for (std::int32_t i = 0; i < frames; ++i) {
        const std::uint8_t code = codes[i / 2];
        acc = static_cast<std::uint8_t>(acc + table[(i % 2 == 0) ? (code & 15) : (code >> 4)]);
        Sample.FData[i] = Signed8(acc) * 256;
    }
    return frames;
}

std::int32_t DecodePlain8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N)
{
    const TBytes bytes(Cursor, N);
    const auto frames = static_cast<std::int32_t>(bytes.Available());
    SetDataLength(Sample, frames);
    for (std::int32_t i = 0; i < frames; ++i)
        Sample.FData[i] = Signed8(bytes[i]) * 256;
    return frames;
}

std::int32_t DecodePcm(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t Frames, const TPcmLayout& Layout)
{
    const std::int32_t width = Layout.Bits == 16 ? 2 : 1;
    const std::int32_t channels = Layout.Channels == 2 ? 2 : 1;
    const std::int64_t frames = std::max(Frames, 0);
    const TBytes bytes(Cursor, frames * width * channels);
    // The last channel's values come last: the frames held are those whose last value is there.
    const std::int64_t last = (bytes.Available() - (channels - 1) * frames * width) / width;
    const auto held = static_cast<std::int32_t>(std::clamp<std::int64_t>(last, 0, frames));
    SetDataLength(Sample, held * channels);
    const unsigned flip = Layout.Signed ? 0u : (width == 2 ? 0x8000u : 0x80u);
    for (std::int32_t c = 0; c < channels; ++c) {
        unsigned acc = 0;
        const std::int64_t first = c * frames;
        for (std::int32_t i = 0; i < held; ++i) {
            const std::int64_t at = (first + i) * width;
            unsigned raw = width == 1 ? bytes[at]
                           : Layout.BigEndian ? static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1])
                                              : static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
            if (Layout.Delta) {
                acc = (acc + raw) & (width == 2 ? 0xFFFFu : 0xFFu);
                raw = acc;
            }
            raw ^= flip;
            Sample.FData[static_cast<std::ptrdiff_t>(i) * channels + c] =
                width == 1 ? Signed8(static_cast<std::uint8_t>(raw)) * 256 : Signed16(static_cast<std::uint16_t>(raw));
        }
    }
    return held;
}

void SetMiddleCRate(TMivoXMSample& Sample, std::int64_t Rate)
{
    if (Rate <= 0)
        Rate = 8363;
    Sample.FMiddleCRate = static_cast<std::int32_t>(std::min<std::int64_t>(Rate, INT32_MAX));
    const auto steps = static_cast<std::int32_t>(std::lround(1536.0 * std::log2(static_cast<double>(Rate) / 8363.0)));
    // Floor division: the finetune stays 0..127.
    Sample.FRelativeNote = steps >= 0 ? steps / 128 : -((-steps + 127) / 128);
    Sample.FFinetune = steps - Sample.FRelativeNote * 128;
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
    const std::int64_t start = Sample.FLoopStart;
    const std::int64_t end = start + Sample.FLoopLength;
    if (!Sample.FLoop || start < 0 || end <= start || end > length)
        return;
    if (!Sample.FPingPong)
        for (std::int64_t k = 0; k < 4; ++k)
            copy(end + k, start + k);
    // A loop from frame 0 comes back to frame 0 from its own frames: what a kernel reads
    // before frame 0 is what plays just before each return there, not copies of frame 0. A
    // forward loop arrives from its end (frame -1 is its last frame, and a loop shorter than
    // 4 frames repeats, as the copies run in order); a ping-pong loop turns round at frame 0,
    // so frame -k mirrors frame k.
    if (start != 0)
        return;
    for (std::int64_t k = 1; k <= 4; ++k)
        copy(-k, Sample.FPingPong ? std::min(k, end - 1) : end - k);
}

} // namespace mivoxm
