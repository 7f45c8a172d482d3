// Sound effects on voices beside the song (1.2): mixed alike however the render is cut, level
// and panning as asked, untouched by seeks, rewinds and the seek copies' hand-over, ended by
// stop, fade, their envelope, a load or their PCM's removal; the song alone when none sounds.
// And the fade across a seek: off changes nothing, on the waveform does not jump.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace sound_effects_test {
namespace {

using testing_support::Bytes;
using testing_support::ModBuilder;

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;

constexpr int kRate = 44100;

// A MOD whose channel 0 plays a looped sine from row 0 and channel 1 another from row 8 (Notes
// false: the same samples, no notes: a silent song). Sample 1 a sine, sample 2 a square.
Bytes Song(bool Notes = true)
{
    ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(256, 32, 100), 0, 64, 0, 128});
    std::vector<std::int8_t> square(256);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = static_cast<std::int8_t>(i % 64 < 32 ? 90 : -90);
    b.Samples.push_back({square, 0, 48, 0, 1});
    if (Notes) {
        b.Cell(0, 0, 0) = {428, 1, 0, 0};
        b.Cell(0, 8, 1) = {320, 1, 0, 0};
        b.Cell(0, 24, 0) = {254, 2, 0, 0};
    }
    return b.Build();
}

Player Load(const Bytes& Module, int Channels = 2)
{
    Player p(mivoxm_create(kRate, Channels));
    EXPECT_EQ(mivoxm_load_memory(p.get(), Module.data(), Module.size()), MIVOXM_OK);
    mivoxm_set_repeat(p.get(), -1);
    return p;
}

// Renders Frames frames in blocks of Block (0: one call), appended to Out.
void Render(mivoxm_player* p, std::size_t Frames, std::size_t Block, std::vector<std::int16_t>& Out)
{
    std::vector<std::int16_t> buffer(2 * Frames);
    std::size_t done = 0;
    while (done < Frames) {
        const std::size_t n = Block == 0 ? Frames - done : std::min(Block, Frames - done);
        ASSERT_EQ(mivoxm_render_s16(p, buffer.data() + 2 * done, n), n);
        done += n;
    }
    Out.insert(Out.end(), buffer.begin(), buffer.end());
}

std::vector<std::int16_t> Sine16(std::size_t Frames, double Period, double Amplitude)
{
    std::vector<std::int16_t> v(Frames);
    for (std::size_t i = 0; i < Frames; ++i)
        v[i] = static_cast<std::int16_t>(std::lround(Amplitude * std::sin(6.283185307179586 * double(i) / Period)));
    return v;
}

// A game's few seconds: effects started, faded and stopped between renders, a seek among them.
// Step k renders Frames[k] frames in blocks of Block, then runs Calls[k].
std::vector<std::int16_t> GameSeconds(std::size_t Block, bool Effects = true)
{
    Player p = Load(Song());
    EXPECT_EQ(mivoxm_sfx_set_voices(p.get(), 4), MIVOXM_OK);
    const std::vector<std::int16_t> hum = Sine16(441, 441.0 / 3, 12000);  // three periods, looped
    std::vector<float> chirp(3000);                                        // stereo, once
    for (std::size_t i = 0; i < chirp.size(); ++i)
        chirp[i] = 0.4f * std::sin(0.0005f * float(i * i) / 2) * (i % 2 ? 1.0f : -0.5f);
    const int humId = mivoxm_sfx_add_pcm_s16(p.get(), hum.data(), hum.size(), 1, 0);
    const int chirpId = mivoxm_sfx_add_pcm_float(p.get(), chirp.data(), chirp.size() / 2, 2, -1);
    EXPECT_GT(humId, 0);
    EXPECT_GT(chirpId, 0);
    int hum1 = 0;
    const std::vector<std::pair<std::size_t, std::function<void()>>> steps = {
        {1000, [&] { hum1 = Effects ? mivoxm_sfx_play_pcm(p.get(), humId, 22050.0, 40, 60) : 0; }},
        {3001, [&] { if (Effects) mivoxm_sfx_play_instrument(p.get(), 2, 37, 64, 200); }},
        {777, [&] { if (Effects) mivoxm_sfx_play_pcm(p.get(), chirpId, 31000.5, 64, 128); }},
        {9000, [&] { mivoxm_seek_seconds(p.get(), 2.5); }},
        {4410, [&] { if (Effects) mivoxm_sfx_fade(p.get(), hum1, 300); }},
        {5000, [&] { if (Effects) mivoxm_sfx_play_sample(p.get(), 1, 0, 61, 50, 0); }},
        {12345, [&] { mivoxm_sfx_stop(p.get(), MIVOXM_SFX_ALL); }},
        {3000, [] {}},
    };
    std::vector<std::int16_t> out;
    for (const auto& [frames, call] : steps) {
        Render(p.get(), frames, Block, out);
        call();
    }
    return out;
}

TEST(SoundEffects, MixedAlikeHoweverTheRenderIsCut)
{
    const std::vector<std::int16_t> whole = GameSeconds(0);
    for (const std::size_t block : {1u, 7u, 64u, 441u, 1000u, 4096u})
        EXPECT_EQ(GameSeconds(block), whole) << "blocks of " << block;
    // The effects are heard: the song alone differs while they sound, and only then.
    const std::vector<std::int16_t> song = GameSeconds(0, false);
    ASSERT_EQ(song.size(), whole.size());
    EXPECT_TRUE(std::equal(song.begin(), song.begin() + 2 * 1000, whole.begin()));
    EXPECT_FALSE(std::equal(song.begin() + 2 * 1000, song.begin() + 2 * 4000, whole.begin() + 2 * 1000));
    EXPECT_TRUE(std::equal(song.end() - 2 * 2000, song.end(), whole.end() - 2 * 2000)) << "stopped";
}

// With voices made and PCM handed in but no effect sounding, the song and its seeks are byte
// for byte what they are without them.
TEST(SoundEffects, TheSongAloneWhenNoEffectSounds)
{
    auto run = [](bool Voices) {
        Player p = Load(Song());
        if (Voices) {
            EXPECT_EQ(mivoxm_sfx_set_voices(p.get(), MIVOXM_SFX_MAX_VOICES), MIVOXM_OK);
            const std::vector<std::int16_t> pcm = Sine16(100, 20, 9000);
            EXPECT_GT(mivoxm_sfx_add_pcm_s16(p.get(), pcm.data(), pcm.size(), 1, 0), 0);
        }
        std::vector<std::int16_t> out;
        for (const double t : {3.0, 0.5, 6.25, 1.0}) {
            Render(p.get(), 3000, 1024, out);
            EXPECT_EQ(mivoxm_seek_seconds(p.get(), t), MIVOXM_OK);
        }
        EXPECT_EQ(mivoxm_seek_order_row(p.get(), 0, 16), MIVOXM_OK);
        Render(p.get(), 5000, 0, out);
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

// Level and panning: a constant PCM value at the output rate (read as it is), in a silent song.
TEST(SoundEffects, VolumeAndPanningAsAsked)
{
    const std::vector<std::int16_t> dc(1000, 16000);
    const struct {
        int Volume, Panning;
        int Left, Right; // the steady output
    } cases[] = {
        {64, 0, 16000, 0},
        {64, 255, 0, 15937}, // 255/256 of it: the song's own panning law
        {32, 0, 8000, 0},
        {64, 128, 7968, 8000}, // 127/255 and 128/256 of it
        {0, 128, 0, 0},
    };
    for (const auto& c : cases) {
        Player p = Load(Song(false));
        mivoxm_set_interpolation(p.get(), MIVOXM_INTERPOLATION_NONE);
        ASSERT_EQ(mivoxm_sfx_set_voices(p.get(), 1), MIVOXM_OK);
        const int pcm = mivoxm_sfx_add_pcm_s16(p.get(), dc.data(), dc.size(), 1, 0);
        ASSERT_GT(mivoxm_sfx_play_pcm(p.get(), pcm, kRate, c.Volume, c.Panning), 0);
        std::vector<std::int16_t> out;
        Render(p.get(), 2000, 0, out);
        EXPECT_LE(std::abs(out[0]), std::abs(c.Left) / 100 + 1) << "ramped in from silence";
        EXPECT_NEAR(out[2 * 1500], c.Left, 8) << c.Volume << " " << c.Panning;
        EXPECT_NEAR(out[2 * 1500 + 1], c.Right, 8) << c.Volume << " " << c.Panning;
    }
    // Mono: the whole value.
    Player mono = Load(Song(false), 1);
    mivoxm_set_interpolation(mono.get(), MIVOXM_INTERPOLATION_NONE);
    ASSERT_EQ(mivoxm_sfx_set_voices(mono.get(), 1), MIVOXM_OK);
    ASSERT_GT(mivoxm_sfx_play_pcm(mono.get(), mivoxm_sfx_add_pcm_s16(mono.get(), dc.data(), dc.size(), 1, 0), kRate, 64, 0), 0);
    std::vector<std::int16_t> one(2000);
    ASSERT_EQ(mivoxm_render_s16(mono.get(), one.data(), 2000), 2000u);
    EXPECT_NEAR(one[1500], 16000, 8);
}

int ZeroCrossings(const std::vector<std::int16_t>& Out, std::size_t From, std::size_t To, int Side)
{
    int n = 0;
    for (std::size_t i = From + 1; i < To; ++i)
        n += (Out[2 * (i - 1) + Side] < 0) != (Out[2 * i + Side] < 0);
    return n;
}

// A module's instrument at a note as its patterns play it: C-4 at the sample's rate in a MOD,
// C-5 an octave up; a MOD instrument is its sample, so both calls sound alike.
TEST(SoundEffects, TheModulesInstrumentsAtTheirNotes)
{
    auto play = [](bool Instrument, int Note) {
        Player p = Load(Song(false));
        EXPECT_EQ(mivoxm_sfx_set_voices(p.get(), 2), MIVOXM_OK);
        const int id = Instrument ? mivoxm_sfx_play_instrument(p.get(), 1, Note, 64, 0)
                                  : mivoxm_sfx_play_sample(p.get(), 1, 0, Note, 64, 0);
        EXPECT_GT(id, 0);
        std::vector<std::int16_t> out;
        Render(p.get(), kRate, 0, out);
        return out;
    };
    const std::vector<std::int16_t> c4 = play(true, 49);
    EXPECT_EQ(play(false, 49), c4);
    // A 32-value period at 8363 Hz: 8363 / 32 periods a second, two crossings each.
    EXPECT_NEAR(ZeroCrossings(c4, 0, kRate, 0), 2 * 8363 / 32, 4);
    EXPECT_NEAR(ZeroCrossings(play(true, 61), 0, kRate, 0), 2 * 2 * 8363 / 32, 4);
    EXPECT_EQ(ZeroCrossings(c4, 0, kRate, 1), 0) << "panned hard left";
}

// In IT, C-5 plays a sample at its C5 speed, and an instrument's keyboard may play another
// note for a key (here key C-5 plays C-6).
TEST(SoundEffects, ImpulseTrackerNotesAndKeyboards)
{
    testing_support::ItBuilder b;
    b.AddPattern();
    testing_support::ItSample s;
    s.Bits16 = true;
    for (int i = 0; i < 32; ++i)
        s.Values.push_back(static_cast<std::int16_t>(i < 16 ? 12000 : -12000));
    s.C5Speed = 16000; // 500 periods a second at C-5
    s.Loop = true;
    s.LoopEnd = 32;
    b.Samples.push_back(s);
    testing_support::ItInstrument plain, transposing;
    transposing.Keyboard[60] = {72, 1};
    b.Instruments = {plain, transposing};
    const Bytes it = b.Build();
    auto crossings = [&](int Instrument, int Sample, int Note) {
        Player p = Load(it);
        EXPECT_EQ(mivoxm_sfx_set_voices(p.get(), 1), MIVOXM_OK);
        const int id = Sample < 0 ? mivoxm_sfx_play_instrument(p.get(), Instrument, Note, 64, 0)
                                  : mivoxm_sfx_play_sample(p.get(), Instrument, Sample, Note, 64, 0);
        EXPECT_GT(id, 0) << Instrument << " " << Note;
        std::vector<std::int16_t> out;
        Render(p.get(), kRate, 0, out);
        return ZeroCrossings(out, 0, kRate, 0);
    };
    EXPECT_NEAR(crossings(1, -1, 61), 1000, 4);
    EXPECT_NEAR(crossings(1, -1, 49), 500, 4);
    EXPECT_NEAR(crossings(2, -1, 61), 2000, 4);
    EXPECT_NEAR(crossings(2, -1, 62), 1000 * std::pow(2.0, 1 / 12.0), 4) << "other keys as they are";
}

// An XM instrument's volume envelope runs on the effect's own ticks (50 a second) and ends it.
TEST(SoundEffects, AnInstrumentsEnvelopeEndsIt)
{
    testing_support::XmBuilder b;
    b.AddPattern();
    testing_support::XmInstrument in;
    testing_support::XmSample s;
    for (int i = 0; i < 64; ++i)
        s.Values.push_back(static_cast<std::int16_t>(i % 16 < 8 ? 100 : -100));
    s.LoopType = 1;
    s.LoopLength = 64;
    in.Samples.push_back(s);
    in.Volume.Points = {{0, 64}, {10, 0}}; // to silence in ten ticks: 0.2 s
    in.Volume.Type = 1;
    b.Instruments.push_back(in);
    b.Speed = 3, b.Tempo = 250; // the song's ticks are four times as fast: not the effect's
    const Bytes xm = b.Build();
    Player p = Load(xm);
    ASSERT_EQ(mivoxm_sfx_set_voices(p.get(), 1), MIVOXM_OK);
    const int id = mivoxm_sfx_play_instrument(p.get(), 1, 49, 64, 128);
    ASSERT_GT(id, 0);
    std::vector<std::int16_t> out;
    Render(p.get(), kRate / 10, 0, out);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), id), 1);
    Render(p.get(), kRate / 5, 0, out);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), id), 0);
    auto peak = [&](std::size_t From, std::size_t To) {
        int m = 0;
        for (std::size_t i = 2 * From; i < 2 * To; ++i)
            m = std::max(m, std::abs(int(out[i])));
        return m;
    };
    // Eight ticks on, the envelope is at a fifth.
    EXPECT_GT(peak(0, kRate / 50), 3 * peak(8 * kRate / 50, 9 * kRate / 50));
    EXPECT_EQ(peak(kRate / 5 + kRate / 50, 3 * kRate / 10), 0) << "silent once the envelope is at 0";
}

// Stop ends an effect within the volume ramp, a fade in its time; later calls with its id do
// nothing; with every voice busy the oldest is taken.
TEST(SoundEffects, StopFadeAndTheOldestTaken)
{
    Player p = Load(Song(false));
    ASSERT_EQ(mivoxm_sfx_set_voices(p.get(), 2), MIVOXM_OK);
    const std::vector<std::int16_t> hum = Sine16(300, 100, 15000);
    const int pcm = mivoxm_sfx_add_pcm_s16(p.get(), hum.data(), hum.size(), 1, 0);
    const int a = mivoxm_sfx_play_pcm(p.get(), pcm, kRate, 64, 0);
    const int b = mivoxm_sfx_play_pcm(p.get(), pcm, kRate, 64, 255);
    std::vector<std::int16_t> out;
    Render(p.get(), 1000, 0, out);
    const int c = mivoxm_sfx_play_pcm(p.get(), pcm, kRate, 64, 255);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), a), 0) << "the oldest, taken";
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), b), 1);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), c), 1);
    EXPECT_NE(a, c);
    EXPECT_EQ(mivoxm_sfx_stop(p.get(), a), MIVOXM_OK) << "an ended play's id does nothing";
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), c), 1);

    out.clear();
    ASSERT_EQ(mivoxm_sfx_stop(p.get(), b), MIVOXM_OK);
    ASSERT_EQ(mivoxm_sfx_fade(p.get(), c, 100), MIVOXM_OK);
    Render(p.get(), 200, 0, out);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), b), 0) << "within the 128-frame ramp";
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), c), 1);
    Render(p.get(), kRate / 10 + kRate / 50, 0, out);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), c), 0);
    // The fade falls all the way: each 20 ms quieter than the one before.
    int last = 1 << 20;
    for (std::size_t t = 0; t + 882 <= 4410; t += 882) {
        int m = 0;
        for (std::size_t i = t; i < t + 882; ++i)
            m = std::max(m, std::abs(int(out[2 * i + 1])));
        EXPECT_LT(m, last) << t;
        last = m;
    }
    for (std::size_t i = 2 * 4410 + 2 * 882; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

// Seeks, rewinds, subsong choices and the hand-over to the copies made ahead leave effects be:
// in a silent song, the output is the effects' alone, as without them.
TEST(SoundEffects, SeeksAndRewindsLeaveThemBe)
{
    const Bytes module = Song(false);
    auto run = [&](bool Jumps) {
        Player p = Load(module);
        EXPECT_EQ(mivoxm_sfx_set_voices(p.get(), 3), MIVOXM_OK);
        const std::vector<std::int16_t> hum = Sine16(441, 147, 10000);
        EXPECT_GT(mivoxm_sfx_play_pcm(p.get(), mivoxm_sfx_add_pcm_s16(p.get(), hum.data(), hum.size(), 1, 0), 30000, 50, 90), 0);
        const int note = mivoxm_sfx_play_instrument(p.get(), 1, 37, 64, 170);
        EXPECT_GT(note, 0);
        if (Jumps) { // its engine is taken at the next seek
            EXPECT_EQ(mivoxm_prepare_seeking(p.get()), MIVOXM_OK);
        }
        std::vector<std::int16_t> out;
        for (int k = 0; k < 6; ++k) {
            Render(p.get(), 2500, 700, out);
            if (!Jumps)
                continue;
            switch (k) {
            case 0: EXPECT_EQ(mivoxm_seek_seconds(p.get(), 4.0), MIVOXM_OK); break;
            case 1: EXPECT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK); break;
            case 2: EXPECT_EQ(mivoxm_seek_order_row(p.get(), 0, 40), MIVOXM_OK); break;
            case 3: EXPECT_EQ(mivoxm_select_subsong(p.get(), 0), MIVOXM_OK); break;
            default: EXPECT_EQ(mivoxm_seek_order(p.get(), 0), MIVOXM_OK); break;
            }
        }
        EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), note), 1);
        return out;
    };
    const std::vector<std::int16_t> plain = run(false);
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0), static_cast<long>(plain.size()));
    EXPECT_EQ(run(true), plain);
}

// A load ends the effects of the module's samples and keeps those of handed-in PCM; removing
// PCM ends its effects.
TEST(SoundEffects, LoadsAndRemovalsEndWhatTheyTakeAway)
{
    const Bytes module = Song(false);
    Player p = Load(module);
    ASSERT_EQ(mivoxm_sfx_set_voices(p.get(), 4), MIVOXM_OK);
    const std::vector<std::int16_t> hum = Sine16(200, 50, 8000);
    const int pcm = mivoxm_sfx_add_pcm_s16(p.get(), hum.data(), hum.size(), 1, 0);
    const int sample = mivoxm_sfx_play_sample(p.get(), 1, 0, 49, 64, 128);
    const int own = mivoxm_sfx_play_pcm(p.get(), pcm, kRate, 64, 128);
    std::vector<std::int16_t> out;
    Render(p.get(), 500, 0, out);
    ASSERT_EQ(mivoxm_load_memory(p.get(), module.data(), module.size()), MIVOXM_OK);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), sample), 0);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), own), 1);
    Render(p.get(), 500, 0, out);
    EXPECT_NE(out.back(), 0);
    ASSERT_EQ(mivoxm_sfx_remove_pcm(p.get(), pcm), MIVOXM_OK);
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), own), 0);
    EXPECT_EQ(mivoxm_sfx_play_pcm(p.get(), pcm, kRate, 64, 128), MIVOXM_E_INVALID_ARGUMENT);
    out.clear();
    Render(p.get(), 500, 0, out);
    EXPECT_EQ(std::count(out.begin() + 400, out.end(), 0), static_cast<long>(out.size()) - 400);
}

// The fade across a seek. Off (the default, or set back to 0), the output is byte for byte that
// of a player never told; on, the waveform does not jump at a seek, and after the fade the
// output is the straight play's again.
TEST(SeekFade, OffChangesNothingOnTheWaveformDoesNotJump)
{
    const Bytes module = Song();
    auto run = [&](int FadeMs, int After = -1) {
        Player p = Load(module);
        if (FadeMs >= 0) {
            EXPECT_EQ(mivoxm_set_seek_fade(p.get(), FadeMs), MIVOXM_OK);
        }
        if (After >= 0) {
            EXPECT_EQ(mivoxm_set_seek_fade(p.get(), After), MIVOXM_OK);
        }
        std::vector<std::int16_t> out;
        Render(p.get(), 20000, 0, out);
        EXPECT_EQ(mivoxm_seek_seconds(p.get(), 1.23), MIVOXM_OK);
        Render(p.get(), 3000, 500, out);
        EXPECT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
        Render(p.get(), 3000, 0, out);
        return out;
    };
    const std::vector<std::int16_t> plain = run(-1);
    EXPECT_EQ(run(20, 0), plain);
    EXPECT_EQ(run(0), plain);

    // Left channel's largest step between two frames in [From, To).
    auto jump = [](const std::vector<std::int16_t>& Out, std::size_t From, std::size_t To) {
        int m = 0;
        for (std::size_t i = From + 1; i < To; ++i)
            m = std::max({m, std::abs(Out[2 * i] - Out[2 * i - 2]), std::abs(Out[2 * i + 1] - Out[2 * i - 1])});
        return m;
    };
    const int natural = jump(plain, 1, 20000); // the song's own steps
    const int seekJump = std::max(jump(plain, 19999, 20001), jump(plain, 22999, 23001));
    ASSERT_GT(seekJump, 4 * natural) << "the seeks must jump for the test to tell";
    const int fadeFrames = 5 * kRate / 1000;
    const std::vector<std::int16_t> faded = run(5);
    const int bound = natural + 2 * 32768 / fadeFrames + 2;
    EXPECT_LE(jump(faded, 19990, 20000 + fadeFrames + 10), bound);
    EXPECT_LE(jump(faded, 22990, 23000 + fadeFrames + 10), bound);
    // Before the seek the same; after the fade, the straight play's output again.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 2 * 20000, faded.begin()));
    EXPECT_TRUE(std::equal(plain.begin() + 2 * (20000 + fadeFrames), plain.begin() + 2 * 23000,
                           faded.begin() + 2 * (20000 + fadeFrames)));
    EXPECT_FALSE(std::equal(plain.begin() + 2 * 20000, plain.begin() + 2 * (20000 + fadeFrames),
                            faded.begin() + 2 * 20000));
}

} // namespace
} // namespace sound_effects_test
