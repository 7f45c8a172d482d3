// The mivoxm subcommands, called as functions.
#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"
#include "tools/mivoxm/Commands.h"

#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

using namespace mivoxm::tool;

namespace {

// Writes Bytes to a file of that name in the test temp directory and returns its path. The unnamed
// ofstream is closed at the end of the statement, so the file is complete before any tool opens
// it, and a later call with the same name replaces it.
std::string WriteTemp(const std::string& Name, const testing_support::Bytes& Bytes)
{
    const std::string path = ::testing::TempDir() + Name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return path;
}

// Builds a two-order MOD. Order 0 plays pattern 0, with a note of sample 1 on its first row, and
// order 1 plays pattern 1, whose loop from row 0 to row 3 plays those rows twice, so the song is
// 64 + 68 = 132 rows. A JumpEffect of -1 adds nothing; any other value goes with Parameter on row
// 10 of channel 1, the 4 + 4 + 7 = 15th row played in pattern 1.
testing_support::Bytes ShortSong(int JumpEffect, int Parameter)
{
    testing_support::ModBuilder b;
    b.Title = "short";
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern();
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 3, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    b.Cell(1, 0, 0) = {0, 0, 0xE, 0x60};  // a pattern loop: does not end the song
    b.Cell(1, 3, 0) = {0, 0, 0xE, 0x61};
    if (JumpEffect >= 0)
        b.Cell(1, 10, 1) = {0, 0, JumpEffect, Parameter};
    return b.Build();
}

// Counts the frames in a 16-bit PCM WAV: opened at its end, the read position is the file size,
// less the 44-byte header, divided by 2 bytes per sample per channel. For example, one second of
// mono at 22050 Hz is 44 + 44100 bytes, which gives 22050.
std::int64_t WavFrames(const std::string& Path, int Channels)
{
    std::ifstream in(Path, std::ios::binary | std::ios::ate);
    return (static_cast<std::int64_t>(in.tellg()) - 44) / (2 * Channels);
}

} // namespace

TEST(InfoTool, PrintsTheFacts)
{
    const std::string path = WriteTemp("info.mod", ShortSong(-1, 0));
    std::ostringstream out, err;
    ASSERT_EQ(Info(path, out, err), 0);
    EXPECT_EQ(out.str(), "format: MOD\ntitle: short\nchannels: 4\npatterns: 2\ninstruments: 31\nsamples: 1\n"
                         "song_length: 2\nrestart: 0\nlinear_slides: no\ninitial_speed: 6\ninitial_tempo: 125\n"
                         "duration: 0:15.84\n" // 132 rows (a pattern loop plays 4 twice) of 6 ticks of 882 frames
                         "subsongs: 1\nsubsong 0: order=0 duration=0:15.84\n"
                         "sample 1.0: frames=64 bits=8 channels=1 loop=forward start=0 length=64 volume=50 "
                         "finetune=48 relnote=0\n");
    EXPECT_TRUE(err.str().empty());
}

TEST(InfoTool, UnloadableAndMissingFiles)
{
    // 2000 bytes of one repeated value match none of the four formats, so Info returns 1, writes
    // nothing to out and names the file on err.
    const std::string junk = WriteTemp("junk.mod", testing_support::Bytes(2000, 0x41));
    std::ostringstream out, err;
    EXPECT_EQ(Info(junk, out, err), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(), "mivoxm: " + junk + ": not a loadable MOD, XM, S3M or IT module\n");
    std::ostringstream out2, err2;
    // A missing path also returns 1; the message carries the system's own wording, so only its "No
    // such file" part is checked.
    EXPECT_EQ(Info("/no/such/file.xm", out2, err2), 1);
    EXPECT_TRUE(out2.str().empty());
    EXPECT_NE(err2.str().find("No such file"), std::string::npos);

    // A format it knows with a part it does not read says so.
    testing_support::S3mBuilder s3m;
    s3m.AddPattern();
    // A sample with Pack 1 is in a format that is recognized but whose sample data cannot be read;
    // Info and Trace give the same reason and both return 1.
    testing_support::S3mInstrument packed;
    packed.Values = {0, 100, 200, 100};
    packed.Pack = 1;
    s3m.Instruments.push_back(packed);
    const std::string file = WriteTemp("packed.s3m", s3m.Build());
    std::ostringstream out3, err3;
    EXPECT_EQ(Info(file, out3, err3), 1);
    EXPECT_EQ(err3.str(), "mivoxm: " + file + ": an S3M sample is packed in a way this engine does not read (only "
                                              "unpacked samples and ModPlug's 4-bit ADPCM)\n");
    std::ostringstream out4, err4;
    EXPECT_EQ(Trace(file, {}, out4, err4), 1);
    EXPECT_NE(err4.str().find("an S3M sample is packed"), std::string::npos);
}

TEST(RenderTool, StopsAtTheSongsEndOrTheLimit)
{
    struct Case {
        int Effect, Parameter;
        const char* Reason;
        double Seconds;
        std::int64_t Frames; // the rows played until one comes again, 6 ticks of 882 frames each
    } cases[] = {{-1, 0, "end of order list", 100, 132 * 6 * 882},
                 {0xB, 0, "position jump", 100, (64 + 4 + 4 + 7) * 6 * 882},
                 {0xD, 0x05, "time limit", 1.5, 66150}};
    // With 100 seconds, well past the song, the first two cases end with the song: 132 rows, or 79
    // when B00 on row 10 jumps back to the played order 0. In the 0xD case, 1.5 s falls inside
    // order 0's 7.68 s, so the limit stops it at 1.5 × 44100 = 66150 frames.
    for (const Case& c : cases) {
        const std::string in = WriteTemp("render.mod", ShortSong(c.Effect, c.Parameter));
        TRenderOptions options;
        // Every case writes and then removes the same WAV, so a file left by an earlier case
        // cannot be counted.
        options.Output = ::testing::TempDir() + "render.wav";
        options.Seconds = c.Seconds;
        std::ostringstream out, err;
        ASSERT_EQ(Render(in, options, out, err), 0) << err.str();
        EXPECT_NE(out.str().find(c.Reason), std::string::npos) << out.str();
        EXPECT_EQ(WavFrames(options.Output, 2), c.Frames) << c.Reason;
        std::remove(options.Output.c_str());
    }
}

// Info's duration and render's length agree where the song ends by running into played rows:
// order 0 breaks to row 32 of order 1, which runs to order 2; its jump to row 16 of order 1
// (not played yet) runs into row 32, played: 1 + 32 + 1 + 16 rows of 5292 frames, 6 s.
TEST(RenderTool, InfoAndRenderAgreeWhereRowsRunIntoPlayedOnes)
{
    testing_support::ModBuilder b;
    b.SongLength = 3;
    for (int p = 0; p < 3; ++p) {
        b.AddPattern();
        b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
    }
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0xD, 0x32};
    b.Cell(2, 0, 0) = {0, 0, 0xB, 0x01};
    b.Cell(2, 0, 1) = {0, 0, 0xD, 0x16};
    const std::string in = WriteTemp("runs.mod", b.Build());
    std::ostringstream info, err;
    ASSERT_EQ(Info(in, info, err), 0);
    EXPECT_NE(info.str().find("duration: 0:06.00\n"), std::string::npos) << info.str();
    EXPECT_NE(info.str().find("subsongs: 1\nsubsong 0: order=0 duration=0:06.00\n"), std::string::npos) << info.str();
    TRenderOptions options;
    options.Output = ::testing::TempDir() + "runs.wav";
    std::ostringstream out;
    ASSERT_EQ(Render(in, options, out, err), 0);
    EXPECT_NE(out.str().find("(return to a played row)"), std::string::npos) << out.str();
    // 50 rows × 6 ticks × 882 frames is 264600 frames, the 6 s that Info reports.
    EXPECT_EQ(WavFrames(options.Output, 2), 50 * 6 * 882);
    std::remove(options.Output.c_str());
}

TEST(RenderTool, MonoAndRate)
{
    const std::string in = WriteTemp("mono.mod", ShortSong(-1, 0));
    TRenderOptions options;
    options.Output = ::testing::TempDir() + "mono.wav";
    options.Seconds = 1;
    options.Mono = true;
    options.Rate = 22050;
    std::ostringstream out, err;
    ASSERT_EQ(Render(in, options, out, err), 0);
    std::ifstream wav(options.Output, std::ios::binary);
    // In the 44-byte header, byte 22 is the low byte of the channel count and bytes 24 and 25 are
    // the low half of the little-endian sample rate, which holds all of 22050.
    char header[44];
    wav.read(header, 44);
    EXPECT_EQ(std::string(header, 4), "RIFF");
    EXPECT_EQ(header[22], 1);                                      // channels
    EXPECT_EQ(static_cast<unsigned char>(header[24]) | static_cast<unsigned char>(header[25]) << 8, 22050);
    EXPECT_EQ(WavFrames(options.Output, 1), 22050);
    std::remove(options.Output.c_str());
}

TEST(RenderTool, FlacHoldsTheSameSamplesAsTheWav)
{
    const std::string in = WriteTemp("flac.mod", ShortSong(-1, 0));
    // The two renders differ only in the output name, first WAV and then FLAC, and the FLAC must
    // decode to the WAV's samples.
    TRenderOptions options;
    options.Seconds = 2;
    std::ostringstream out, err;
    options.Output = ::testing::TempDir() + "same.wav";
    ASSERT_EQ(Render(in, options, out, err), 0);
    options.Output = ::testing::TempDir() + "same.flac";
    ASSERT_EQ(Render(in, options, out, err), 0);

    std::ifstream wav(::testing::TempDir() + "same.wav", std::ios::binary);
    wav.seekg(44);
    // 2 s at 44100 Hz is 88200 stereo frames, so 176400 16-bit samples are read as they lie
    // straight after the header.
    std::vector<std::int16_t> expected(88200 * 2);
    wav.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size() * 2));

    struct Decoded {
        std::vector<std::int16_t> Samples;
        unsigned Rate = 0, Channels = 0;
    } decoded;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // libFLAC calls this once per decoded frame, with one buffer per channel. Interleaving them
    // sample by sample gives the WAV's frame order, and each value is narrowed to 16 bits for the
    // comparison. Rate and channel count are taken from every frame header, so the last frame's
    // remain.
    auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
                    void* data) {
        auto& d = *static_cast<Decoded*>(data);
        d.Rate = frame->header.sample_rate;
        d.Channels = frame->header.channels;
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned c = 0; c < frame->header.channels; ++c)
                d.Samples.push_back(static_cast<std::int16_t>(buffer[c][i]));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // Errors are not recorded; the checks below rest on the decoded samples alone.
    auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    ASSERT_EQ(FLAC__stream_decoder_init_file(decoder, options.Output.c_str(), write, nullptr, error, &decoded),
              FLAC__STREAM_DECODER_INIT_STATUS_OK);
    EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(decoder));
    FLAC__stream_decoder_delete(decoder);
    EXPECT_EQ(decoded.Rate, 44100u);
    EXPECT_EQ(decoded.Channels, 2u);
    // Vector equality checks the count and every value, so a FLAC with one sample too few or too
    // many fails too.
    EXPECT_TRUE(decoded.Samples == expected);
    std::remove(options.Output.c_str());
}

// Info lists the subsongs: order 0 jumps back to itself, so orders 1 and 2 are a song of their
// own, which runs on through the end of the list into order 0 (64 + 64 + 64 rows).
TEST(InfoTool, ListsTheSubsongs)
{
    testing_support::ModBuilder b;
    b.SongLength = 3;
    for (int p = 0; p < 3; ++p) {
        b.AddPattern();
        b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
    }
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    // B00 on the last row of order 0 jumps back to order 0 and ends the first subsong after 64
    // rows: 64 × 6 × 882 = 338688 frames, or 7.68 s. The second subsong's 192 rows give 23.04 s,
    // and the overall duration line shows the first subsong's.
    b.Cell(0, 63, 0) = {0, 0, 0xB, 0x00};
    const std::string in = WriteTemp("subsongs.mod", b.Build());
    std::ostringstream info, err;
    ASSERT_EQ(Info(in, info, err), 0);
    EXPECT_NE(info.str().find("duration: 0:07.68\nsubsongs: 2\nsubsong 0: order=0 duration=0:07.68\n"
                              "subsong 1: order=1 duration=0:23.04\n"),
              std::string::npos)
        << info.str();
}
