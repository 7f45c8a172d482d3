// IT 2.14 and 2.15 compressed samples decoded to known values: a stream written field by
// field (the width each value is read with is the decoder's to track), block boundaries,
// width changes of the three kinds, cut blocks and stereo.
#include "xm/module/ItCompression.h"
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/ReadCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace mivoxm;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Fields = std::vector<std::pair<int, std::uint32_t>>; // (width, value), in reading order

// One block: its length, then the fields packed least significant bit first.
Bytes Block(const Fields& Stream)
{
    Bytes data;
    int bit = 0;
    for (const auto& [width, value] : Stream)
        for (int i = 0; i < width; ++i, ++bit) {
            if (bit % 8 == 0)
                data.push_back(0);
            data.back() = static_cast<std::uint8_t>(data.back() | ((value >> i) & 1u) << (bit % 8));
        }
    data.insert(data.begin(), {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)});
    return data;
}

std::vector<std::int32_t> Decode(const Bytes& File, std::int32_t Frames, bool Bits16, bool It215, int Channels = 1)
{
    TMivoXMSample s;
    s.FChannels = Channels;
    TReadCursor cursor{File.data(), static_cast<std::int64_t>(File.size()), 0};
    const std::int32_t kept = DecodeItCompressed(s, cursor, Frames, {Bits16, It215, Channels});
    std::vector<std::int32_t> values;
    for (std::int32_t i = 0; i < kept * Channels; ++i)
        values.push_back(Bits16 ? s.FData[i] : s.FData[i] / 256);
    return values;
}

// 8-bit: +5 at 9 bits; width 4 (the full width's escape); -2, +3; width 7 (the escape of
// the small widths, 3 more bits); -10; width 9 (the middle widths' escape); +1.
const Fields kEightBit = {{9, 0x005}, {9, 0x103}, {4, 0xE}, {4, 0x3}, {4, 0x8}, {3, 5}, {7, 118}, {7, 67}, {9, 0x001}};

} // namespace

TEST(ItCompression, TheBlockBytesOfAWorkedExample)
{
    EXPECT_EQ(Block(kEightBit), (Bytes{0x07, 0x00, 0x05, 0x06, 0xFA, 0x60, 0xED, 0xC3, 0x00}));
}

TEST(ItCompression, EightAndSixteenBitsOnceAndTwiceIntegrated)
{
    // 16-bit: +1000 at 17 bits; width 5 (full-width escape: 0x10004 + 1); -3; width 12
    // (small-width escape, 4 bits: 10 + 1 = 11, not below 5, so 12); -500; width 17 (the
    // middle widths' escape: border 0xFFFF >> 5 - 8 = 2039, 2055 - 2039 = 16, so 17); +7.
    const Fields sixteen = {{17, 1000}, {17, 0x10004}, {5, 29}, {5, 16}, {4, 10}, {12, 4096 - 500}, {12, 2055}, {17, 7}};
    struct Case {
        const char* What;
        Fields Stream;
        bool Bits16, It215;
        std::vector<std::int32_t> Expected;
    };
    const Case cases[] = {
        {"8-bit, 2.14", kEightBit, false, false, {5, 3, 6, -4, -3}},
        {"8-bit, 2.15", kEightBit, false, true, {5, 8, 14, 10, 7}},
        {"16-bit, 2.14", sixteen, true, false, {1000, 997, 497, 504}},
        {"16-bit, 2.15", sixteen, true, true, {1000, 1997, 2494, 2998}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(Block(c.Stream), static_cast<std::int32_t>(c.Expected.size()), c.Bits16, c.It215), c.Expected) << c.What;
}

TEST(ItCompression, SumsWrapAtTheSampleWidth)
{
    // 8-bit: +100 twice is 200, which wraps to -56; 16-bit: 30000 twice wraps to -5536.
    EXPECT_EQ(Decode(Block({{9, 100}, {9, 100}}), 2, false, false), (std::vector<std::int32_t>{100, -56}));
    EXPECT_EQ(Decode(Block({{17, 30000}, {17, 30000}}), 2, true, false), (std::vector<std::int32_t>{30000, -5536}));
}

TEST(ItCompression, EachBlockStartsAfreshAtItsBoundary)
{
    // An 8-bit block holds 0x8000 values: +5, then width 1 and 0x7FFF zero deltas. The next
    // block starts again at width 9 with both sums at 0.
    Fields first = {{9, 5}, {9, 0x100}};
    first.insert(first.end(), 0x7FFF, {1, 0});
    for (bool it215 : {false, true}) {
        const Bytes second = Block({{9, 2}, {9, 2}, {9, 2}});
        Bytes file = Block(first);
        file.insert(file.end(), second.begin(), second.end());
        const auto v = Decode(file, 0x8000 + 3, false, it215);
        ASSERT_EQ(v.size(), 0x8003u);
        EXPECT_EQ(v[0], 5);
        EXPECT_EQ(v[0x7FFF], it215 ? 0 : 5); // 2.15: 5 x 0x8000 wraps to 0
        const std::vector<std::int32_t> tail(v.end() - 3, v.end());
        EXPECT_EQ(tail, it215 ? (std::vector<std::int32_t>{2, 6, 12}) : (std::vector<std::int32_t>{2, 4, 6})) << it215;
    }
}

TEST(ItCompression, ABlockOfSixteenBitValuesHoldsHalfAsMany)
{
    Fields first = {{17, 9}, {17, 0x10000}}; // width (0x10000 + 1) & 0xFF = 1
    first.insert(first.end(), 0x3FFF, {1, 0});
    Bytes file = Block(first);
    const Bytes second = Block({{17, 3}});
    file.insert(file.end(), second.begin(), second.end());
    const auto v = Decode(file, 0x4001, true, false);
    ASSERT_EQ(v.size(), 0x4001u);
    EXPECT_EQ(v[0x3FFF], 9);
    EXPECT_EQ(v[0x4000], 3);
}

TEST(ItCompression, ACutOrCorruptStreamKeepsWhatItDecoded)
{
    Bytes cut = Block(kEightBit);
    cut.resize(5); // the length says 7 bytes; 3 are there: +5, the width change and -2 (22 bits), not +3
    EXPECT_EQ(Decode(cut, 5, false, false), (std::vector<std::int32_t>{5, 3}));
    // A full-width escape to width 0 or past 9 is corrupt: decoding stops there.
    EXPECT_EQ(Decode(Block({{9, 7}, {9, 0x1FF}, {9, 1}}), 3, false, false), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(Decode(Block({{9, 7}, {9, 0x109}, {9, 1}}), 3, false, false), (std::vector<std::int32_t>{7}));
    // No blocks at all, and a length of 2^31 frames over a few bytes: nothing, at no cost.
    EXPECT_TRUE(Decode(Bytes{}, 100, false, false).empty());
    EXPECT_EQ(Decode(Block({{9, 1}}), 0x7FFFFFFF, false, false), (std::vector<std::int32_t>{1}));
}

TEST(ItCompression, AStereoSampleIsTwoStreamsOneAfterTheOther)
{
    Bytes file = Block({{9, 10}, {9, 1}});
    const Bytes right = Block({{9, 0xFE}, {9, 0xFE}}); // -2, -2 (at the full width only 8 bits count)
    file.insert(file.end(), right.begin(), right.end());
    EXPECT_EQ(Decode(file, 2, false, false, 2), (std::vector<std::int32_t>{10, -2, 11, -4}));
}
