// Tempo and pitch factors: rows at the frames the factor's tick length puts them, from the
// next tick on; the pitch moves and the tempo does not; a seek with factors set renders as a
// straight play with them; the unit factors leave every byte as it was.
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
#include <string>
#include <vector>

namespace tempo_pitch_test {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

// One pattern at speed 6, tempo 125 (882 frames a tick at 44100 Hz): a looped sine on channel 0
// from row 0, a second note on channel 1 at row 8, a slide on row 16.
Bytes Song()
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    b.Cell(0, 8, 1) = {320, 1, 0, 0};
    b.Cell(0, 16, 1) = {0, 0, 0x1, 0x04};
    return b.Build();
}

Player Load(double Tempo = 1.0, double Pitch = 1.0)
{
    const Bytes song = Song();
    Player p(mivoxm_create(44100, 2));
    EXPECT_EQ(mivoxm_load_memory(p.get(), song.data(), song.size()), MIVOXM_OK);
    EXPECT_EQ(mivoxm_set_tempo_factor(p.get(), Tempo), MIVOXM_OK);
    EXPECT_EQ(mivoxm_set_pitch_factor(p.get(), Pitch), MIVOXM_OK);
    return p;
}

std::vector<std::int16_t> Render(mivoxm_player* p, std::size_t Frames)
{
    std::vector<std::int16_t> out(2 * Frames);
    out.resize(2 * mivoxm_render_s16(p, out.data(), Frames));
    return out;
}

// The frames the rows start at, over the whole song, rendered in calls of 1000.
std::vector<long long> RowStarts(mivoxm_player* p)
{
    std::vector<long long> starts;
    std::vector<std::int16_t> buffer(2000);
    long long at = 0;
    for (;;) {
        const std::size_t n = mivoxm_render_s16(p, buffer.data(), 1000);
        mivoxm_event e[16];
        const int count = mivoxm_get_events(p, e, 16);
        for (int i = 0; i < count && i < 16; ++i)
            if (e[i].type == MIVOXM_EVENT_ROW)
                starts.push_back(at + e[i].frame);
        at += static_cast<long long>(n);
        if (n < 1000)
            return starts;
    }
}

// Sign changes of the left channel: twice the sine's cycles.
int Crossings(const std::vector<std::int16_t>& Samples)
{
    int n = 0;
    for (std::size_t i = 2; i < Samples.size(); i += 2)
        n += (Samples[i - 2] < 0) != (Samples[i] < 0);
    return n;
}

TEST(TempoPitch, RowsStartWhereTheFactorsTickLengthPutsThem)
{
    const struct {
        double Factor;
        long long Tick; // frames: 882 / factor, rounded down as ticks are
    } cases[] = {{1.0, 882}, {2.0, 441}, {0.5, 1764}, {1.5, 588}, {4.0, 220}, {0.25, 3528}};
    for (const auto& c : cases) {
        Player p = Load(c.Factor);
        EXPECT_EQ(mivoxm_get_duration(p.get()), double(64 * 6 * c.Tick) / 44100) << c.Factor;
        const std::vector<long long> starts = RowStarts(p.get());
        ASSERT_EQ(starts.size(), 64u) << c.Factor;
        for (std::size_t r = 0; r < starts.size(); ++r)
            ASSERT_EQ(starts[r], static_cast<long long>(r) * 6 * c.Tick) << c.Factor << " row " << r;
        // The pitch is the song's: as many cycles a row's worth of its first 8 rows at any tempo.
        Player q = Load(c.Factor);
        const auto row = Render(q.get(), static_cast<std::size_t>(6 * c.Tick));
        Player unit = Load();
        // Within 3, and within one crossing of the shorter row scaled (4 at factor 4: a row of
        // 1320 frames counts 30 or 31 crossings by where the sine's phase falls).
        EXPECT_NEAR(Crossings(row) * 882.0 / c.Tick, Crossings(Render(unit.get(), 6 * 882)),
                    std::max(3.0, 1.0 + 882.0 / static_cast<double>(c.Tick)))
            << c.Factor;
    }
}

TEST(TempoPitch, PitchMovesAndTempoStays)
{
    Player unit = Load();
    const int base = Crossings(Render(unit.get(), 6 * 882 * 8)); // rows 0..7: the sine alone
    for (double pitch : {2.0, 0.5, 1.5, 4.0, 0.25}) {
        Player p = Load(1.0, pitch);
        EXPECT_NEAR(Crossings(Render(p.get(), 6 * 882 * 8)), base * pitch, 2 + base * pitch / 100) << pitch;
        Player q = Load(1.0, pitch);
        const std::vector<long long> starts = RowStarts(q.get());
        ASSERT_EQ(starts.size(), 64u);
        EXPECT_EQ(starts.back(), 63 * 6 * 882) << pitch;
    }
}

// A factor set in the middle of a tick acts from the next one: row 1 starts after the first
// tick's 882 frames and five of 441.
TEST(TempoPitch, FromTheNextTick)
{
    Player p = Load();
    Render(p.get(), 100);
    ASSERT_EQ(mivoxm_set_tempo_factor(p.get(), 2.0), MIVOXM_OK);
    std::vector<long long> starts = RowStarts(p.get());
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0] + 100, 882 + 5 * 441);
    // The unit factors set change no byte.
    Player a = Load(), b = Load();
    ASSERT_EQ(mivoxm_set_tempo_factor(b.get(), 1.0), MIVOXM_OK);
    ASSERT_EQ(mivoxm_set_pitch_factor(b.get(), 1.0), MIVOXM_OK);
    EXPECT_TRUE(Render(a.get(), 1u << 20) == Render(b.get(), 1u << 20));
}

// Seeks with factors set render as a straight play with them from the start: by time, to an
// order and row, after the copies were made with other factors.
TEST(TempoPitch, SeeksRenderAsAStraightPlayWithTheFactors)
{
    const struct {
        double Tempo, Pitch;
    } cases[] = {{1.5, 1.0}, {1.0, 0.75}, {0.5, 2.0}, {3.0, 1.0594631}};
    for (const auto& c : cases) {
        Player straight = Load(c.Tempo, c.Pitch);
        const auto whole = Render(straight.get(), 1u << 24);
        const std::size_t frames = whole.size() / 2;
        Player p = Load();
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), 3.0), MIVOXM_OK); // copies with the unit factors
        ASSERT_EQ(mivoxm_set_tempo_factor(p.get(), c.Tempo), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_pitch_factor(p.get(), c.Pitch), MIVOXM_OK);
        EXPECT_EQ(std::llround(mivoxm_get_duration(p.get()) * 44100), static_cast<long long>(frames));
        for (std::size_t at : {frames / 3, frames / 2 + 77, frames - 500}) {
            ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / 44100), MIVOXM_OK) << c.Tempo;
            const auto got = Render(p.get(), 4000);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + static_cast<std::ptrdiff_t>(2 * at)))
                << c.Tempo << " " << c.Pitch << " at " << at;
        }
        ASSERT_EQ(mivoxm_seek_order_row(p.get(), 0, 20), MIVOXM_OK);
        const double at = mivoxm_get_position_seconds(p.get()) * 44100;
        EXPECT_EQ(std::llround(at), 20 * 6 * std::llround(std::floor(882 / c.Tempo)));
        const auto got = Render(p.get(), 2000);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + 2 * std::llround(at))) << c.Tempo;
    }
}

// The same on the real modules (8000 Hz mono, to keep the whole renders cheap): a seek to the
// middle with factors set plays what the straight play with them plays there.
TEST(TempoPitch, RealModulesSeekAsTheStraightPlayWithTheFactors)
{
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "ZORVIK_REAL_MODULES not set";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm" && ext != ".s3m" && ext != ".it"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        auto load = [&] {
            Player p(mivoxm_create(8000, 1));
            EXPECT_EQ(mivoxm_load_memory(p.get(), file.data(), file.size()), MIVOXM_OK);
            EXPECT_EQ(mivoxm_set_tempo_factor(p.get(), 1.5), MIVOXM_OK);
            EXPECT_EQ(mivoxm_set_pitch_factor(p.get(), 0.75), MIVOXM_OK);
            return p;
        };
        Player straight = load(), p = load();
        const double duration = mivoxm_get_duration(p.get());
        if (duration <= 1.0)
            continue;
        const auto at = static_cast<std::size_t>(duration / 2 * 8000);
        std::vector<std::int16_t> skip(at), want(2000), got(2000);
        ASSERT_EQ(mivoxm_render_s16(straight.get(), skip.data(), at), at);
        ASSERT_EQ(mivoxm_render_s16(straight.get(), want.data(), 2000), 2000u);
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / 8000), MIVOXM_OK);
        ASSERT_EQ(mivoxm_render_s16(p.get(), got.data(), 2000), 2000u);
        EXPECT_TRUE(got == want) << e.path();
    }
}

TEST(TempoPitch, Misuse)
{
    Player p = Load();
    for (double bad : {0.2499, 4.0001, -1.0, 0.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(mivoxm_set_tempo_factor(p.get(), bad), MIVOXM_E_INVALID_ARGUMENT) << bad;
        EXPECT_EQ(mivoxm_set_pitch_factor(p.get(), bad), MIVOXM_E_INVALID_ARGUMENT) << bad;
    }
    EXPECT_EQ(mivoxm_set_tempo_factor(nullptr, 1.0), MIVOXM_E_INVALID_ARGUMENT);
    EXPECT_EQ(mivoxm_set_pitch_factor(nullptr, 1.0), MIVOXM_E_INVALID_ARGUMENT);
    Player unit = Load();
    EXPECT_TRUE(Render(p.get(), 1u << 20) == Render(unit.get(), 1u << 20)); // nothing changed
}

} // namespace tempo_pitch_test
