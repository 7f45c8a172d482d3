// The mivoxm subcommands, called as functions.
#include "tests/support/ModuleBuilder.h"
#include "tools/mivoxm/Commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace mivoxm::tool;

namespace {

std::string WriteTemp(const std::string& Name, const testing_support::Bytes& Bytes)
{
    const std::string path = ::testing::TempDir() + Name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return path;
}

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
                         "sample 1.0: frames=64 bits=8 channels=1 loop=forward start=0 length=64 volume=50 "
                         "finetune=48 relnote=0\n");
    EXPECT_TRUE(err.str().empty());
}

TEST(InfoTool, UnloadableAndMissingFiles)
{
    const std::string junk = WriteTemp("junk.mod", testing_support::Bytes(2000, 0x41));
    std::ostringstream out, err;
    EXPECT_EQ(Info(junk, out, err), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(), "mivoxm: " + junk + ": not a loadable MOD or XM module\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(Info("/no/such/file.xm", out2, err2), 1);
    EXPECT_TRUE(out2.str().empty());
    EXPECT_NE(err2.str().find("No such file"), std::string::npos);
}

TEST(RenderTool, StopsAtTheSongsEndOrTheLimit)
{
    struct Case {
        int Effect, Parameter;
        const char* Reason;
        double Seconds;
    } cases[] = {{-1, 0, "end of order list", 100}, {0xB, 0, "position jump", 100}, {0xD, 0x05, "time limit", 1.5}};
    for (const Case& c : cases) {
        const std::string in = WriteTemp("render.mod", ShortSong(c.Effect, c.Parameter));
        TRenderOptions options;
        options.Output = ::testing::TempDir() + "render.wav";
        options.Seconds = c.Seconds;
        std::ostringstream out, err;
        ASSERT_EQ(Render(in, options, out, err), 0) << err.str();
        EXPECT_NE(out.str().find(c.Reason), std::string::npos) << out.str();
        const std::int64_t frames = WavFrames(options.Output, 2);
        if (std::string(c.Reason) == "time limit")
            EXPECT_EQ(frames, 66150);
        else // the song's rows, within one pass of 256 frames
            EXPECT_GT(frames, 44100 * 5);
        std::remove(options.Output.c_str());
    }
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
    char header[44];
    wav.read(header, 44);
    EXPECT_EQ(std::string(header, 4), "RIFF");
    EXPECT_EQ(header[22], 1);                                      // channels
    EXPECT_EQ(static_cast<unsigned char>(header[24]) | static_cast<unsigned char>(header[25]) << 8, 22050);
    EXPECT_EQ(WavFrames(options.Output, 1), 22050);
    std::remove(options.Output.c_str());
}
