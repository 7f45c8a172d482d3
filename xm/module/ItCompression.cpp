/*
 * Decodes IT-compressed sample data, where each channel's stream is a run of blocks, each a 16-bit
 * byte length followed by a bit stream that TBitReader reads from the least significant bit.
 * DecodeStream restarts the width and both running sums in every block and turns width-coded
 * deltas into values, stopping at the first length word, value or width that cannot be read.
 * DecodeItCompressed bounds the frames by scanning the block lengths and sizes the sample to that.
 * It then decodes the channels one after another from the same cursor and shrinks the sample to
 * the fewest frames any channel gave.
 */
#include "xm/module/ItCompression.h"

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMTypes.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"

#include <algorithm>
#include <vector>

namespace mivoxm {
namespace {

// Bits of one block, least significant bit of the first byte first.
class TBitReader {
public:
    TBitReader(const std::uint8_t* Data, std::int64_t Size) : FData(Data), FSize(Size) {}
    // False when the block has fewer than Count bits left.
    bool Read(std::int32_t Count, std::uint32_t& Value)
    {
        // The check comes before any bit is taken, so a failed read leaves the bit position where
        // it was.
        if (FBit + Count > FSize * 8)
            return false;
        Value = 0;
        for (std::int32_t i = 0; i < Count; ++i, ++FBit)
            Value |= static_cast<std::uint32_t>((FData[FBit >> 3] >> (FBit & 7)) & 1) << i;
        return true;
    }

private:
    const std::uint8_t* FData;
    std::int64_t FSize;
    std::int64_t FBit = 0;
};

// One channel's stream: Count values into Out[0], Out[Stride], ...; answers the values
// decoded.
std::int32_t DecodeStream(TReadCursor& Cursor, std::int32_t Count, const TItCompression& Form, std::int32_t* Out, int Stride)
{
    const std::int32_t top = Form.Bits16 ? 17 : 9;                 // W
    const std::int32_t blockValues = Form.Bits16 ? 0x4000 : 0x8000;
    const std::uint32_t mask = Form.Bits16 ? 0xFFFFu : 0xFFu;
    const std::int32_t escapeBits = Form.Bits16 ? 4 : 3;
    const std::int32_t range = Form.Bits16 ? 16 : 8;                // K
    std::int32_t done = 0;
    while (done < Count) {
        if (Cursor.Remaining() < 2)
            return done;
        const std::int64_t length = Cursor.ReadWord();
        const std::int64_t available = std::min(length, Cursor.Remaining());
        TBitReader bits(Cursor.Data + Cursor.Position, available);
        Cursor.Position += available;
        // The width and both sums start afresh in each block, and a block holds at most
        // blockValues values.
        std::int32_t todo = std::min(Count - done, blockValues);
        std::int32_t width = top;
        std::uint32_t d1 = 0, d2 = 0;
        while (todo > 0) {
            std::uint32_t v = 0;
            if (!bits.Read(width, v))
                return done;
            if (width <= 6) {
                // For widths up to 6, the single value 1 << (width - 1) is an escape: escapeBits
                // more bits then name the new width.
                if (v == 1u << (width - 1)) {
                    std::uint32_t n = 0;
                    if (!bits.Read(escapeBits, n))
                        return done;
                    const auto next = static_cast<std::int32_t>(n) + 1;
                    // A new width skips the current one: at width 5, n = 4 gives next = 5, so the
                    // width becomes 6.
                    width = next < width ? next : next + 1;
                    continue;
                }
            } else if (width < top) {
                // For example, an 8-bit stream at width 7 has border 63 - 4 = 59, so values 60..67
                // give next 1..8 and widths 1..6, 8 and 9.
                const std::int32_t border = static_cast<std::int32_t>(mask >> (top - width)) - range / 2;
                const auto value = static_cast<std::int32_t>(v);
                if (value > border && value <= border + range) {
                    const std::int32_t next = value - border;
                    width = next < width ? next : next + 1;
                    continue;
                }
            } else if (v & (1u << (top - 1))) {
                // For example, an 8-bit stream reading v = 0x104 gets width 5.
                width = static_cast<std::int32_t>((v + 1) & 0xFF);
                if (width == 0 || width > top)
                    return done;
                continue;
            }
            // At full width the top bit is the width-change flag, so the value itself has one bit
            // less.
            const std::int32_t valueBits = width < top ? width : top - 1;
            const std::uint32_t sign = 1u << (valueBits - 1);
            // For example, at width 3, v = 7 gives (7 ^ 4) - 4 = -1.
            const std::uint32_t delta = (v ^ sign) - sign; // sign-extended, modulo 2^32
            d1 = (d1 + delta) & mask;
            d2 = (d2 + d1) & mask;
            const std::uint32_t out = Form.It215 ? d2 : d1;
            Out[static_cast<std::ptrdiff_t>(done) * Stride] =
                Form.Bits16 ? static_cast<std::int16_t>(out) : static_cast<std::int8_t>(out) * 256;
            ++done;
            --todo;
        }
    }
    return done;
}

} // namespace

std::int32_t DecodeItCompressed(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t Frames, const TItCompression& Form)
{
    const std::int32_t channels = Form.Channels == 2 ? 2 : 1;
    // Room for no more values than the blocks there can hold: a block's values take at
    // least a bit each, and there are at most a block's worth.
    const std::int64_t wanted = std::int64_t{std::max(Frames, 0)} * channels;
    std::int64_t most = 0;
    // The scan stops once the bound covers the wanted values or no whole length word is left. A
    // block whose bytes run past the end counts only the bytes that exist.
    for (std::int64_t at = Cursor.Position; most < wanted && at + 2 <= Cursor.Size;) {
        const std::int64_t length = Word(Cursor.Data + at);
        most += std::min<std::int64_t>(Form.Bits16 ? 0x4000 : 0x8000, 8 * std::min(length, Cursor.Size - at - 2));
        at += 2 + length;
    }
    const auto room = static_cast<std::int32_t>(std::clamp<std::int64_t>(most, 0, std::max(Frames, 0)));
    SetDataLength(Sample, room * channels);
    std::int32_t kept = room;
    for (std::int32_t c = 0; c < channels && room > 0; ++c)
        kept = std::min(kept, DecodeStream(Cursor, room, Form, Sample.FData + c, channels));
    if (kept < room) {
        // Hold only the frames kept.
        std::vector<std::int32_t> values(Sample.FData, Sample.FData + std::int64_t{kept} * channels);
        SetDataLength(Sample, 0);
        SetDataLength(Sample, kept * channels);
        std::copy(values.begin(), values.end(), Sample.FData);
    }
    return kept;
}

} // namespace mivoxm
