// The C interface's hold on the mix (1.1): gain, stereo separation, channel mute and volume,
// the channel level, float output, speed and tempo. Each compared with a render that shows
// the same thing another way: the module changed to match, or the 16-bit samples.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace mix_controls_test {
namespace {

using testing_support::Bytes;
using testing_support::ModBuilder;

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;

std::vector<std::int8_t> Square(std::size_t Length, int Amplitude)
{
    std::vector<std::int8_t> v(Length);
    for (std::size_t i = 0; i < Length; ++i)
        v[i] = static_cast<std::int8_t>(i % 32 < 16 ? Amplitude : -Amplitude);
    return v;
}

// Four channels, the MOD way: 0 and 3 left, 1 and 2 right. Channel 0 holds a looped square
// from row 0, channel 1 a looped sine from row 4 (instrument 2, whose sample volume is
// `Volume1`), channel 2 a note of instrument 1 at row 16; `Drop` leaves a channel's notes out.
Bytes Song(int Volume1 = 64, int Drop = -1, int Amplitude = 20)
{
    ModBuilder b;
    b.SongLength = 1;
    b.AddPattern();
    b.Samples.push_back({Square(256, Amplitude), 0, 64, 0, 128});
    b.Samples.push_back({testing_support::Sine8(256, 32, Amplitude), 0, Volume1, 0, 128});
    if (Drop != 0)
        b.Cell(0, 0, 0) = {428, 1, 0, 0};
    if (Drop != 1)
        b.Cell(0, 4, 1) = {320, 2, 0, 0};
    if (Drop != 2)
        b.Cell(0, 16, 2) = {214, 1, 0, 0};
    return b.Build();
}

Player Load(const Bytes& Module, int Channels = 2)
{
    Player p(mivoxm_create(44100, Channels));
    EXPECT_EQ(mivoxm_load_memory(p.get(), Module.data(), Module.size()), MIVOXM_OK);
    return p;
}

template <typename T = std::int16_t>
std::vector<T> Render(mivoxm_player* p, std::size_t Frames, int Channels = 2)
{
    std::vector<T> out(Frames * static_cast<std::size_t>(Channels));
    std::size_t n;
    if constexpr (std::is_same_v<T, float>)
        n = mivoxm_render_float(p, out.data(), Frames);
    else
        n = mivoxm_render_s16(p, out.data(), Frames);
    out.resize(n * static_cast<std::size_t>(Channels));
    return out;
}

int Peak(const std::vector<std::int16_t>& v)
{
    int peak = 0;
    for (std::int16_t s : v)
        peak = std::max(peak, std::abs(int{s}));
    return peak;
}

constexpr std::size_t kSongFrames = 64 * 6 * 882;

} // namespace

TEST(MixControls, DefaultsSetExplicitlyLeaveTheBytesAsTheyWere)
{
    // Every control at its default, set on purpose, against a player never told anything.
    const Bytes song = Song();
    Player plain = Load(song);
    Player set = Load(song);
    ASSERT_EQ(mivoxm_set_gain_millibel(set.get(), 0), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_stereo_separation(set.get(), 100), MIVOXM_OK);
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(mivoxm_set_channel_volume(set.get(), c, 64), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_channel_mute(set.get(), c, 1), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_channel_mute(set.get(), c, 0), MIVOXM_OK);
    }
    const auto expected = Render(plain.get(), kSongFrames);
    EXPECT_EQ(expected.size(), 2 * kSongFrames);
    EXPECT_TRUE(Render(set.get(), kSongFrames) == expected);
}

TEST(MixControls, SeparationZeroIsMonoAndTheOthersScaleTheSidesDifference)
{
    const Bytes song = Song();
    Player wide = Load(song);
    const auto base = Render(wide.get(), kSongFrames);
    for (int separation : {0, 50, 200}) {
        Player p = Load(song);
        ASSERT_EQ(mivoxm_set_stereo_separation(p.get(), separation), MIVOXM_OK);
        const auto got = Render(p.get(), kSongFrames);
        ASSERT_EQ(got.size(), base.size());
        int worst = 0;
        bool differs = false;
        for (std::size_t i = 0; i < got.size(); i += 2) {
            if (separation == 0) {
                ASSERT_EQ(got[i], got[i + 1]) << "frame " << i / 2;
            }
            // The mean stays, the difference scales (each side truncated once: a unit or two).
            const int sum = got[i] + got[i + 1], baseSum = base[i] + base[i + 1];
            const int diff = got[i] - got[i + 1], baseDiff = base[i] - base[i + 1];
            worst = std::max({worst, std::abs(sum - baseSum), std::abs(diff * 100 - baseDiff * separation) / 100});
            differs |= got[i] != base[i];
        }
        EXPECT_LE(worst, 3) << separation;
        EXPECT_TRUE(differs) << separation;
    }
    // A mono player has no sides: the setting changes nothing.
    Player mono = Load(song, 1);
    Player monoZero = Load(song, 1);
    ASSERT_EQ(mivoxm_set_stereo_separation(monoZero.get(), 0), MIVOXM_OK);
    EXPECT_TRUE(Render(mono.get(), kSongFrames, 1) == Render(monoZero.get(), kSongFrames, 1));
}

TEST(MixControls, MuteSilencesExactlyThatChannel)
{
    for (int channel : {0, 1, 2}) {
        Player muted = Load(Song());
        ASSERT_EQ(mivoxm_get_channel_level(muted.get(), channel), 0); // measure from here on
        ASSERT_EQ(mivoxm_set_channel_mute(muted.get(), channel, 1), MIVOXM_OK);
        Player without = Load(Song(64, channel));
        const auto got = Render(muted.get(), kSongFrames);
        EXPECT_TRUE(got == Render(without.get(), kSongFrames)) << "channel " << channel;
        EXPECT_EQ(mivoxm_get_channel_level(muted.get(), channel), 0) << channel;
        EXPECT_GT(mivoxm_get_channel_level(muted.get(), channel == 0 ? 1 : 0), 0) << channel;
        mivoxm_channel_state state{};
        ASSERT_EQ(mivoxm_get_channel_state(muted.get(), channel, &state), MIVOXM_OK);
        EXPECT_EQ(state.final_volume, 0);
        // Rewinding keeps the mute; a load lifts it.
        ASSERT_EQ(mivoxm_rewind(muted.get()), MIVOXM_OK);
        EXPECT_TRUE(Render(muted.get(), kSongFrames) == got) << channel;
        const Bytes song = Song();
        ASSERT_EQ(mivoxm_load_memory(muted.get(), song.data(), song.size()), MIVOXM_OK);
        Player plain = Load(song);
        EXPECT_TRUE(Render(muted.get(), kSongFrames) == Render(plain.get(), kSongFrames)) << channel;
    }
}

TEST(MixControls, ChannelVolumeActsAsTheSongsOwnVolumeWould)
{
    // Channel volume 32 on channel 1 against its sample stored at volume 32: the same
    // integer steps, so the same bytes; volume 0 against its notes left out.
    Player p = Load(Song());
    ASSERT_EQ(mivoxm_set_channel_volume(p.get(), 1, 32), MIVOXM_OK);
    Player stored = Load(Song(32));
    EXPECT_TRUE(Render(p.get(), kSongFrames) == Render(stored.get(), kSongFrames));

    Player zero = Load(Song());
    ASSERT_EQ(mivoxm_set_channel_volume(zero.get(), 1, 0), MIVOXM_OK);
    Player without = Load(Song(64, 1));
    EXPECT_TRUE(Render(zero.get(), kSongFrames) == Render(without.get(), kSongFrames));
}

TEST(MixControls, GainScalesTheAmplitude)
{
    const Bytes song = Song();
    Player base = Load(song);
    const int reference = Peak(Render(base.get(), kSongFrames));
    ASSERT_GT(reference, 1000);
    ASSERT_LT(reference, 14000); // room for +600 without clipping
    const struct {
        int Millibel;
        double Ratio;
    } cases[] = {{-600, 0.5}, {-1200, 0.25}, {-2000, 0.1}, {600, 2.0}, {-10000, 0.0}};
    for (const auto& c : cases) {
        Player p = Load(song);
        ASSERT_EQ(mivoxm_set_gain_millibel(p.get(), c.Millibel), MIVOXM_OK);
        const int peak = Peak(Render(p.get(), kSongFrames));
        EXPECT_NEAR(peak, c.Ratio * reference, 0.02 * reference + 2) << c.Millibel;
    }
    // Gain and separation belong to the player: set before a load, they hold for the song.
    Player early(mivoxm_create(44100, 2));
    ASSERT_EQ(mivoxm_set_gain_millibel(early.get(), -600), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_stereo_separation(early.get(), 0), MIVOXM_OK);
    ASSERT_EQ(mivoxm_load_memory(early.get(), song.data(), song.size()), MIVOXM_OK);
    Player late = Load(song);
    ASSERT_EQ(mivoxm_set_gain_millibel(late.get(), -600), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_stereo_separation(late.get(), 0), MIVOXM_OK);
    const auto quiet = Render(early.get(), kSongFrames);
    EXPECT_TRUE(quiet == Render(late.get(), kSongFrames));
    EXPECT_LT(Peak(quiet), reference * 6 / 10);
}

TEST(MixControls, LevelMeasuresTheSoundOfEachChannel)
{
    // Channel 0 alone (the others dropped): its level is the peak of the left side, which
    // only it feeds; a channel without notes reads 0.
    ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({Square(256, 100), 0, 64, 0, 128});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    Player p = Load(b.Build());
    ASSERT_EQ(mivoxm_set_interpolation(p.get(), MIVOXM_INTERPOLATION_LINEAR), MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_channel_level(p.get(), 0), 0); // the first question starts the measuring
    Render(p.get(), 882 * 6); // past the note's start and its ramp
    const auto block = Render(p.get(), 2048);
    int left = 0;
    for (std::size_t i = 0; i < block.size(); i += 2)
        left = std::max(left, std::abs(int{block[i]}));
    ASSERT_GT(left, 1000);
    const int level = mivoxm_get_channel_level(p.get(), 0);
    EXPECT_NEAR(level, left, left / 20);
    EXPECT_EQ(mivoxm_get_channel_level(p.get(), 1), 0);
    // Half the channel volume, half the level, from the next tick's ramp on.
    ASSERT_EQ(mivoxm_set_channel_volume(p.get(), 0, 32), MIVOXM_OK);
    Render(p.get(), 882 * 2);
    Render(p.get(), 2048);
    EXPECT_NEAR(mivoxm_get_channel_level(p.get(), 0), level / 2, level / 20);
}

TEST(MixControls, FloatIsTheSixteenBitPathBeforeClipping)
{
    // The quiet song never clips; the loud one at +600 mB saturates the 16-bit path in places.
    for (const auto& [song, gain] : {std::pair{Song(), 0}, std::pair{Song(64, -1, 100), 600}}) {
        Player s16 = Load(song);
        Player f32 = Load(song);
        ASSERT_EQ(mivoxm_set_gain_millibel(s16.get(), gain), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_gain_millibel(f32.get(), gain), MIVOXM_OK);
        const auto a = Render(s16.get(), kSongFrames);
        const auto b = Render<float>(f32.get(), kSongFrames);
        ASSERT_EQ(a.size(), b.size());
        std::size_t clipped = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const float scaled = b[i] * 32768.0f;
            if (a[i] == 32767 || a[i] == -32768) {
                ++clipped;
                ASSERT_GE(std::abs(scaled), std::abs(static_cast<float>(a[i]))) << i;
            } else {
                ASSERT_EQ(scaled, static_cast<float>(a[i])) << i;
            }
        }
        if (gain == 0)
            EXPECT_EQ(clipped, 0u);
        else
            EXPECT_GT(clipped, 0u);
    }
}

TEST(MixControls, SpeedAndTempoFollowThePlay)
{
    ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({Square(64, 40), 0, 64, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0xF, 3};
    b.Cell(0, 2, 1) = {0, 0, 0xF, 150};
    Player p = Load(b.Build());
    int speed = 0, tempo = 0;
    ASSERT_EQ(mivoxm_get_speed_tempo(p.get(), &speed, &tempo), MIVOXM_OK);
    EXPECT_EQ(speed, 6);
    EXPECT_EQ(tempo, 125);
    Render(p.get(), 100); // row 0: speed 3
    ASSERT_EQ(mivoxm_get_speed_tempo(p.get(), &speed, &tempo), MIVOXM_OK);
    EXPECT_EQ(speed, 3);
    EXPECT_EQ(tempo, 125);
    Render(p.get(), 882 * 3 * 2); // into row 2: tempo 150
    ASSERT_EQ(mivoxm_get_speed_tempo(p.get(), &speed, &tempo), MIVOXM_OK);
    EXPECT_EQ(speed, 3);
    EXPECT_EQ(tempo, 150);
}

TEST(MixControls, RealFilesKeepTheirBytesWithEveryControlAtItsDefault)
{
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "ZORVIK_REAL_MODULES names no folder of modules: real files not tested";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Player plain = Load(file);
        Player set = Load(file);
        mivoxm_module_info info{};
        ASSERT_EQ(mivoxm_get_module_info(set.get(), &info), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_gain_millibel(set.get(), 0), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_stereo_separation(set.get(), 100), MIVOXM_OK);
        for (int c = 0; c < info.channels; ++c)
            ASSERT_EQ(mivoxm_set_channel_volume(set.get(), c, 64), MIVOXM_OK);
        constexpr std::size_t kFrames = 44100 * 10;
        EXPECT_TRUE(Render(plain.get(), kFrames) == Render(set.get(), kFrames)) << e.path();
        // Separation 0 makes every real file mono, frame for frame.
        Player mono = Load(file);
        ASSERT_EQ(mivoxm_set_stereo_separation(mono.get(), 0), MIVOXM_OK);
        const auto m = Render(mono.get(), kFrames);
        for (std::size_t i = 0; i < m.size(); i += 2)
            ASSERT_EQ(m[i], m[i + 1]) << e.path() << " frame " << i / 2;
    }
}

} // namespace mix_controls_test
