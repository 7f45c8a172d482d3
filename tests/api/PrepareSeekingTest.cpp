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

// The levels mivoxm_get_channel_level answers now, channels 0..3.
std::vector<int> Levels(mivoxm_player* p)
{
    std::vector<int> out;
    for (int c = 0; c < 4; ++c)
        out.push_back(mivoxm_get_channel_level(p, c));
    return out;
}

// mivoxm_prepare_seeking_step between the renders of a play with the program's own mix (a
// gain, a muted channel): every block and its levels are those of the same play without the
// steps, the copies take many steps, and the seeks after them are exact.
TEST(PrepareSeekingStep, LeavesThePlayAsItWasAndMakesTheCopies)
{
    const Bytes song = Song(300);
    Player stepped = Load(song), plain = Load(song);
    for (mivoxm_player* p : {stepped.get(), plain.get()}) {
        ASSERT_EQ(mivoxm_set_gain_millibel(p, -600), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_channel_mute(p, 1, 1), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_repeat(p, -1), MIVOXM_OK);
    }
    int steps = 0, answer = 1;
    double ready = 0, before = 0;
    for (int block = 0; answer == 1 && block < 100000; ++block) {
        ASSERT_TRUE(Render(stepped.get(), 256) == Render(plain.get(), 256)) << "block " << block;
        ASSERT_EQ(Levels(stepped.get()), Levels(plain.get())) << "block " << block;
        answer = mivoxm_prepare_seeking_step(stepped.get(), 2048, &ready);
        steps += answer >= 0 ? 1 : 0;
        ASSERT_EQ(Levels(stepped.get()), Levels(plain.get())) << "levels right after step " << steps;
        ASSERT_GE(ready, before) << "step " << steps;
        before = ready;
    }
    ASSERT_EQ(answer, 0);
    EXPECT_GT(steps, 140); // 300 000 frames, 2048 a step
    EXPECT_EQ(ready, mivoxm_get_duration(stepped.get()));
    ready = -1;
    EXPECT_EQ(mivoxm_prepare_seeking_step(stepped.get(), 2048, &ready), 0); // nothing left
    EXPECT_EQ(ready, mivoxm_get_duration(stepped.get()));
    ASSERT_TRUE(Render(stepped.get(), 4000) == Render(plain.get(), 4000));

    // The seeks play what a straight play plays there, with the program's mix.
    Player mixed = Load(song);
    ASSERT_EQ(mivoxm_set_gain_millibel(mixed.get(), -600), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_channel_mute(mixed.get(), 1, 1), MIVOXM_OK);
    for (std::size_t at : {std::size_t{250001}, std::size_t{3333}, std::size_t{120000}}) {
        ASSERT_EQ(mivoxm_seek_seconds(stepped.get(), double(at) / 22050), MIVOXM_OK);
        ASSERT_EQ(mivoxm_seek_seconds(mixed.get(), double(at) / 22050), MIVOXM_OK);
        EXPECT_TRUE(Render(stepped.get(), 3000) == Render(mixed.get(), 3000)) << at;
    }
}

// A step answers 1 while copies are left; another interpolation starts them afresh (and the
// seeks with it are exact); one step of a huge count makes them all; a seek beyond the copies
// half way through the steps is exact, and the steps go on after it (from its copies).
TEST(PrepareSeekingStep, StartsAfreshForAnotherInterpolationAndMixesWithSeeks)
{
    const Bytes song = Song(400);
    Player p = Load(song);
    double ready = -1;
    EXPECT_EQ(mivoxm_prepare_seeking_step(p.get(), 0, &ready), 1); // 256 frames: no copy but the start's
    EXPECT_EQ(ready, 0.0);
    EXPECT_EQ(mivoxm_prepare_seeking_step(p.get(), 70000, &ready), 1); // a copy spacing or more (24 000 at 4 voices)
    EXPECT_GT(ready, 0.0);
    EXPECT_LT(ready, 70000 / 22050.0);
    EXPECT_EQ(mivoxm_prepare_seeking_step(p.get(), 1 << 30, nullptr), 0);
    ASSERT_EQ(mivoxm_set_interpolation(p.get(), MIVOXM_INTERPOLATION_LINEAR), MIVOXM_OK);
    EXPECT_EQ(mivoxm_prepare_seeking_step(p.get(), 22050, &ready), 1);
    EXPECT_LT(ready, 9.0);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 9.0), MIVOXM_OK); // beyond the copies: renders on
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, 9 * 22050, 3000, MIVOXM_INTERPOLATION_LINEAR));
    int answer = 1;
    for (int k = 0; k < 10000 && answer == 1; ++k)
        answer = mivoxm_prepare_seeking_step(p.get(), 22050, nullptr);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, 9 * 22050 + 3000, 3000, MIVOXM_INTERPOLATION_LINEAR));
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 12.5), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, std::size_t(12.5 * 22050), 3000, MIVOXM_INTERPOLATION_LINEAR));
}

// Steps half way, then the copies of mivoxm_prepare_seeking taken by a seek (another engine):
// the steps have nothing left, and the play and the seeks are exact.
TEST(PrepareSeekingStep, AfterTheThreadsCopiesAreTaken)
{
    const Bytes song = Song(350);
    Player p = Load(song);
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(mivoxm_prepare_seeking_step(p.get(), 3000, nullptr), 1);
    ASSERT_EQ(mivoxm_prepare_seeking(p.get()), MIVOXM_OK);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 2.0), MIVOXM_OK);
    double ready = 0;
    EXPECT_EQ(mivoxm_prepare_seeking_step(p.get(), 3000, &ready), 0);
    EXPECT_EQ(ready, mivoxm_get_duration(p.get()));
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, 2 * 22050, 3000));
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 11.0), MIVOXM_OK);
    EXPECT_TRUE(Render(p.get(), 3000) == Straight(song, 11 * 22050, 3000));
}

// A sound effect playing while the steps run: it neither sounds in them nor advances, so the
// play with the steps is the play without them, effect included.
TEST(PrepareSeekingStep, LeavesTheSoundEffectsAsTheyWere)
{
    const Bytes song = Song(300);
    Player stepped = Load(song), plain = Load(song);
    std::vector<std::int16_t> hum(4000);
    for (std::size_t i = 0; i < hum.size(); ++i)
        hum[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * double(i)));
    for (mivoxm_player* p : {stepped.get(), plain.get()}) {
        ASSERT_EQ(mivoxm_sfx_set_voices(p, 2), MIVOXM_OK);
        const int pcm = mivoxm_sfx_add_pcm_s16(p, hum.data(), hum.size(), 1, 0); // loops
        ASSERT_GT(pcm, 0);
        ASSERT_GT(mivoxm_sfx_play_pcm(p, pcm, 11025.0, 64, 200), 0);
    }
    int answer = 1;
    for (int block = 0; block < 400; ++block) {
        ASSERT_TRUE(Render(stepped.get(), 256) == Render(plain.get(), 256)) << "block " << block;
        if (answer == 1)
            answer = mivoxm_prepare_seeking_step(stepped.get(), 4096, nullptr);
    }
    EXPECT_EQ(answer, 0);
}

} // namespace prepare_test
