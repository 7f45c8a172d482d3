// Restarts, seeks and repeats through the C interface, checked byte for byte against a
// fresh load and a straight play: rewind, seek to an order position, seek by time, repeats
// rendered in calls of different sizes, over small built modules and the real modules.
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

namespace exact_play {

using testing_support::Bytes;

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;

// An XM that keeps state a restart must clear: global volume set and slid (G, H), a
// portamento's memory (1xx then 100), a pattern loop (E6x) with vibrato, a tremolo, an
// enveloped note that still sounds at any point, ping-pong and forward loops.
Bytes StatefulXm()
{
    testing_support::XmBuilder b;
    b.Channels = 4;
    b.Speed = 3;
    b.SongLength = 2;
    b.Orders[1] = 1;
    b.AddPattern(32);
    b.AddPattern(32);
    testing_support::XmInstrument sine;
    testing_support::XmSample s;
    for (int i = 0; i < 256; ++i)
        s.Values.push_back(static_cast<std::int16_t>(std::lround(9000 * std::sin(i * 2 * 3.14159265 / 64))));
    s.Bits16 = true;
    s.LoopType = 1;
    s.LoopStart = 0;
    s.LoopLength = 512; // bytes
    sine.Samples.push_back(s);
    sine.SampleMap.fill(0);
    sine.Volume = {{{0, 64}, {20, 32}, {40, 48}}, 3, 1, 0, 0, -1};
    sine.Fadeout = 512;
    testing_support::XmInstrument saw;
    testing_support::XmSample t;
    for (int i = 0; i < 100; ++i)
        t.Values.push_back(static_cast<std::int16_t>(i * 2 - 100));
    t.LoopType = 2;
    t.LoopStart = 10;
    t.LoopLength = 80;
    saw.Samples.push_back(t);
    saw.SampleMap.fill(0);
    b.Instruments = {sine, saw};
    using C = testing_support::XmCell;
    b.Cell(0, 0, 0) = C{49, 1, 0, 0x10, 0x20};  // G20: global volume halved
    b.Cell(0, 8, 0) = C{0, 0, 0, 0x11, 0x02};   // H02: and sliding down
    b.Cell(0, 16, 0) = C{0, 0, 0, 0x11, 0x30};  // H30: up again
    b.Cell(0, 0, 1) = C{61, 2, 0, 0x1, 0x08};   // 108: portamento up, remembered
    b.Cell(0, 4, 1) = C{0, 0, 0, 0x1, 0x00};    // 100: the memory
    b.Cell(0, 12, 1) = C{97, 0, 0, 0, 0};       // key off
    b.Cell(0, 0, 2) = C{37, 1, 0x30, 0xE, 0x60}; // loop start, with a vibrato below
    b.Cell(0, 1, 2) = C{0, 0, 0, 0x4, 0x46};
    b.Cell(0, 3, 2) = C{0, 0, 0, 0xE, 0x62};    // rows 0..3 three times
    b.Cell(0, 2, 3) = C{56, 2, 0, 0x7, 0x38};   // tremolo
    b.Cell(0, 20, 3) = C{56, 2, 0, 0x9, 0x01};  // sample offset past the end of a ping-pong loop
    b.Cell(1, 0, 0) = C{0, 0, 0, 0x11, 0x04};
    b.Cell(1, 6, 3) = C{68, 1, 0, 0xE, 0x92};   // retrigger
    b.Cell(1, 10, 1) = C{0, 0, 0, 0x1, 0x00};
    b.Cell(1, 30, 0) = C{50, 0, 0, 0x3, 0x10};  // tone portamento: the sine sounds on at the end
    return b.Build();
}

// A MOD with a pattern loop, a portamento and a note that sounds across the wrap.
Bytes StatefulMod()
{
    testing_support::ModBuilder b;
    b.SongLength = 3;
    b.Orders[1] = 1;
    b.Orders[2] = 0;
    b.AddPattern();
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(128, 32), 0, 48, 0, 64});
    b.Samples.push_back({testing_support::Sine8(64, 9), 5, 64, 8, 24});
    b.Cell(0, 0, 0) = {428, 1, 0xF, 0x03}; // speed 3
    b.Cell(0, 2, 1) = {320, 2, 0x1, 0x03};
    b.Cell(0, 5, 2) = {0, 0, 0xE, 0x60};
    b.Cell(0, 9, 2) = {254, 2, 0xE, 0x61};
    b.Cell(1, 0, 3) = {214, 1, 0xA, 0x02};
    b.Cell(1, 40, 0) = {0, 0, 0xC, 0x10};
    b.Cell(1, 63, 1) = {170, 1, 0, 0};
    return b.Build();
}

struct Case {
    std::string Name;
    Bytes File;
    int Rate;
    int Channels;
};

// The built modules at 44100 Hz stereo; the real modules (ZORVIK_REAL_MODULES) at 11025 Hz
// mono, to keep the whole-song renders cheap: what is checked does not depend on the rate.
std::vector<Case> Cases(bool Real = true)
{
    std::vector<Case> cases = {{"stateful.xm", StatefulXm(), 44100, 2}, {"stateful.mod", StatefulMod(), 44100, 2}};
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!Real || !dir || !std::filesystem::is_directory(dir))
        return cases;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mod" && ext != ".xm" && ext != ".s3m" && ext != ".it"))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        cases.push_back({e.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}), 11025, 1});
    }
    return cases;
}

Player Load(const Case& c)
{
    Player p(mivoxm_create(c.Rate, c.Channels));
    EXPECT_EQ(mivoxm_load_memory(p.get(), c.File.data(), c.File.size()), MIVOXM_OK) << c.Name;
    return p;
}

// Up to Frames frames of Channels values each, in calls of Chunk, fewer where the song ends.
std::vector<std::int16_t> Render(mivoxm_player* p, int Channels, std::size_t Frames, std::size_t Chunk = 4096)
{
    const auto channels = static_cast<std::size_t>(Channels);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(Chunk * channels);
    std::size_t total = 0;
    while (total < Frames) {
        const std::size_t want = std::min(Chunk, Frames - total);
        const std::size_t n = mivoxm_render_s16(p, buffer.data(), want);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n * channels));
        total += n;
        if (n < want)
            break;
    }
    return out;
}


TEST(ExactPlay, RewindPlaysAsAFreshLoad)
{
    for (const Case& c : Cases()) {
        const std::size_t window = static_cast<std::size_t>(c.Rate) * 6;
        Player fresh = Load(c);
        const auto expected = Render(fresh.get(), c.Channels, window);
        // Rewound in the middle of a note, after global volume, memories and loops changed.
        Player p = Load(c);
        const double duration = mivoxm_get_duration(p.get());
        Render(p.get(), c.Channels, static_cast<std::size_t>(std::min(duration * 0.4, 12.0) * c.Rate) + 333);
        ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
        EXPECT_TRUE(Render(p.get(), c.Channels, window) == expected) << c.Name;
        // Seeking back to the start by time is the same start.
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), 0.0), MIVOXM_OK);
        EXPECT_TRUE(Render(p.get(), c.Channels, window) == expected) << c.Name;
    }
    // After the end: the whole song again, ending where it ended.
    for (const Case& c : Cases(false)) {
        Player fresh = Load(c);
        const auto whole = Render(fresh.get(), c.Channels, 1u << 24);
        Player p = Load(c);
        Render(p.get(), c.Channels, 1u << 24);
        ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
        EXPECT_TRUE(Render(p.get(), c.Channels, 1u << 24) == whole) << c.Name;
    }
}

// Seeking to an order position (or an order position and a row) plays on as the straight
// play does from its first arrival there, in that play's state (speed, tempo, volumes): the
// frame is told by the straight play's own row events, so the two do not lean on each other's
// bookkeeping. A position the straight play never comes to answers MIVOXM_E_NOT_PLAYED.
TEST(ExactPlay, SeekToAnOrderPlaysOnFromTheStraightPlaysFirstArrival)
{
    for (const Case& c : Cases()) {
        // The straight play's first arrivals, from its events.
        Player straight = Load(c);
        std::vector<std::int16_t> whole;
        std::vector<long long> firstAt(256, -1);
        std::vector<int> firstRow(256, -1);
        std::vector<long long> rowAt(256 * 256, -1);
        std::vector<std::int16_t> buffer(1000 * static_cast<std::size_t>(c.Channels));
        for (;;) {
            const std::size_t n = mivoxm_render_s16(straight.get(), buffer.data(), 1000);
            mivoxm_event events[64];
            const int count = mivoxm_get_events(straight.get(), events, 64);
            ASSERT_LE(count, 64) << c.Name;
            const long long base = static_cast<long long>(whole.size()) / c.Channels;
            for (int i = 0; i < count; ++i) {
                const mivoxm_event& e = events[i];
                if (e.type != MIVOXM_EVENT_ROW)
                    continue;
                if (firstAt[static_cast<std::size_t>(e.order)] < 0)
                    firstAt[static_cast<std::size_t>(e.order)] = base + e.frame, firstRow[static_cast<std::size_t>(e.order)] = e.row;
                if (rowAt[static_cast<std::size_t>(e.order * 256 + e.row)] < 0)
                    rowAt[static_cast<std::size_t>(e.order * 256 + e.row)] = base + e.frame;
            }
            whole.insert(whole.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n * static_cast<std::size_t>(c.Channels)));
            if (n < 1000)
                break;
        }
        const long long end = static_cast<long long>(whole.size()) / c.Channels;
        mivoxm_module_info info{};
        ASSERT_EQ(mivoxm_get_module_info(straight.get(), &info), MIVOXM_OK);
        Player p = Load(c);
        Render(p.get(), c.Channels, static_cast<std::size_t>(c.Rate) * 4 + 77); // somewhere else first
        for (int k = 0; k < info.song_length; ++k) {
            const long long at = firstAt[static_cast<std::size_t>(k)];
            if (at < 0) {
                EXPECT_EQ(mivoxm_seek_order(p.get(), k), MIVOXM_E_NOT_PLAYED) << c.Name << " order " << k;
                continue;
            }
            ASSERT_EQ(mivoxm_seek_order(p.get(), k), MIVOXM_OK) << c.Name << " order " << k;
            int order = -1, row = -1;
            ASSERT_EQ(mivoxm_get_position(p.get(), &order, &row), MIVOXM_OK);
            EXPECT_EQ(order, k) << c.Name; // at once, before anything is rendered
            EXPECT_EQ(row, firstRow[static_cast<std::size_t>(k)]) << c.Name;
            EXPECT_EQ(mivoxm_get_position_seconds(p.get()), double(at) / c.Rate) << c.Name << " order " << k;
            const auto got = Render(p.get(), c.Channels, static_cast<std::size_t>(c.Rate) / 2);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + static_cast<std::ptrdiff_t>(at * c.Channels)) &&
                        static_cast<long long>(got.size()) == std::min<long long>(c.Rate / 2, end - at) * c.Channels)
                << c.Name << " order " << k;
        }
        // Order and row: a few rows of the first and last positions played, and rows never played.
        for (int k : {0, info.song_length - 1}) {
            for (int r : {0, 1, 5, 63}) {
                if (r >= mivoxm_get_pattern_rows(p.get(), mivoxm_get_order(p.get(), k)))
                    continue;
                const long long at = rowAt[static_cast<std::size_t>(k * 256 + r)];
                const int status = mivoxm_seek_order_row(p.get(), k, r);
                if (at < 0) {
                    EXPECT_EQ(status, MIVOXM_E_NOT_PLAYED) << c.Name << " " << k << "/" << r;
                    continue;
                }
                ASSERT_EQ(status, MIVOXM_OK) << c.Name << " " << k << "/" << r;
                int order = -1, row = -1;
                mivoxm_get_position(p.get(), &order, &row);
                EXPECT_EQ(order * 256 + row, k * 256 + r) << c.Name;
                const auto got = Render(p.get(), c.Channels, 3000);
                EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + static_cast<std::ptrdiff_t>(at * c.Channels)))
                    << c.Name << " " << k << "/" << r;
            }
        }
    }
}

// Seeks by time and by order name one position for one moment: where a row starts exactly at
// the frame, that row, as a straight play rendered up to the frame names it.
TEST(ExactPlay, OnePositionForOneMoment)
{
    for (const Case& c : Cases(false)) {
        Player p = Load(c), q = Load(c);
        mivoxm_module_info info{};
        ASSERT_EQ(mivoxm_get_module_info(p.get(), &info), MIVOXM_OK);
        ASSERT_EQ(mivoxm_seek_order(p.get(), 1), MIVOXM_OK) << c.Name;
        const double at = mivoxm_get_position_seconds(p.get());
        ASSERT_EQ(mivoxm_seek_seconds(q.get(), at), MIVOXM_OK) << c.Name;
        int o1 = -1, r1 = -1, o2 = -2, r2 = -2;
        mivoxm_get_position(p.get(), &o1, &r1);
        mivoxm_get_position(q.get(), &o2, &r2);
        EXPECT_EQ(o1, 1) << c.Name;
        EXPECT_EQ(o2, o1) << c.Name;
        EXPECT_EQ(r2, r1) << c.Name;
        Player straight = Load(c);
        Render(straight.get(), c.Channels, static_cast<std::size_t>(std::llround(at * c.Rate)), 777);
        mivoxm_get_position(straight.get(), &o2, &r2);
        EXPECT_EQ(o2 * 256 + r2, o1 * 256 + r1) << c.Name;
        // One frame later the row has started in all three.
        Render(straight.get(), c.Channels, 1);
        Render(p.get(), c.Channels, 1);
        mivoxm_get_position(straight.get(), &o2, &r2);
        mivoxm_get_position(p.get(), &o1, &r1);
        EXPECT_EQ(o2 * 256 + r2, o1 * 256 + r1) << c.Name;
    }
}

// One straight play of each song to its end, then seeks by time to points of it (the start,
// two inside, the last frames, the end itself) and to its last order position: each plays on
// as the straight play did and ends where it ended.
TEST(ExactPlay, SeeksPlayOnAsTheStraightPlayAndEndWhereItEnds)
{
    for (const Case& c : Cases()) {
        Player straight = Load(c);
        const double duration = mivoxm_get_duration(straight.get());
        ASSERT_GT(duration, 0) << c.Name;
        const auto end = static_cast<std::size_t>(std::llround(duration * c.Rate));
        const std::vector<std::size_t> points = {0, end / 3, end / 2 + 17, end - 1000, end};
        struct Seen {
            int Order, Row;
            double Seconds;
        };
        std::vector<Seen> seen;
        std::vector<std::int16_t> whole;
        for (std::size_t at : points) { // rendered up to each point, where the position is read
            const auto part = Render(straight.get(), c.Channels, at - whole.size() / static_cast<std::size_t>(c.Channels));
            whole.insert(whole.end(), part.begin(), part.end());
            Seen s{};
            mivoxm_get_position(straight.get(), &s.Order, &s.Row);
            s.Seconds = mivoxm_get_position_seconds(straight.get());
            seen.push_back(s);
        }
        ASSERT_EQ(Render(straight.get(), c.Channels, 10).size(), 0u) << c.Name; // the song ends at its duration
        ASSERT_EQ(whole.size() / static_cast<std::size_t>(c.Channels), end) << c.Name;
        const std::string reason = mivoxm_get_end_reason(straight.get());
        int endOrder = -1, endRow = -1;
        mivoxm_get_position(straight.get(), &endOrder, &endRow);

        Player p = Load(c);
        for (std::size_t i : {3u, 1u, 0u, 2u, 4u}) { // out of order: the snapshots are taken as needed
            const std::size_t at = points[i];
            ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / c.Rate), MIVOXM_OK) << c.Name;
            Seen s{};
            mivoxm_get_position(p.get(), &s.Order, &s.Row);
            EXPECT_EQ(s.Order, seen[i].Order) << c.Name << " at " << at;
            EXPECT_EQ(s.Row, seen[i].Row) << c.Name << " at " << at;
            EXPECT_EQ(mivoxm_get_position_seconds(p.get()), seen[i].Seconds) << c.Name << " at " << at;
            const bool toTheEnd = at + 2000 >= end;
            const auto got = Render(p.get(), c.Channels, toTheEnd ? 1u << 30 : static_cast<std::size_t>(c.Rate) * 2);
            const auto from = static_cast<std::ptrdiff_t>(at * static_cast<std::size_t>(c.Channels));
            const std::vector<std::int16_t> want(whole.begin() + from,
                                                 whole.begin() + from + static_cast<std::ptrdiff_t>(got.size()));
            EXPECT_TRUE(got == want) << c.Name << " from frame " << at;
            if (toTheEnd) {
                EXPECT_EQ(at + got.size() / static_cast<std::size_t>(c.Channels), end) << c.Name << " from frame " << at;
                EXPECT_EQ(mivoxm_get_end_reason(p.get()), reason) << c.Name;
            }
        }
        EXPECT_EQ(mivoxm_seek_seconds(p.get(), double(end + 1) / c.Rate), MIVOXM_E_INVALID_ARGUMENT) << c.Name;

        // Repeats across the end, in calls of 100 and of 4096 frames, from three seconds before it.
        ASSERT_EQ(mivoxm_set_repeat(p.get(), 1), MIVOXM_OK);
        const std::size_t before = std::min<std::size_t>(end, static_cast<std::size_t>(c.Rate) * 3);
        std::vector<std::int16_t> across[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(end - before) / c.Rate), MIVOXM_OK) << c.Name;
            across[i] = Render(p.get(), c.Channels, before + static_cast<std::size_t>(c.Rate) * 3, i == 0 ? 100 : 4096);
        }
        EXPECT_TRUE(across[0] == across[1]) << c.Name;
        EXPECT_EQ(across[0].size(), (before + static_cast<std::size_t>(c.Rate) * 3) * static_cast<std::size_t>(c.Channels))
            << c.Name; // it plays on through the end
        EXPECT_TRUE(std::equal(across[0].begin(), across[0].begin() + static_cast<std::ptrdiff_t>(before * static_cast<std::size_t>(c.Channels)),
                               whole.end() - static_cast<std::ptrdiff_t>(before * static_cast<std::size_t>(c.Channels))))
            << c.Name;
        ASSERT_EQ(mivoxm_set_repeat(p.get(), 0), MIVOXM_OK);

        // From the last order position played the song still ends where the straight play ended.
        ASSERT_EQ(mivoxm_seek_order(p.get(), seen[3].Order), MIVOXM_OK);
        Render(p.get(), c.Channels, static_cast<std::size_t>(c.Rate) * 3600);
        int order = -1, row = -1;
        mivoxm_get_position(p.get(), &order, &row);
        EXPECT_EQ(mivoxm_get_end_reason(p.get()), reason) << c.Name;
        EXPECT_EQ(order, endOrder) << c.Name;
        EXPECT_EQ(row, endRow) << c.Name;
    }
}

// The program's mix (gain, channel mute and volume) is no part of the playing state the seek
// copies hold: a seek after the mix changed plays what a straight play with the default mix
// plays up to the point with the mix set there, though the copies were taken before the
// change (and are kept: the seek costs what it cost before, see bench/SeekBench.cpp).
TEST(ExactPlay, SeeksPutTheProgramsMixOnTopOfTheSongsState)
{
    auto set = [](mivoxm_player* p) {
        ASSERT_EQ(mivoxm_set_channel_mute(p, 0, 1), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_channel_volume(p, 1, 32), MIVOXM_OK);
        ASSERT_EQ(mivoxm_set_gain_millibel(p, -600), MIVOXM_OK);
    };
    for (const Case& c : Cases()) {
        Player straight = Load(c);
        const double duration = mivoxm_get_duration(straight.get());
        ASSERT_GT(duration, 1.5) << c.Name;
        const auto at = static_cast<std::size_t>(std::min(duration - 1.0, 7.5) * c.Rate) - 123;
        auto whole = Render(straight.get(), c.Channels, at);
        set(straight.get());
        const auto after = Render(straight.get(), c.Channels, static_cast<std::size_t>(c.Rate));
        ASSERT_EQ(after.size(), static_cast<std::size_t>(c.Rate * c.Channels)) << c.Name;

        Player p = Load(c);
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), duration), MIVOXM_OK) << c.Name; // every copy, with the default mix
        set(p.get());
        ASSERT_EQ(mivoxm_seek_seconds(p.get(), double(at) / c.Rate), MIVOXM_OK) << c.Name;
        EXPECT_TRUE(Render(p.get(), c.Channels, static_cast<std::size_t>(c.Rate)) == after) << c.Name;

        // A rewind keeps the mix: it plays as a fresh load with the mix set before the first frame.
        Player fresh = Load(c);
        set(fresh.get());
        ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
        EXPECT_TRUE(Render(p.get(), c.Channels, at) == Render(fresh.get(), c.Channels, at)) << c.Name;
    }
}

// A song of one row at speed 1: 882 frames, shorter than one of the library's internal calls.
Bytes OneRowSong()
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0xF, 0x01};
    b.Cell(0, 1, 0) = {0, 0, 0xB, 0x00}; // the second row jumps back to the first
    return b.Build();
}

TEST(ExactPlay, RepeatsDoNotDependOnTheCallSize)
{
    std::vector<Case> cases = Cases(false);
    cases.push_back({"one row", OneRowSong(), 44100, 2});
    for (const Case& c : cases) {
        for (int repeat : {2}) {
            Player small = Load(c), large = Load(c), once = Load(c);
            mivoxm_set_repeat(small.get(), repeat);
            mivoxm_set_repeat(large.get(), repeat);
            const auto a = Render(small.get(), c.Channels, 1u << 24, 100);
            const auto b = Render(large.get(), c.Channels, 1u << 24, 4096);
            EXPECT_TRUE(a == b) << c.Name << " repeat " << repeat << " " << a.size() << " " << b.size() << " first difference at "
                                << (std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
            // Each repeat plays on from the row that ended the play before, as long as the song.
            const std::size_t song = Render(once.get(), c.Channels, 1u << 24).size() / static_cast<std::size_t>(c.Channels);
            EXPECT_EQ(a.size() / static_cast<std::size_t>(c.Channels), song * static_cast<std::size_t>(repeat + 1)) << c.Name << " repeat " << repeat;
        }
    }
}

TEST(ExactPlay, RepeatSetAfterTheEndPlaysOn)
{
    for (const Case& c : Cases(false)) {
        Player early = Load(c), late = Load(c);
        mivoxm_set_repeat(early.get(), 1);
        const auto both = Render(early.get(), c.Channels, 1u << 24);
        const auto first = Render(late.get(), c.Channels, 1u << 24);
        EXPECT_EQ(Render(late.get(), c.Channels, 100).size(), 0u);
        ASSERT_EQ(mivoxm_set_repeat(late.get(), 1), MIVOXM_OK);
        auto second = Render(late.get(), c.Channels, 1u << 24);
        second.insert(second.begin(), first.begin(), first.end());
        EXPECT_TRUE(second == both) << c.Name;
    }
}

} // namespace exact_play
