// The C interface as a program uses it: arguments checked, loads, rendering to the song's
// end and past it, position, duration and facts, and the same samples the engine renders.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/SongEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;

// Two patterns of 64 rows at speed 6, tempo 125 (882 frames a tick): 128 rows, then the
// order list wraps to its start.
testing_support::Bytes Song()
{
    testing_support::ModBuilder b;
    b.Title = "api";
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern();
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    b.Cell(1, 8, 2) = {214, 1, 0xC, 20};
    return b.Build();
}
constexpr std::size_t kSongFrames = 128 * 6 * 882;

Player Loaded(int Channels = 2)
{
    Player p(mivoxm_create(44100, Channels));
    const auto song = Song();
    EXPECT_EQ(mivoxm_load_memory(p.get(), song.data(), song.size()), MIVOXM_OK);
    return p;
}

std::size_t RenderAll(mivoxm_player* p, std::size_t Limit, std::size_t Chunk = 1000)
{
    std::vector<std::int16_t> buffer(Chunk * 2);
    std::size_t total = 0;
    while (total < Limit) {
        const std::size_t n = mivoxm_render_s16(p, buffer.data(), Chunk);
        total += n;
        if (n < Chunk)
            break;
    }
    return total;
}

} // namespace

TEST(PlayerApi, BadArgumentsAnswerTheirError)
{
    Player p = Loaded();
    const auto song = Song();
    int order = 0, row = 0;
    mivoxm_module_info info{};
    mivoxm_channel_state state{};
    std::int16_t buffer[4];
    struct Case {
        const char* Call;
        int Got, Expected;
    } cases[] = {
        {"load_memory(NULL)", mivoxm_load_memory(nullptr, song.data(), song.size()), MIVOXM_E_INVALID_ARGUMENT},
        {"load_memory(data NULL)", mivoxm_load_memory(p.get(), nullptr, 10), MIVOXM_E_INVALID_ARGUMENT},
        {"load_file(NULL)", mivoxm_load_file(nullptr, "x"), MIVOXM_E_INVALID_ARGUMENT},
        {"load_file(path NULL)", mivoxm_load_file(p.get(), nullptr), MIVOXM_E_INVALID_ARGUMENT},
        {"set_interpolation(NULL)", mivoxm_set_interpolation(nullptr, 0), MIVOXM_E_INVALID_ARGUMENT},
        {"set_interpolation(4)", mivoxm_set_interpolation(p.get(), 4), MIVOXM_E_INVALID_ARGUMENT},
        {"set_interpolation(-1)", mivoxm_set_interpolation(p.get(), -1), MIVOXM_E_INVALID_ARGUMENT},
        {"set_clipping(2)", mivoxm_set_clipping(p.get(), 2), MIVOXM_E_INVALID_ARGUMENT},
        {"set_repeat(NULL)", mivoxm_set_repeat(nullptr, 0), MIVOXM_E_INVALID_ARGUMENT},
        {"set_repeat(-2)", mivoxm_set_repeat(p.get(), -2), MIVOXM_E_INVALID_ARGUMENT},
        {"rewind(NULL)", mivoxm_rewind(nullptr), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_order(NULL)", mivoxm_seek_order(nullptr, 0), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_order(2) past the song", mivoxm_seek_order(p.get(), 2), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_order(-1)", mivoxm_seek_order(p.get(), -1), MIVOXM_E_INVALID_ARGUMENT},
        {"get_position(NULL)", mivoxm_get_position(nullptr, &order, &row), MIVOXM_E_INVALID_ARGUMENT},
        {"get_position(order NULL)", mivoxm_get_position(p.get(), nullptr, &row), MIVOXM_E_INVALID_ARGUMENT},
        {"get_module_info(info NULL)", mivoxm_get_module_info(p.get(), nullptr), MIVOXM_E_INVALID_ARGUMENT},
        {"get_channel_state(4)", mivoxm_get_channel_state(p.get(), 4, &state), MIVOXM_E_INVALID_ARGUMENT},
        {"get_channel_state(-1)", mivoxm_get_channel_state(p.get(), -1, &state), MIVOXM_E_INVALID_ARGUMENT},
        {"get_channel_state(state NULL)", mivoxm_get_channel_state(p.get(), 0, nullptr), MIVOXM_E_INVALID_ARGUMENT},
        {"render_s16(NULL)", static_cast<int>(mivoxm_render_s16(nullptr, buffer, 2)), 0},
        {"render_s16(out NULL)", static_cast<int>(mivoxm_render_s16(p.get(), nullptr, 2)), 0},
        {"get_module_info(NULL)", mivoxm_get_module_info(nullptr, &info), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(NULL)", mivoxm_seek_seconds(nullptr, 1.0), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(-0.001)", mivoxm_seek_seconds(p.get(), -0.001), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(NaN)", mivoxm_seek_seconds(p.get(), std::nan("")), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(infinity)", mivoxm_seek_seconds(p.get(), HUGE_VAL), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(1e300)", mivoxm_seek_seconds(p.get(), 1e300), MIVOXM_E_INVALID_ARGUMENT},
        {"seek_seconds(past the end)",
         mivoxm_seek_seconds(p.get(), double(kSongFrames + 1) / 44100), MIVOXM_E_INVALID_ARGUMENT},
        {"get_position_seconds(NULL) is 0", mivoxm_get_position_seconds(nullptr) == 0.0 ? 0 : 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Call;
    // Nothing above changed the player: it still renders the song from its start.
    EXPECT_EQ(RenderAll(p.get(), 10 * kSongFrames), kSongFrames);

    EXPECT_EQ(mivoxm_create(44100, 3), nullptr);
    EXPECT_EQ(mivoxm_create(0, 2), nullptr);
    EXPECT_EQ(mivoxm_create(400000, 2), nullptr);
    mivoxm_destroy(nullptr);

    // Without a module: no frames, and the calls that need one say so.
    Player empty(mivoxm_create(22050, 1));
    EXPECT_EQ(mivoxm_render_s16(empty.get(), buffer, 2), 0u);
    EXPECT_EQ(mivoxm_get_position(empty.get(), &order, &row), MIVOXM_E_NO_MODULE);
    EXPECT_EQ(mivoxm_rewind(empty.get()), MIVOXM_E_NO_MODULE);
    EXPECT_EQ(mivoxm_seek_seconds(empty.get(), 0.0), MIVOXM_E_NO_MODULE);
    EXPECT_EQ(mivoxm_get_position_seconds(empty.get()), 0.0);
    EXPECT_EQ(mivoxm_get_duration(empty.get()), 0.0);
    EXPECT_STRNE(mivoxm_error_string(MIVOXM_E_NO_MODULE), mivoxm_error_string(12345));
}

TEST(PlayerApi, LoadsFromMemoryAndFile)
{
    Player p(mivoxm_create(44100, 2));
    const std::string path = ::testing::TempDir() + "api.mod";
    const auto song = Song();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    EXPECT_EQ(mivoxm_load_file(p.get(), path.c_str()), MIVOXM_OK);
    mivoxm_module_info info{};
    ASSERT_EQ(mivoxm_get_module_info(p.get(), &info), MIVOXM_OK);
    EXPECT_STREQ(info.title, "api");
    EXPECT_STREQ(info.format, "MOD");
    EXPECT_EQ(info.channels, 4);
    EXPECT_EQ(info.patterns, 2);
    EXPECT_EQ(info.instruments, 31);
    EXPECT_EQ(info.samples, 1);
    EXPECT_EQ(info.song_length, 2);

    EXPECT_EQ(mivoxm_load_file(p.get(), (path + ".missing").c_str()), MIVOXM_E_FILE);
    const std::vector<std::uint8_t> junk(2000, 0x41);
    EXPECT_EQ(mivoxm_load_memory(p.get(), junk.data(), junk.size()), MIVOXM_E_NOT_A_MODULE);
    EXPECT_EQ(mivoxm_get_module_info(p.get(), &info), MIVOXM_E_NO_MODULE); // the failed load left none
    std::remove(path.c_str());
}

TEST(PlayerApi, RendersToTheSongsEndThenNothing)
{
    Player p = Loaded();
    EXPECT_DOUBLE_EQ(mivoxm_get_duration(p.get()), double(kSongFrames) / 44100);
    // Chunks that do not divide the song: the last is short, then nothing.
    EXPECT_EQ(RenderAll(p.get(), 10 * kSongFrames, 777), kSongFrames);
    std::int16_t buffer[20];
    EXPECT_EQ(mivoxm_render_s16(p.get(), buffer, 10), 0u);
    EXPECT_STREQ(mivoxm_get_end_reason(p.get()), "end of order list");
    // The duration was worked out without moving playback; rewinding plays it all again.
    ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
    EXPECT_EQ(RenderAll(p.get(), 10 * kSongFrames, 4096 + 5), kSongFrames);
}

TEST(PlayerApi, SeekPlaysFromAnOrderPosition)
{
    Player p = Loaded();
    ASSERT_EQ(mivoxm_seek_order(p.get(), 1), MIVOXM_OK);
    std::int16_t buffer[2];
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer, 1), 1u);
    int order = -1, row = -1;
    ASSERT_EQ(mivoxm_get_position(p.get(), &order, &row), MIVOXM_OK);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(row, 0);
    // Pattern 1, then the order list wraps to pattern 0, whose rows a play from the start
    // played before it came to order 1: the song ends there, as that play does.
    EXPECT_EQ(RenderAll(p.get(), 10 * kSongFrames) + 1, kSongFrames / 2);
    EXPECT_STREQ(mivoxm_get_end_reason(p.get()), "end of order list");
    ASSERT_EQ(mivoxm_get_position(p.get(), &order, &row), MIVOXM_OK);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(row, 0);
    // The time there is that play's.
    ASSERT_EQ(mivoxm_seek_order(p.get(), 1), MIVOXM_OK);
    EXPECT_DOUBLE_EQ(mivoxm_get_position_seconds(p.get()), double(kSongFrames / 2) / 44100);
}

TEST(PlayerApi, RepeatPlaysPastTheEnd)
{
    for (int repeat : {-1, 1, 2}) {
        Player p = Loaded(1);
        ASSERT_EQ(mivoxm_set_repeat(p.get(), repeat), MIVOXM_OK);
        // For ever: every chunk asked for until the limit, which a chunk of 1000 overshoots.
        const std::size_t expected =
            repeat < 0 ? (5 * kSongFrames + 999) / 1000 * 1000 : (static_cast<std::size_t>(repeat) + 1) * kSongFrames;
        EXPECT_EQ(RenderAll(p.get(), 5 * kSongFrames), expected) << repeat;
    }
}

TEST(PlayerApi, PositionAndChannelsFollowTheFramesRendered)
{
    Player p = Loaded();
    std::vector<std::int16_t> buffer(2 * (882 * 6 * 72 + 1));
    // 72 rows and one tick: the position is order 1, row 8, where channel 2 plays a note.
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), 882 * 6 * 72 + 1), 882u * 6 * 72 + 1);
    int order = -1, row = -1;
    ASSERT_EQ(mivoxm_get_position(p.get(), &order, &row), MIVOXM_OK);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(row, 8);
    mivoxm_channel_state state{};
    ASSERT_EQ(mivoxm_get_channel_state(p.get(), 2, &state), MIVOXM_OK);
    EXPECT_EQ(state.note, 61);
    EXPECT_EQ(state.instrument, 1);
    EXPECT_EQ(state.volume, 20);
    EXPECT_EQ(state.active, 1);
    EXPECT_GT(state.final_volume, 0);
    EXPECT_EQ(state.panning, 255); // a MOD's channels 1 and 2 of every four sit right
}


TEST(PlayerApi, SameSamplesAsTheEngineOnRealFiles)
{
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "ZORVIK_REAL_MODULES names no folder of modules: real files not tested";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm" && ext != ".s3m" && ext != ".it"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        constexpr std::size_t kFrames = 44100 * 15;

        // The engine driven directly, as the show's audio thread drives it.
        mivoxm::TMivoXM engine(44100, 2048, true);
        ASSERT_TRUE(engine.FModule->LoadFromMemory(file)) << e.path();
        mivoxm::TSongEnd end;
        engine.FModule->FRowObserver = &end;
        engine.Rewind();
        std::vector<std::int16_t> expected;
        std::vector<std::int16_t> block(2 * 2048);
        while (expected.size() < 2 * kFrames && !end.Ended()) {
            engine.FillBuffer(block.data());
            expected.insert(expected.end(), block.begin(), block.end());
        }
        const std::size_t frames = end.Ended() ? static_cast<std::size_t>(end.EndFrame()) : kFrames;
        expected.resize(2 * std::min(frames, kFrames));

        Player p(mivoxm_create(44100, 2));
        ASSERT_EQ(mivoxm_load_memory(p.get(), file.data(), file.size()), MIVOXM_OK);
        std::vector<std::int16_t> got(2 * kFrames);
        const std::size_t n = mivoxm_render_s16(p.get(), got.data(), kFrames);
        got.resize(2 * n);
        EXPECT_TRUE(got == expected) << e.path();
    }
}

// The number of threads of this process, from the kernel's account of it.
static int ThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return -1;
}

TEST(PlayerApi, StartsNoThread)
{
    const int before = ThreadCount();
    ASSERT_GT(before, 0);
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(Loaded());
    std::vector<std::int16_t> buffer(2 * 5000);
    for (auto& p : players) {
        mivoxm_render_s16(p.get(), buffer.data(), 5000);
        mivoxm_seek_seconds(p.get(), 1.0);
        mivoxm_rewind(p.get());
        EXPECT_EQ(ThreadCount(), before);
    }
}

TEST(PlayerApi, RefusesFilesLargerThanAnyModuleUnread)
{
    Player p = Loaded();
    // A sparse file of 300 MB, refused by its size: nothing of it is read.
    const std::string path = ::testing::TempDir() + "huge.mod";
    {
        const auto song = Song();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    std::filesystem::resize_file(path, std::uintmax_t{300} << 20);
    EXPECT_EQ(mivoxm_load_file(p.get(), path.c_str()), MIVOXM_E_NOT_A_MODULE);
    std::filesystem::resize_file(path, Song().size() + 1000); // trailing bytes are fine
    EXPECT_EQ(mivoxm_load_file(p.get(), path.c_str()), MIVOXM_OK);
    std::remove(path.c_str());
    // A device that never ends is read one byte past the limit, not until memory runs out.
    if (std::filesystem::exists("/dev/zero")) {
        EXPECT_EQ(mivoxm_load_file(p.get(), "/dev/zero"), MIVOXM_E_NOT_A_MODULE);
    }
    // In memory, the size alone refuses it: the bytes are not looked at.
    const auto song = Song();
    EXPECT_EQ(mivoxm_load_memory(p.get(), song.data(), (std::size_t{160} << 20) + 1), MIVOXM_E_NOT_A_MODULE);
}
