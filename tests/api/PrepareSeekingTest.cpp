// mivoxm_prepare_seeking on a thread of its own while the player renders on another: what the
// seeks after it play is what they play without it, and a copy made for another load, subsong
// or interpolation is not used.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace prepare_test {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

// Four patterns of notes and slides, speed 3: about 14 s.
Bytes Song(int Pitch)
{
    testing_support::ModBuilder b;
    b.SongLength = 4;
    for (int p = 0; p < 4; ++p) {
        b.AddPattern();
        b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
        for (int r = 0; r < 64; r += 4)
            b.Cell(p, r, r / 4 % 4) = {Pitch + 8 * ((r + p) % 12), 1 + r / 4 % 2, 0x1 + (r / 8 % 2), 2};
    }
    b.Cell(0, 0, 0).Effect = 0xF, b.Cell(0, 0, 0).Parameter = 3;
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Samples.push_back({testing_support::Sine8(32, 5), 0, 40, 0, 16});
    return b.Build();
}

Player Load(const Bytes& File)
{
    Player p(mivoxm_create(22050, 2));
    EXPECT_EQ(mivoxm_load_memory(p.get(), File.data(), File.size()), MIVOXM_OK);
    return p;
}

std::vector<std::int16_t> Render(mivoxm_player* p, std::size_t Frames)
{
    std::vector<std::int16_t> out(Frames * 2);
    out.resize(2 * mivoxm_render_s16(p, out.data(), Frames));
    return out;
}

// The straight play's frames from At on, Frames of them.
std::vector<std::int16_t> Straight(const Bytes& File, std::size_t At, std::size_t Frames, int Interpolation = MIVOXM_INTERPOLATION_SINC)
{
    Player p = Load(File);
    mivoxm_set_interpolation(p.get(), Interpolation);
    Render(p.get(), At);
    return Render(p.get(), Frames);
}

TEST(PrepareSeeking, OnAnotherThreadWhileThePlayerRenders)
{
    const Bytes song = Song(300);
    Player p = Load(song);
    ASSERT_GT(mivoxm_get_duration(p.get()), 10.0);
    int prepared = -99;
    std::thread worker([&] { prepared = mivoxm_prepare_seeking(p.get()); });
    std::size_t rendered = 0;
    for (int i = 0; i < 200; ++i) // the audio thread's part meanwhile: renders and a setting
        rendered += Render(p.get(), 256).size() / 2;
    ASSERT_EQ(mivoxm_set_gain_millibel(p.get(), 0), MIVOXM_OK);
    worker.join();
    ASSERT_EQ(prepared, MIVOXM_OK);
    for (std::size_t at : {std::size_t{200000}, std::size_t{3333}, std::size_t{250001}}) {
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / 22050), MIVOXM_OK);
        EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, at, 3000)) << at;
    }
    ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 5000) == Straight(song, 0, 5000));
}

TEST(PrepareSeeking, CopiesOfAnotherLoadOrInterpolationAreNotUsed)
{
    const Bytes first = Song(300), second = Song(500);
    // Prepared for the first module, then the second loaded: its seeks play the second.
    Player p = Load(first);
    ASSERT_EQ(mivoxm_prepare_seeking(p.get()), MIVOXM_OK);
    ASSERT_EQ(mivoxm_load_memory(p.get(), second.data(), second.size()), MIVOXM_OK);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 5.0), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(second, 5 * 22050, 3000));
    // Prepared with sinc, then linear chosen: the seeks play linear from the start.
    ASSERT_EQ(mivoxm_prepare_seeking(p.get()), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_interpolation(p.get(), MIVOXM_INTERPOLATION_LINEAR), MIVOXM_OK);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 6.0), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(second, 6 * 22050, 3000, MIVOXM_INTERPOLATION_LINEAR));
    // Back to sinc: the prepared copies fit again.
    ASSERT_EQ(mivoxm_set_interpolation(p.get(), MIVOXM_INTERPOLATION_SINC), MIVOXM_OK);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 7.0), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(second, 7 * 22050, 3000));
}

} // namespace prepare_test
