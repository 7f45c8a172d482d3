// Events in sync with the music: rows, markers, the song's end and its loops, each at its exact
// frame, however the render is split into calls.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace events_test {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

constexpr long long kRow = 6 * 882; // speed 6, tempo 125 at 44100 Hz

// An event at its frame from the song's start.
struct Seen {
    long long Frame;
    int Type, Order, Row, Channel, Value;
    friend bool operator==(const Seen&, const Seen&) = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s)
{
    return o << "{frame " << s.Frame << " type " << s.Type << " " << s.Order << "/" << s.Row << " ch " << s.Channel
             << " value " << s.Value << "}";
}

Player Load(const Bytes& File, int Repeat = 0)
{
    Player p(mivoxm_create(44100, 2));
    EXPECT_EQ(mivoxm_load_memory(p.get(), File.data(), File.size()), MIVOXM_OK);
    mivoxm_set_repeat(p.get(), Repeat);
    return p;
}

// Renders to the end in calls of Block frames, gathering every call's events with its offset
// turned into a frame from the start.
std::vector<Seen> Gather(mivoxm_player* p, std::size_t Block)
{
    std::vector<Seen> seen;
    std::vector<std::int16_t> buffer(Block * 2);
    long long at = 0;
    for (;;) {
        const std::size_t n = mivoxm_render_s16(p, buffer.data(), Block);
        mivoxm_event events[256];
        const int count = mivoxm_get_events(p, events, 256);
        EXPECT_LE(count, 256);
        for (int i = 0; i < count && i < 256; ++i) {
            const mivoxm_event& e = events[i];
            EXPECT_TRUE(e.frame >= 0 && (static_cast<std::size_t>(e.frame) < n || e.type == MIVOXM_EVENT_END)) << e.frame;
            seen.push_back({at + e.frame, e.type, e.order, e.row, e.channel, e.value});
        }
        at += static_cast<long long>(n);
        if (n < Block)
            return seen;
    }
}

// One pattern: rows 8 and 9 played three times by a pattern loop, markers E83 and E80 on row 2
// (channels 1 and 3) and E8F on row 40; then the order list ends.
Bytes MarkedMod()
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    b.Cell(0, 2, 1) = {0, 0, 0xE, 0x83};
    b.Cell(0, 2, 3) = {0, 0, 0xE, 0x80};
    b.Cell(0, 8, 2) = {0, 0, 0xE, 0x60};
    b.Cell(0, 9, 2) = {0, 0, 0xE, 0x62};
    b.Cell(0, 40, 0) = {0, 0, 0xE, 0x8F};
    b.Cell(0, 41, 0) = {0, 0, 0xE, 0x90}; // E9x: a retrigger, no marker
    return b.Build();
}

// The events a straight play of MarkedMod meets, from its rows as played, Passes times over.
std::vector<Seen> MarkedModEvents(int Passes)
{
    std::vector<int> rows;
    for (int r = 0; r < 10; ++r)
        rows.push_back(r);
    for (int i = 0; i < 2; ++i)
        rows.insert(rows.end(), {8, 9});
    for (int r = 10; r < 64; ++r)
        rows.push_back(r);
    std::vector<Seen> want;
    long long at = 0;
    for (int pass = 0; pass < Passes; ++pass) {
        if (pass > 0) {
            want.push_back({at, MIVOXM_EVENT_END, 0, 0, -1, 0});
            want.push_back({at, MIVOXM_EVENT_LOOP, 0, 0, -1, pass});
        }
        for (int r : rows) {
            want.push_back({at, MIVOXM_EVENT_ROW, 0, r, -1, 0});
            if (r == 2) {
                want.push_back({at, MIVOXM_EVENT_MARKER, 0, 2, 1, 3});
                want.push_back({at, MIVOXM_EVENT_MARKER, 0, 2, 3, 0});
            }
            if (r == 40)
                want.push_back({at, MIVOXM_EVENT_MARKER, 0, 40, 0, 15});
            at += kRow;
        }
    }
    want.push_back({at, MIVOXM_EVENT_END, 0, 0, -1, 0});
    return want;
}

TEST(Events, RowsMarkersEndAndLoopsAtTheirFramesHoweverTheRenderIsSplit)
{
    const Bytes mod = MarkedMod();
    for (int repeat : {0, 2}) {
        const std::vector<Seen> want = MarkedModEvents(repeat + 1);
        for (std::size_t block : {std::size_t{1}, std::size_t{777}, std::size_t{4096}, std::size_t{kRow}, std::size_t{100000}}) {
            Player p = Load(mod, repeat);
            const std::vector<Seen> got = Gather(p.get(), block);
            ASSERT_EQ(got.size(), want.size()) << "block " << block << " repeat " << repeat;
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << "event " << i << ", block " << block << " repeat " << repeat;
        }
    }
}

// A seek, a rewind and a render that meets nothing new each empty the list; a short list
// answers how many there were and holds the first ones.
TEST(Events, TheListBelongsToTheLastRenderCall)
{
    Player p = Load(MarkedMod());
    std::vector<std::int16_t> buffer(2 * 3 * kRow);
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), 3 * kRow), static_cast<std::size_t>(3 * kRow));
    mivoxm_event two[2];
    ASSERT_EQ(mivoxm_get_events(p.get(), two, 2), 5); // rows 0, 1, 2 and row 2's two markers
    EXPECT_EQ(two[0].type, MIVOXM_EVENT_ROW);
    EXPECT_EQ(two[1].row, 1);
    EXPECT_EQ(two[1].frame, kRow);
    EXPECT_EQ(mivoxm_get_events(p.get(), nullptr, 0), 5);
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), 100), 100u); // inside row 3 after its first frame
    EXPECT_EQ(mivoxm_get_events(p.get(), nullptr, 0), 1);
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), 100), 100u);
    EXPECT_EQ(mivoxm_get_events(p.get(), nullptr, 0), 0);
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), 3 * kRow), static_cast<std::size_t>(3 * kRow));
    ASSERT_GT(mivoxm_get_events(p.get(), nullptr, 0), 0);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 1.0), MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_events(p.get(), nullptr, 0), 0);
    // After a seek, the first row met is at its frame counted from the seek's point.
    ASSERT_EQ(mivoxm_render_s16(p.get(), buffer.data(), kRow), static_cast<std::size_t>(kRow));
    mivoxm_event e{};
    ASSERT_EQ(mivoxm_get_events(p.get(), &e, 1), 1);
    const long long next = (44100 / kRow + 1) * kRow; // the first row start after 1 s (rows 0..9 play once before it)
    EXPECT_EQ(e.frame, next - 44100);
    EXPECT_EQ(e.row, static_cast<int>(next / kRow));
}

// S3M and IT: the markers are the commands that play nothing there.
TEST(Events, S3mAndItMarkers)
{
    testing_support::S3mBuilder s;
    s.Instruments.push_back({});
    s.Instruments.back().Values = std::vector<std::int16_t>(64, 4096);
    s.AddPattern();
    s.Cell(0, 3, 0) = {255, 0, 255, 26, 0x42}; // Z42
    s.Cell(0, 5, 1) = {255, 0, 255, 19, 0x01}; // S01
    s.Cell(0, 6, 1) = {255, 0, 255, 19, 0x00}; // S00: IT's memory, no marker
    s.Cell(0, 7, 2) = {255, 0, 255, 19, 0x81}; // S81: panning

    testing_support::ItBuilder t;
    t.Samples.push_back({});
    t.Samples.back().Values = std::vector<std::int16_t>(64, 4096);
    t.Instruments.push_back({});
    t.AddPattern();
    t.Put(0, 7, 2, {-1, 0, -1, 19, 0x05}); // S05
    t.Put(0, 8, 2, {-1, 0, -1, 19, 0x00}); // S00
    t.Put(0, 9, 3, {-1, 0, -1, 26, 0x10}); // Z10: a filter macro, no marker
    const std::vector<std::tuple<const char*, Bytes, std::vector<Seen>>> cases = {
        {"s3m", s.Build(), {{3 * kRow, MIVOXM_EVENT_MARKER, 0, 3, 0, 0x42}, {5 * kRow, MIVOXM_EVENT_MARKER, 0, 5, 1, 1}}},
        {"it", t.Build(), {{7 * kRow, MIVOXM_EVENT_MARKER, 0, 7, 2, 5}}},
    };
    for (const auto& [name, file, want] : cases) {
        Player p = Load(file);
        std::vector<Seen> markers;
        for (const Seen& e : Gather(p.get(), 1000))
            if (e.Type == MIVOXM_EVENT_MARKER)
                markers.push_back(e);
        EXPECT_EQ(markers, want) << name;
    }
}

} // namespace events_test
