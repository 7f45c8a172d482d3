/*
 * Checks TMivoXMStream, a growable in-memory stream. Setting the position past the end extends the
 * size with zero bytes, and capacity grows in 65536-byte steps kept strictly above the size until
 * Clear frees it. Writes overwrite from the position and then extend the data, and reads stop at
 * the size.
 */
#include "xm/module/MivoXMStream.h"

#include <gtest/gtest.h>

#include <cstring>

using mivoxm::TMivoXMStream;

TEST(Stream, SetPositionBeyondTheEndGrowsWithZeros)
{
    TMivoXMStream s;
    EXPECT_EQ(s.SetPosition(10), 10);
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.Capacity(), 65536);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.Memory()[i], 0);
    // A negative position is clamped to 0.
    EXPECT_EQ(s.SetPosition(-5), 0);
}

TEST(Stream, CapacityIsAWholeGranuleAboveTheSize)
{
    TMivoXMStream s;
    s.SetSize(65536);
    // A size of exactly 65536 needs a second step.
    EXPECT_EQ(s.Capacity(), 131072);
    s.SetSize(65535);
    EXPECT_EQ(s.Capacity(), 65536);
    s.SetSize(0);
    EXPECT_EQ(s.Capacity(), 65536);
    EXPECT_EQ(s.Clear(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
}

TEST(Stream, WriteOverwritesThenAppends)
{
    TMivoXMStream s;
    const unsigned char four[4] = {1, 2, 3, 4};
    const unsigned char five[5] = {10, 11, 12, 13, 14};
    s.Write(four, 4);
    s.SetPosition(2);
    EXPECT_EQ(s.Write(five, 5), 5);
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(s.GetPosition(), 7);
    const unsigned char expected[7] = {1, 2, 10, 11, 12, 13, 14};
    EXPECT_EQ(std::memcmp(s.Memory(), expected, 7), 0);
    EXPECT_EQ(s.Write(five, 0), 0);
    // Zero and negative counts change nothing and are returned as given.
    EXPECT_EQ(s.Write(five, -3), -3);
}

TEST(Stream, ReadStopsAtTheEnd)
{
    TMivoXMStream s;
    const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s.Write(eight, 8);
    unsigned char out[10] = {};
    EXPECT_EQ(s.ReadAt(6, out, 10), 2);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    // The position is already at the end after ReadAt, so nothing is read.
    EXPECT_EQ(s.Read(out, 4), 0);
    EXPECT_EQ(s.Read(out, -1), -1);
}
