// Subsongs: found after a stop, not in a section the song reaches only by jumps; each plays,
// seeks, ends and repeats within itself, as a module holding it alone would.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace subsong_test {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

constexpr int kRate = 44100;
constexpr long long kRow = 6 * 882;

Player Load(const Bytes& File, int Rate = kRate, int Channels = 2)
{
    Player p(mivoxm_create(Rate, Channels));
    EXPECT_EQ(mivoxm_load_memory(p.get(), File.data(), File.size()), MIVOXM_OK);
    return p;
}

std::vector<std::int16_t> Render(mivoxm_player* p, std::size_t Frames, int Channels = 2)
{
    std::vector<std::int16_t> out(Frames * static_cast<std::size_t>(Channels));
    const std::size_t n = mivoxm_render_s16(p, out.data(), Frames);
    out.resize(n * static_cast<std::size_t>(Channels));
    return out;
}

// Patterns with a note each, at other pitches, so that every pattern sounds its own.
testing_support::ModBuilder Patterns(int Count)
{
    testing_support::ModBuilder b;
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    for (int p = 0; p < Count; ++p) {
        b.AddPattern();
        b.Cell(p, 0, p % 4) = {428 - 40 * p, 1, 0, 0};
    }
    return b;
}

// Orders 0 1 | 2 3: order 1 jumps back to 0 at its end (a stop), order 3 back to 2.
Bytes AfterAStop(bool SecondAlone = false)
{
    testing_support::ModBuilder b = Patterns(4);
    if (SecondAlone) { // the second song as a module of its own: orders 2 3 as 0 1
        b.SongLength = 2;
        b.Orders[0] = 2;
        b.Orders[1] = 3;
        b.Cell(3, 63, 1) = {0, 0, 0xB, 0x00};
        return b.Build();
    }
    b.SongLength = 4;
    for (int o = 0; o < 4; ++o)
        b.Orders[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(o);
    b.Cell(1, 63, 1) = {0, 0, 0xB, 0x00};
    b.Cell(3, 63, 1) = {0, 0, 0xB, 0x02};
    return b.Build();
}

// Orders 0 1 2: order 0 jumps over order 1 from its row 10, order 2 jumps back to order 1
// at its end, which then runs into order 2 again: order 1 is reached by a jump only, and no
// subsong of its own.
Bytes JumpOnly()
{
    testing_support::ModBuilder b = Patterns(3);
    b.SongLength = 3;
    for (int o = 0; o < 3; ++o)
        b.Orders[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(o);
    b.Cell(0, 10, 1) = {0, 0, 0xB, 0x02};
    b.Cell(2, 63, 1) = {0, 0, 0xB, 0x01};
    return b.Build();
}

struct Want {
    int Start;
    long long Frames;
};

TEST(Subsongs, FoundAfterAStopAndNotBehindAJump)
{
    const struct {
        const char* Name;
        Bytes File;
        std::vector<Want> Songs;
    } cases[] = {
        {"after a stop", AfterAStop(), {{0, 128 * kRow}, {2, 128 * kRow}}},
        {"jump-only section", JumpOnly(), {{0, (11 + 64 + 64) * kRow}}},
    };
    for (const auto& c : cases) {
        Player p = Load(c.File);
        ASSERT_EQ(mivoxm_get_subsong_count(p.get()), static_cast<int>(c.Songs.size())) << c.Name;
        for (std::size_t i = 0; i < c.Songs.size(); ++i) {
            mivoxm_subsong_info info{};
            info.struct_size = sizeof info;
            ASSERT_EQ(mivoxm_get_subsong_info(p.get(), static_cast<int>(i), &info), MIVOXM_OK);
            EXPECT_EQ(info.start_order, c.Songs[i].Start) << c.Name << " " << i;
            EXPECT_EQ(info.duration, double(c.Songs[i].Frames) / kRate) << c.Name << " " << i;
            // Selected, it plays from its start to its end, which is its duration.
            ASSERT_EQ(mivoxm_select_subsong(p.get(), static_cast<int>(i)), MIVOXM_OK);
            EXPECT_EQ(mivoxm_get_subsong(p.get()), static_cast<int>(i));
            EXPECT_EQ(mivoxm_get_duration(p.get()), info.duration) << c.Name;
            int order = -1, row = -1;
            mivoxm_get_position(p.get(), &order, &row);
            EXPECT_EQ(order, c.Songs[i].Start) << c.Name;
            EXPECT_EQ(Render(p.get(), 1u << 24).size() / 2, static_cast<std::size_t>(c.Songs[i].Frames)) << c.Name << " " << i;
        }
    }
}

// The second subsong of AfterAStop plays, seeks and repeats byte for byte as a module that holds
// it alone; the first song's orders are not its own.
TEST(Subsongs, ASubsongPlaysAsAModuleOfItsOwn)
{
    Player alone = Load(AfterAStop(true));
    mivoxm_set_repeat(alone.get(), 1);
    const auto want = Render(alone.get(), 1u << 24);
    ASSERT_EQ(want.size() / 2, static_cast<std::size_t>(2 * 128 * kRow));

    Player p = Load(AfterAStop());
    ASSERT_EQ(mivoxm_select_subsong(p.get(), 1), MIVOXM_OK);
    mivoxm_set_repeat(p.get(), 1);
    EXPECT_TRUE(Render(p.get(), 1u << 24) == want);
    EXPECT_EQ(mivoxm_get_loop_count(p.get()), 1);
    // Seeks within it: by time from its start, and to its orders.
    const std::size_t at = 70 * kRow + 123;
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / kRate), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 5000) == std::vector<std::int16_t>(want.begin() + 2 * at, want.begin() + 2 * (at + 5000)));
    ASSERT_EQ(mivoxm_seek_order(p.get(), 3), MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_position_seconds(p.get()), double(64 * kRow) / kRate);
    EXPECT_TRUE(Render(p.get(), 5000) ==
                std::vector<std::int16_t>(want.begin() + 2 * 64 * kRow, want.begin() + 2 * (64 * kRow + 5000)));
    EXPECT_EQ(mivoxm_seek_order(p.get(), 0), MIVOXM_E_NOT_PLAYED);
    EXPECT_EQ(mivoxm_seek_seconds(p.get(), double(128 * kRow + 1) / kRate), MIVOXM_E_INVALID_ARGUMENT);
    // Back to the first: the whole module's start.
    Player fresh = Load(AfterAStop());
    ASSERT_EQ(mivoxm_select_subsong(p.get(), 0), MIVOXM_OK);
    mivoxm_set_repeat(p.get(), 0);
    EXPECT_TRUE(Render(p.get(), 1u << 24) == Render(fresh.get(), 1u << 24));
    EXPECT_EQ(mivoxm_select_subsong(p.get(), 2), MIVOXM_E_INVALID_ARGUMENT);
}

// On the real modules: every subsong starts where the list says and, selected, plays for its
// duration to the frame (the first, the whole module's song, as the other tests check it: its
// duration is the module's).
TEST(Subsongs, RealModulesPlayEachSubsongForItsDuration)
{
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "ZORVIK_REAL_MODULES not set";
    int modules = 0, subsongs = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm" && ext != ".s3m" && ext != ".it"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        Player p = Load(file, 8000, 1);
        const int count = mivoxm_get_subsong_count(p.get());
        ASSERT_GE(count, 1) << e.path();
        ++modules;
        subsongs += count;
        for (int i = 0; i < count; ++i) {
            mivoxm_subsong_info info{};
            info.struct_size = sizeof info;
            ASSERT_EQ(mivoxm_get_subsong_info(p.get(), i, &info), MIVOXM_OK);
            if (i == 0) {
                EXPECT_EQ(info.start_order, 0) << e.path();
                EXPECT_EQ(info.duration, mivoxm_get_duration(p.get())) << e.path();
                continue;
            }
            ASSERT_EQ(mivoxm_select_subsong(p.get(), i), MIVOXM_OK);
            int order = -1, row = -1;
            mivoxm_get_position(p.get(), &order, &row);
            EXPECT_EQ(order, info.start_order) << e.path() << " subsong " << i;
            if (info.duration < 0)
                continue;
            const std::size_t frames = Render(p.get(), 1u << 27, 1).size();
            EXPECT_EQ(static_cast<long long>(frames), std::llround(info.duration * 8000)) << e.path() << " subsong " << i;
        }
    }
    std::printf("%d real modules, %d subsongs\n", modules, subsongs);
}

} // namespace subsong_test
