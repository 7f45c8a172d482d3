// Where a song ends: at the first row play comes to a second time, by any route. Each case
// is a small MOD (speed 6, 882 frames a tick: 5292 frames a row); the C interface's render,
// its duration and its end position and reason must all agree.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace song_end {

struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};

constexpr std::size_t kRow = 6 * 882;

// Four patterns 0..3, a note at the start of each; the orders name them in turn.
testing_support::ModBuilder Patterns(int SongLength)
{
    testing_support::ModBuilder b;
    b.SongLength = SongLength;
    for (int p = 0; p < 4; ++p) {
        b.AddPattern();
        b.Orders[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
        b.Cell(p, 0, 0) = {428, 1, 0, 0};
    }
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    return b;
}


TEST(SongEnd, FirstRowPlayedTwiceByAnyRoute)
{
    struct Case {
        const char* Name;
        std::function<void(testing_support::ModBuilder&)> Make;
        std::size_t Rows; // rows played before the one played again
        const char* Reason;
        int Order, Row;   // the row played again
    } cases[] = {
        // Order 0 breaks at once to row 32 of order 1, which runs to order 2; there a jump
        // goes back into order 1 at row 16, not played yet; rows 16..31 follow, and row 32 is
        // the first row played twice: 1 + 32 + 1 + 16 rows.
        {"a jump into unplayed rows that run into played ones",
         [](auto& b) {
             b.SongLength = 3;
             b.Cell(0, 0, 1) = {0, 0, 0xD, 0x32};
             b.Cell(2, 0, 1) = {0, 0, 0xB, 0x01};
             b.Cell(2, 0, 2) = {0, 0, 0xD, 0x16};
         },
         50, "return to a played row", 1, 32},
        // A jump from order 0 to order 2 skips order 1; the list's end wraps to the restart
        // position 1, not played yet, which runs into order 2: 1 + 3 * 64 rows.
        {"a restart position into skipped orders",
         [](auto& b) {
             b.Restart = 1;
             b.Cell(0, 0, 1) = {0, 0, 0xB, 0x02};
         },
         1 + 3 * 64, "return to a played row", 2, 0},
        // The plain restart: orders 1..3 once, then the wrap to order 1.
        {"a restart position", [](auto& b) { b.Restart = 1; }, 4 * 64, "end of order list", 1, 0},
        // A pattern loop plays rows 4..7 three times; the song still ends at the wrap.
        {"a pattern loop",
         [](auto& b) {
             b.SongLength = 1;
             b.Cell(0, 4, 2) = {0, 0, 0xE, 0x60};
             b.Cell(0, 7, 2) = {0, 0, 0xE, 0x62};
         },
         64 + 8, "end of order list", 0, 0},
        // Two loops in one pattern, and a pattern delay repeating a row.
        {"two pattern loops and a delay",
         [](auto& b) {
             b.SongLength = 2;
             b.Cell(1, 0, 2) = {0, 0, 0xE, 0x60};
             b.Cell(1, 1, 2) = {0, 0, 0xE, 0x61};
             b.Cell(1, 10, 3) = {0, 0, 0xE, 0x60};
             b.Cell(1, 12, 3) = {0, 0, 0xE, 0x61};
             b.Cell(1, 20, 3) = {0, 0, 0xE, 0xE2};
         },
         128 + 2 + 3 + 2, "end of order list", 0, 0},
        // A position jump back to a played row.
        {"a position jump", [](auto& b) { b.Cell(3, 5, 0) = {0, 0, 0xB, 0x02}; }, 3 * 64 + 6, "position jump", 2, 0},
    };
    for (const Case& c : cases) {
        auto b = Patterns(4);
        c.Make(b);
        const auto file = b.Build();
        std::unique_ptr<mivoxm_player, Deleter> p(mivoxm_create(44100, 2));
        ASSERT_EQ(mivoxm_load_memory(p.get(), file.data(), file.size()), MIVOXM_OK) << c.Name;
        std::vector<std::int16_t> buffer(2 * 10000);
        std::size_t frames = 0, n = 0;
        while ((n = mivoxm_render_s16(p.get(), buffer.data(), 10000)) > 0)
            frames += n;
        EXPECT_EQ(frames, c.Rows * kRow) << c.Name;
        EXPECT_DOUBLE_EQ(mivoxm_get_duration(p.get()), double(c.Rows * kRow) / 44100) << c.Name;
        EXPECT_STREQ(mivoxm_get_end_reason(p.get()), c.Reason) << c.Name;
        int order = -1, row = -1;
        mivoxm_get_position(p.get(), &order, &row);
        EXPECT_EQ(order, c.Order) << c.Name;
        EXPECT_EQ(row, c.Row) << c.Name;
    }
}

} // namespace song_end
