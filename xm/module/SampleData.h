// Sample data decoding: every stored form becomes 32-bit values on a 16-bit scale with
// guard frames around them, so the mixers can read four frames beyond either end (and
// across a forward loop's end) without tests.
//
//   FValues: [8 guard values][V values][8 guard values], FData = &FValues[8]
//   frames -1..-4 copy frame 0, or for a loop from frame 0 the frames that play before each
//   return to it (the loop's end, or frames 1..4 mirrored for a ping-pong loop); frames
//   FLength..FLength+3 copy the last frame, or the frames from the loop start on for a
//   forward loop that ends inside the sample.
#pragma once

#include <cstdint>

namespace mivoxm {

class TMivoXMSample;
struct TReadCursor;

// Makes room for V values (V = 0 frees them); new values are zero, kept values stay.
void SetDataLength(TMivoXMSample& Sample, std::int32_t V);

// The decoders read a sample stored at the cursor: N bytes of deltas (a stereo sample holds
// all its left deltas, then as many right ones), N values of 4-bit ADPCM, or N plain signed
// bytes. They keep only the frames the file holds: where it ends inside the data, fewer,
// and the values they hold are sized by what is there, not by N. Each answers the frames
// it kept.
std::int32_t DecodeDelta8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N);
std::int32_t DecodeDelta16(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N);
std::int32_t DecodeADPCM4(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N);
std::int32_t DecodePlain8(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t N);
void PrepareEnds(TMivoXMSample& Sample);

// S3M and IT: the sample's middle-C rate (0 counts as 8363), and from it the relative note
// and finetune (1/128 semitone, 0..127) of 12 x log2(Rate / 8363) semitones, which is
// what the engine's note 49 (C-4) plays the sample at.
void SetMiddleCRate(TMivoXMSample& Sample, std::int64_t Rate);

// Plain PCM as S3M and IT store it: Frames frames of Bits (8 or 16) bits, little- or
// big-endian, signed or unsigned (the top bit flipped), each value or the running sum of
// deltas; a stereo sample holds all its left values, then all its right ones. Keeps the
// frames the file holds (a stereo frame when its right value is there) and answers them.
struct TPcmLayout {
    std::int32_t Bits = 8;
    bool Signed = true;
    bool BigEndian = false;
    bool Delta = false;
    std::int32_t Channels = 1;
};
std::int32_t DecodePcm(TMivoXMSample& Sample, TReadCursor& Cursor, std::int32_t Frames, const TPcmLayout& Layout);

// Bytes of stored ADPCM data for N values: a 16-entry delta table and two codes a byte.
constexpr std::int64_t ADPCMBytes(std::int64_t N) { return 16 + (N + 1) / 2; }

} // namespace mivoxm
