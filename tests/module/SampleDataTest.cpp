/*
 * Checks the sample decoders and the guard frames that PrepareEnds writes around a sample's data.
 * Each decoder test feeds raw bytes through a TReadCursor into a fresh TMivoXMSample and reads
 * back FData. 8-bit deltas are summed with 8-bit wraparound and scaled by 256, 16-bit deltas are
 * summed without scaling, and stereo data holds each side as its own delta block. ADPCM reads a
 * 16-byte delta table before its half-bytes. The PrepareEnds tests fill FData by hand after
 * SetDataLength, then check the frames before index 0 and past FLength, which come from the first
 * or last frame or from the loop.
 */
#include "xm/module/MivoXMInstrument.h"
#include "xm/module/ReadCursor.h"
#include "xm/module/SampleData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mivoxm;

namespace {

// The cursor points into the vector's storage, so the vector must outlive it; reading starts at
// position 0.
TReadCursor Over(const std::vector<std::uint8_t>& b) { return {b.data(), static_cast<std::int64_t>(b.size()), 0}; }

// The range is inclusive, and from may be negative to read the guard frames written before frame
// 0.
std::vector<std::int32_t> Values(const TMivoXMSample& s, int from, int to)
{
    std::vector<std::int32_t> v;
    for (int i = from; i <= to; ++i)
        v.push_back(s.FData[i]);
    return v;
}

} // namespace

TEST(ReadCursor, ShortReadZeroesTheWholeDestination)
{
    const std::vector<std::uint8_t> b{1, 2, 3, 4, 5, 6};
    TReadCursor c = Over(b);
    c.Position = 4;
    std::uint8_t out[4] = {9, 9, 9, 9};
    // Only bytes 5 and 6 remain, so the read returns 2, puts zeros over the rest of out in place
    // of the 9s, and stops at the end, where a word read gives 0.
    EXPECT_EQ(c.ReadBytes(out, 4), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{5, 6, 0, 0}));
    EXPECT_EQ(c.Position, 6);
    EXPECT_EQ(c.ReadWord(), 0);
}

TEST(SampleData, Delta8)
{
    TMivoXMSample s;
    const std::vector<std::uint8_t> b{1, 1, 254};
    TReadCursor c = Over(b);
    DecodeDelta8(s, c, 3);
    // The running sums are 1, 2, then 2 + 254 wrapping to 0, each times 256.
    EXPECT_EQ(Values(s, 0, 2), (std::vector<std::int32_t>{256, 512, 0}));
    const std::vector<std::uint8_t> one{0x80};
    c = Over(one);
    // The same sample is decoded again; 0x80 is -128 as a signed byte, and -128 x 256 is -32768.
    DecodeDelta8(s, c, 1);
    EXPECT_EQ(s.FData[0], -32768);
}

TEST(SampleData, Delta16)
{
    TMivoXMSample s;
    const std::vector<std::uint8_t> b{0xE8, 0x03, 0x0C, 0xFE};
    TReadCursor c = Over(b);
    // The count is in bytes, so 4 bytes give two little-endian words: 0x03E8 is 1000 and 0xFE0C is
    // -500, so the sum runs 1000, then 500.
    DecodeDelta16(s, c, 4);
    EXPECT_EQ(Values(s, 0, 1), (std::vector<std::int32_t>{1000, 500}));
}

TEST(SampleData, StereoDelta8SplitsSides)
{
    TMivoXMSample s;
    s.FChannels = 2;
    const std::vector<std::uint8_t> b{1, 1, 1, 2, 2, 2};
    TReadCursor c = Over(b);
    // The first three bytes are the left side (sums 1, 2, 3) and the last three the right (2, 4,
    // 6); FData interleaves them frame by frame, each times 256.
    DecodeDelta8(s, c, 6);
    EXPECT_EQ(Values(s, 0, 5), (std::vector<std::int32_t>{256, 512, 512, 1024, 768, 1536}));
}

TEST(SampleData, TooShortForOneFrameHasNone)
{
    struct Case {
        int Channels;
        bool Bits16;
        int Bytes;
    } cases[] = {{1, true, 1}, {2, true, 3}, {2, false, 1}};
    for (const Case& k : cases) {
        TMivoXMSample s;
        s.FChannels = k.Channels;
        const std::vector<std::uint8_t> b(static_cast<std::size_t>(k.Bytes), 7);
        TReadCursor c = Over(b);
        if (k.Bits16)
            DecodeDelta16(s, c, k.Bytes);
        else
            DecodeDelta8(s, c, k.Bytes);
        // No frame holds data: either no buffer, or only the odd value of a stereo pair.
        const std::int64_t frames = s.FData ? static_cast<std::int64_t>(s.FValues.size() - 16) / k.Channels : 0;
        // The test counts FValues as frame data plus 16 more values, and integer division drops an
        // unpaired stereo value.
        EXPECT_EQ(frames, 0) << k.Channels << " " << k.Bits16 << " " << k.Bytes;
    }
}

TEST(SampleData, AdpcmReadsTableAndHalfBytes)
{
    TMivoXMSample s;
    std::vector<std::uint8_t> b(16);
    b[1] = 1;   // delta +1
    b[2] = 255; // delta -1
    b.push_back(0x11); // +1, +1
    b.push_back(0x22); // -1 (the high nibble is dropped for N = 3)
    b.push_back(0x99); // not read
    TReadCursor c = Over(b);
    // Each half-byte, low one first, picks a signed table entry, which is summed and scaled by
    // 256: 1, 2, then 1.
    DecodeADPCM4(s, c, 3);
    // 16 table bytes plus two bytes of half-bytes for three values.
    EXPECT_EQ(c.Position, 18);
    EXPECT_EQ(Values(s, 0, 2), (std::vector<std::int32_t>{256, 512, 256}));
}

TEST(SampleData, GuardFramesWithoutLoop)
{
    TMivoXMSample s;
    SetDataLength(s, 3);
    s.FData[0] = 10, s.FData[1] = 20, s.FData[2] = 30;
    s.FLength = 3;
    PrepareEnds(s);
    // Frame 0 is copied into the four frames before it, and frame 2 into the four after it.
    EXPECT_EQ(Values(s, -4, -1), (std::vector<std::int32_t>{10, 10, 10, 10}));
    EXPECT_EQ(Values(s, 3, 6), (std::vector<std::int32_t>{30, 30, 30, 30}));
}

TEST(SampleData, LoopEndCopyRepeatsShortLoops)
{
    // With loop start 1, the four frames from the loop's end (frame 3) become 20, 30, 20, 30, and
    // frame 7 keeps the last frame's 40. With start 0, frames 2 to 5 become 10, 20, 10, 20 over
    // the sample's own data.
    for (int start : {1, 0}) {
        TMivoXMSample s;
        SetDataLength(s, 4);
        for (int i = 0; i < 4; ++i)
            s.FData[i] = 10 * (i + 1);
        s.FLength = 4;
        s.FLoop = true;
        s.FLoopStart = start;
        s.FLoopLength = 2;
        PrepareEnds(s);
        if (start == 1)
            EXPECT_EQ(Values(s, 3, 7), (std::vector<std::int32_t>{20, 30, 20, 30, 40}));
        else
            EXPECT_EQ(Values(s, 1, 7), (std::vector<std::int32_t>{20, 10, 20, 10, 20, 40, 40}));
    }
}

TEST(SampleData, FramesBeforeALoopFromFrameZero)
{
    // Frames 10, 20, 30, 40, 50, 60: what frames -1..-4 hold for each loop.
    struct Case {
        const char* What;
        bool Loop, PingPong;
        int Start, Length;
        std::vector<std::int32_t> Before; // frames -4..-1
    } cases[] = {
        {"no loop: copies of frame 0", false, false, 0, 0, {10, 10, 10, 10}},
        {"forward from 0: the loop's end", true, false, 0, 5, {20, 30, 40, 50}},
        {"forward from 0, loop of 2: the loop repeated", true, false, 0, 2, {10, 20, 10, 20}},
        {"ping-pong from 0: the loop mirrored", true, true, 0, 6, {50, 40, 30, 20}},
        {"ping-pong from 0, loop of 2: its last frame", true, true, 0, 2, {20, 20, 20, 20}},
        {"forward from 1: copies of frame 0", true, false, 1, 4, {10, 10, 10, 10}},
        {"forward from 0 past the end: no loop to follow", true, false, 0, 7, {10, 10, 10, 10}},
    };
    // For a forward loop from 0, frame -k is the frame k before the loop's end: with Length 5,
    // frame -1 is frame 4. A ping-pong loop mirrors about frame 0, so frame -1 is frame 1.
    for (const Case& c : cases) {
        TMivoXMSample s;
        SetDataLength(s, 6);
        for (int i = 0; i < 6; ++i)
            s.FData[i] = 10 * (i + 1);
        s.FLength = 6;
        s.FLoop = c.Loop;
        s.FPingPong = c.PingPong;
        s.FLoopStart = c.Start;
        s.FLoopLength = c.Length;
        PrepareEnds(s);
        EXPECT_EQ(Values(s, -4, -1), c.Before) << c.What;
    }
}

TEST(SampleData, StereoGuardFramesCopyBothSides)
{
    TMivoXMSample s;
    s.FChannels = 2;
    SetDataLength(s, 4);
    s.FData[0] = 1, s.FData[1] = 2, s.FData[2] = 3, s.FData[3] = 4;
    s.FLength = 2;
    // Guard frames are whole frames: (1, 2) four times before, and (3, 4) four times after the two
    // frames FLength gives.
    PrepareEnds(s);
    EXPECT_EQ(Values(s, -8, -1), (std::vector<std::int32_t>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(Values(s, 4, 11), (std::vector<std::int32_t>{3, 4, 3, 4, 3, 4, 3, 4}));
    // Looped from frame 0 both ways, frames before it come in whole frames, both sides.
    s.FLoop = true;
    s.FLoopLength = 2;
    // PrepareEnds runs again on the same sample and rewrites the guards for the loop.
    PrepareEnds(s);
    EXPECT_EQ(Values(s, -8, -1), (std::vector<std::int32_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    s.FPingPong = true;
    PrepareEnds(s);
    EXPECT_EQ(Values(s, -8, -1), (std::vector<std::int32_t>{3, 4, 3, 4, 3, 4, 3, 4}));
}
