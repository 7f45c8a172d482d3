// Modules no one here wrote: the .mod, .xm, .s3m and .it files of Debian's freedroid-data,
// njam-data, pingus-data and gl-117-data packages, which ./test fetches into a cache folder
// outside the repository and names in ZORVIK_REAL_MODULES.
#include "tools/mivoxm/Commands.h"
#include "xm/mixer/SongEnd.h"
#include "xm/module/MivoXMModule.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Returns every .mod, .xm, .s3m or .it file, matched in any case, found anywhere below the folder
// named by ZORVIK_REAL_MODULES. The list is empty when the variable is unset or names no folder,
// and the tests then skip.
std::vector<fs::path> RealModules()
{
    std::vector<fs::path> files;
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !fs::is_directory(dir))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && (ext == ".mod" || ext == ".xm" || ext == ".s3m" || ext == ".it"))
            files.push_back(e.path());
    }
    return files;
}

} // namespace

TEST(RealFiles, LoadWithSensibleFacts)
{
    const auto files = RealModules();
    if (files.empty())
        GTEST_SKIP() << "ZORVIK_REAL_MODULES names no folder of modules (Debian's game-data packages "
                        "could not be fetched): real files not tested";
    for (const fs::path& file : files) {
        std::ostringstream out, err;
        ASSERT_EQ(mivoxm::tool::Info(file.string(), out, err), 0) << file << ": " << err.str();
        const std::string facts = out.str();
        // Reads the integer after "key: " in the Info output, or -1 when the key is missing, so a
        // missing field fails the checks below.
        auto value = [&](const std::string& key) {
            const auto at = facts.find(key + ": ");
            return at == std::string::npos ? -1 : std::atoi(facts.c_str() + at + key.size() + 2);
        };
        // Each file as the format its name says; IT counts only the channels its patterns use.
        std::string ext = file.extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The extension is upper-cased without its dot, so a .xm file must report the line
        // "format: XM".
        EXPECT_NE(facts.find("format: " + ext.substr(1) + "\n"), std::string::npos) << file;
        EXPECT_GE(value("channels"), ext == ".IT" ? 1 : 4) << file;
        EXPECT_GE(value("patterns"), 1) << file;
        EXPECT_GE(value("samples"), 1) << file;
        EXPECT_GE(value("song_length"), 1) << file;
        EXPECT_NE(facts.find("\nsample "), std::string::npos) << file;
    }
}

TEST(RealFiles, TraceAndRenderLikeSongs)
{
    const auto files = RealModules();
    if (files.empty())
        GTEST_SKIP() << "no real modules (see above)";
    for (const fs::path& file : files) {
        std::ostringstream table, err;
        ASSERT_EQ(mivoxm::tool::Trace(file.string(), {5000, 0}, table, err), 0) << file << ": " << err.str();
        // The trace covers 5000 rows. At least 5000 x 4 x 20 = 400000 characters are expected.
        EXPECT_GT(table.str().size(), 5000u * 4 * 20) << file;

        mivoxm::tool::TRenderOptions options;
        options.Output = ::testing::TempDir() + "real.wav";
        options.Seconds = 20;
        std::ostringstream out;
        ASSERT_EQ(mivoxm::tool::Render(file.string(), options, out, err), 0) << file;
        std::ifstream wav(options.Output, std::ios::binary);
        // Skips the 44-byte WAV header and reads up to 20 seconds of stereo 16-bit values (44100 x
        // 2 x 20). A shorter file is trimmed to what was read.
        wav.seekg(44);
        std::vector<std::int16_t> samples(44100 * 2 * 20);
        wav.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<std::size_t>(wav.gcount() / 2));
        // Looked at as levels: sound in every second (no silence where the song plays),
        // and clipping at most now and then.
        int silentSeconds = 0;
        std::size_t clipped = 0;
        // 88200 values are one second of stereo audio at 44100 Hz. A trailing partial second is
        // left out.
        for (std::size_t second = 0; second + 88200 <= samples.size(); second += 88200) {
            double energy = 0;
            for (std::size_t i = second; i < second + 88200; ++i) {
                energy += double(samples[i]) * samples[i];
                clipped += samples[i] == 32767 || samples[i] == -32768;
            }
            // A second whose root mean square is under 100 counts as silent. At most 2 such
            // seconds are allowed.
            silentSeconds += std::sqrt(energy / 88200) < 100;
        }
        EXPECT_LE(silentSeconds, 2) << file;
        // Under 1% of values may sit at a 16-bit limit. The max of 1 avoids dividing by zero on an
        // empty file.
        EXPECT_LT(double(clipped) / double(std::max<std::size_t>(samples.size(), 1)), 0.01) << file;
        std::remove(options.Output.c_str());
    }
}

TEST(RealFiles, SameBytesForAnyBufferLength)
{
    const auto files = RealModules();
    if (files.empty())
        GTEST_SKIP() << "no real modules (see above)";
    auto render = [](const fs::path& File, std::int32_t Buffer) {
        mivoxm::tool::TRenderOptions options;
        options.Output = ::testing::TempDir() + "buffer.wav";
        options.Seconds = 12;
        options.Buffer = Buffer;
        std::ostringstream out, err;
        EXPECT_EQ(mivoxm::tool::Render(File.string(), options, out, err), 0) << File;
        std::ifstream wav(options.Output, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
        std::remove(options.Output.c_str());
        return bytes;
    };
    for (const fs::path& file : files) {
        // The 2048-frame render is the reference that the 256- and 441-frame renders must match
        // byte for byte.
        const std::string reference = render(file, 2048);
        // 11 of the 12 seconds, or all but the last second of a shorter song.
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto module = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
        module->Clear();
        ASSERT_TRUE(module->LoadFromMemory(bytes)) << file;
        const auto songFrames = mivoxm::FramesToSongEnd(*module, 44100, std::int64_t{44100} * 12);
        // If FramesToSongEnd finds an end within 12 seconds, one second is taken off it. For
        // example, an end at frame 200000 gives 155900. Either way the figure is capped at 11
        // seconds.
        const std::int64_t frames = std::min<std::int64_t>(44100 * 11, songFrames ? *songFrames - 44100 : 44100 * 11);
        // The WAV must hold more than its 44-byte header plus 4 bytes per stereo frame for that
        // many frames.
        EXPECT_GT(static_cast<std::int64_t>(reference.size()), 44 + 4 * frames) << file;
        for (std::int32_t buffer : {256, 441})
            EXPECT_TRUE(render(file, buffer) == reference) << file << " with buffers of " << buffer << " frames";
    }
}
