// The 1.2 contract: notes alike in every format, the end as a code, metering by an explicit
// call, background voices in the levels and the voice count, loops and the place within the
// song, and every new call's answer to misuse.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace contract_test {

// Lets each Player free its library object through mivoxm_destroy when it goes out of scope, so a
// test that stops at a failed ASSERT still releases every player it made.
struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;
using testing_support::Bytes;

// One row in frames: six ticks of 882 frames each, 5292 frames, at the 44100 Hz every player here
// is created with.
constexpr long long kRow = 6 * 882;

// Creates a 44100 Hz stereo player and loads the bytes into it. EXPECT rather than ASSERT, so a
// failed load is reported and the test goes on with the player as it is.
Player Load(const Bytes& File)
{
    Player p(mivoxm_create(44100, 2));
    EXPECT_EQ(mivoxm_load_memory(p.get(), File.data(), File.size()), MIVOXM_OK);
    return p;
}

// Renders up to Frames frames and throws the sound away, returning how many were made. For
// example, 10000 frames go as calls of 4096, 4096 and 1808. It stops early at the song's end, so
// the result can be less than asked.
std::size_t Render(mivoxm_player* p, std::size_t Frames)
{
    // Room for 4096 frames of two values each, matching the stereo player that Load creates.
    std::vector<std::int16_t> out(2 * 4096);
    std::size_t done = 0;
    while (done < Frames) {
        const std::size_t want = std::min<std::size_t>(4096, Frames - done);
        const std::size_t n = mivoxm_render_s16(p, out.data(), want);
        done += n;
        // A call that returns fewer frames than asked means the song has ended; asking again would
        // only return zero.
        if (n < want)
            break;
    }
    return done;
}

// A channel's note after the row that holds it has started, in each format: an XM key off,
// IT's note off, cut and fade, an S3M cut all read as the same constants.
TEST(Contract, NotesMeanTheSameInEveryFormat)
{
    // XM: note 49 on row 0, then 97 (key off) on row 1.
    testing_support::XmBuilder x;
    x.AddPattern(8);
    x.Cell(0, 0, 0) = {49, 0, 0, 0, 0};
    x.Cell(0, 1, 0) = {97, 0, 0, 0, 0};
    testing_support::ItBuilder t;
    t.Samples = {testing_support::ItSample::Constant()};
    t.Instruments.push_back({});
    t.AddPattern(8);
    // IT: the note written as 61 is expected as 62 below, so the builder's numbering and the
    // shared constants differ by one here. Rows 1 to 3 hold 255, 254 and 200, which read as note
    // off, cut and fade.
    t.Put(0, 0, 0, {61, 1, -1, 0, 0});
    t.Put(0, 1, 0, {255, 0, -1, 0, 0});
    t.Put(0, 2, 0, {254, 0, -1, 0, 0});
    t.Put(0, 3, 0, {200, 0, -1, 0, 0});
    testing_support::S3mBuilder s;
    s.Instruments.push_back({});
    s.Instruments.back().Values = std::vector<std::int16_t>(64, 4096);
    s.AddPattern();
    // S3M: the note built from S3mNote(4, 0) is expected to read as 49, the same as the XM note;
    // 254 on row 1 reads as a cut.
    s.Cell(0, 0, 0) = {testing_support::S3mNote(4, 0), 1, 255, 0, 0};
    s.Cell(0, 1, 0) = {254, 0, 255, 0, 0};
    // Notes[i] is what both the channel state and the pattern cell must hold for row i, so each
    // list's length sets how many rows are checked.
    const struct {
        const char* Name;
        Bytes File;
        std::vector<int> Notes; // rows 0, 1, ...
    } cases[] = {
        {"xm", x.Build(), {49, MIVOXM_NOTE_OFF}},
        {"it", t.Build(), {62, MIVOXM_NOTE_OFF, MIVOXM_NOTE_CUT, MIVOXM_NOTE_FADE}},
        {"s3m", s.Build(), {49, MIVOXM_NOTE_CUT}},
    };
    for (const auto& c : cases) {
        Player p = Load(c.File);
        for (std::size_t row = 0; row < c.Notes.size(); ++row) {
            // The first call renders a single frame, so row 0 has just started. Each later call
            // adds one row, leaving the player one frame into that row: 1 + 5292 = 5293 frames
            // covers frame 5292, the first of row 1.
            Render(p.get(), row == 0 ? 1 : static_cast<std::size_t>(kRow));
            mivoxm_channel_state state{};
            ASSERT_EQ(mivoxm_get_channel_state(p.get(), 0, &state), MIVOXM_OK);
            EXPECT_EQ(state.note, c.Notes[row]) << c.Name << " row " << row;
            mivoxm_pattern_cell cell{};
            // struct_size tells the library how large the caller's struct is.
            cell.struct_size = sizeof cell;
            ASSERT_EQ(mivoxm_get_pattern_cell(p.get(), 0, static_cast<int>(row), 0, &cell), MIVOXM_OK);
            EXPECT_EQ(cell.note, c.Notes[row]) << c.Name << " row " << row;
            // Every note value is either a playable note or at or above the fade constant, so the
            // special notes never collide with real ones.
            EXPECT_TRUE(cell.note <= MIVOXM_NOTE_MAX || cell.note >= MIVOXM_NOTE_FADE);
        }
    }
}

// The end's code says what its text says, for each route back to a played row.
TEST(Contract, TheEndReasonAsACode)
{
    // Two patterns played as orders 0 and 1. For the position-jump route, B00 on row 3 of pattern
    // 1 jumps back to order 0. Without it, play runs off the end of the order list.
    auto song = [](int Route) {
        testing_support::ModBuilder b;
        b.AddPattern();
        b.AddPattern();
        b.SongLength = 2;
        b.Orders[1] = 1;
        b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
        if (Route == MIVOXM_END_POSITION_JUMP)
            b.Cell(1, 3, 0) = {0, 0, 0xB, 0x00};
        return b.Build();
    };
    const struct {
        int Route;
        const char* Text;
    } cases[] = {{MIVOXM_END_POSITION_JUMP, "position jump"}, {MIVOXM_END_ORDER_LIST, "end of order list"}};
    for (const auto& c : cases) {
        Player p = Load(song(c.Route));
        // A freshly loaded player has not ended, so the code reads as none.
        EXPECT_EQ(mivoxm_get_end_reason_code(p.get()), MIVOXM_END_NONE);
        // 2^24 frames is far more than either song lasts, so the render always reaches the end.
        Render(p.get(), 1u << 24);
        EXPECT_STREQ(mivoxm_get_end_reason(p.get()), c.Text);
        EXPECT_EQ(mivoxm_get_end_reason_code(p.get()), c.Route) << c.Text;
        // A rewind clears the end's code along with the position.
        ASSERT_EQ(mivoxm_rewind(p.get()), MIVOXM_OK);
        EXPECT_EQ(mivoxm_get_end_reason_code(p.get()), MIVOXM_END_NONE);
    }
}

// An IT channel whose note goes on in a background voice (new-note action "continue"), then is
// cut on the channel: the channel's level is the background voice's, and it counts as playing.
TEST(Contract, BackgroundVoicesInLevelsAndVoiceCount)
{
    testing_support::ItBuilder b;
    // The second note on row 2 uses instrument 1 too, so its new-note action "continue" keeps the
    // first note sounding as a background voice.
    b.MixingVolume = 128;
    b.AddPattern(16);
    b.Samples = {testing_support::ItSample::Constant()};
    testing_support::ItInstrument in;
    in.Nna = 1; // continue
    b.Instruments = {in};
    b.Put(0, 0, 0, {60, 1, 32, 0, 0});
    b.Put(0, 2, 0, {64, 1, 32, 0, 0}); // the first note goes on in the background
    b.Put(0, 4, 0, {254, 0, -1, 0, 0}); // the channel's own note is cut
    Player p = Load(b.Build());
    // After one frame, only row 0's note sounds.
    Render(p.get(), 1);
    EXPECT_EQ(mivoxm_get_playing_voices(p.get()), 1);
    // 2 * kRow + 1 frames have now passed row 2's start at 10584, so the continued note and the
    // new one both count.
    Render(p.get(), 2 * kRow);
    EXPECT_EQ(mivoxm_get_playing_voices(p.get()), 2);
    // Past row 4's start at 21168, the cut has silenced the channel's own note, and only the
    // background voice remains.
    Render(p.get(), 2 * kRow);
    EXPECT_EQ(mivoxm_get_playing_voices(p.get()), 1); // the background voice alone
    // These 2000 frames give the level meter sound to measure after the cut.
    Render(p.get(), 2000);
    mivoxm_channel_state state{};
    ASSERT_EQ(mivoxm_get_channel_state(p.get(), 0, &state), MIVOXM_OK);
    // The channel itself is inactive, yet its level stays above 1000, which can only come from the
    // background voice.
    EXPECT_EQ(state.active, 0);
    EXPECT_GT(mivoxm_get_channel_level(p.get(), 0), 1000);
    // Metering off: the levels read 0, and asking changes nothing.
    ASSERT_EQ(mivoxm_set_level_metering(p.get(), 0), MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_channel_level(p.get(), 0), 0);
    Render(p.get(), 2000);
    EXPECT_EQ(mivoxm_get_channel_level(p.get(), 0), 0);
    ASSERT_EQ(mivoxm_set_level_metering(p.get(), 1), MIVOXM_OK);
    Render(p.get(), 2000);
    EXPECT_GT(mivoxm_get_channel_level(p.get(), 0), 1000);
}

// Loops as a player shows them: the count, and the place within the song, which after a loop
// is the time of the row the repeat plays on from plus the time since. The song's order 2
// jumps back to order 1, so each repeat plays orders 1 and 2 (128 rows) from 64 rows in.
TEST(Contract, LoopCountAndThePlaceWithinTheSong)
{
    testing_support::ModBuilder b;
    for (int i = 0; i < 3; ++i)
        b.AddPattern();
    b.SongLength = 3;
    b.Orders[1] = 1;
    b.Orders[2] = 2;
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    // The only note, on row 0 of pattern 0.
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    // B01 on the last row of pattern 2 sends play back to order 1. One pass is therefore 192 rows,
    // and each repeat is 128 rows starting 64 rows into the song.
    b.Cell(2, 63, 0) = {0, 0, 0xB, 0x01};
    Player p = Load(b.Build());
    // Repeat 2 means two more passes after the first, which the loop counts 1 and 2 below show.
    ASSERT_EQ(mivoxm_set_repeat(p.get(), 2), MIVOXM_OK);
    // One row in seconds: 5292 / 44100 = 0.12.
    const double row = double(kRow) / 44100;
    // The duration covers one pass only (three patterns of 64 rows) and is compared exactly, not
    // within a tolerance.
    ASSERT_EQ(mivoxm_get_duration(p.get()), 192 * row);
    // The third step is 202 rows in: loop 1 began at row 192 and restarted at row 64, so 64 + 10 =
    // 74 rows. The fourth is 192 + 128 rows plus 5 frames: loop 2 restarts at row 64, five frames
    // later.
    const struct {
        long long Frames; // rendered from the start
        int Loops;
        double Song;      // seconds within the song
    } steps[] = {
        {100 * kRow, 0, 100 * row},
        {192 * kRow - 1, 0, 192 * row - 1.0 / 44100},
        {192 * kRow + 10 * kRow, 1, 74 * row},
        {320 * kRow + 5, 2, 64 * row + 5.0 / 44100},
    };
    long long done = 0;
    for (const auto& s : steps) {
        // Renders only the frames between the previous step and this one, since done carries over
        // from step to step.
        done += static_cast<long long>(Render(p.get(), static_cast<std::size_t>(s.Frames - done)));
        ASSERT_EQ(done, s.Frames);
        EXPECT_EQ(mivoxm_get_loop_count(p.get()), s.Loops) << s.Frames;
        EXPECT_NEAR(mivoxm_get_song_position_seconds(p.get()), s.Song, 1e-9) << s.Frames;
        // Unlike the song position, this counts every frame rendered since the start, loops
        // included.
        EXPECT_EQ(mivoxm_get_position_seconds(p.get()), double(s.Frames) / 44100);
    }
    // The whole play is 192 + 2 * 128 = 448 rows; the 2^24 request stops there.
    EXPECT_EQ(static_cast<long long>(Render(p.get(), 1u << 24)) + done, 448 * kRow);
    EXPECT_EQ(mivoxm_get_loop_count(p.get()), 2);
    ASSERT_EQ(mivoxm_seek_seconds(p.get(), 1.0), MIVOXM_OK);
    // A seek by time puts the loop count back to zero.
    EXPECT_EQ(mivoxm_get_loop_count(p.get()), 0);
}

// Every call since 1.2 answers misuse with its error and changes nothing.
TEST(Contract, MisuseOfTheNewCalls)
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 50, 0, 32});
    b.Cell(0, 0, 0) = {428, 1, 0, 0};
    Player p = Load(b.Build());
    // Never loaded, this player draws the no-module error from calls that need a song.
    Player empty(mivoxm_create(44100, 2));
    mivoxm_subsong_info info{};
    info.struct_size = sizeof info;
    mivoxm_subsong_info small{};
    // A struct_size that cannot hold the struct, for the too-small case.
    small.struct_size = sizeof(size_t);
    mivoxm_event events[2];
    const std::int16_t pcm16[4] = {1, 2, 3, 4};
    const float pcmf[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    constexpr int kBad = MIVOXM_E_INVALID_ARGUMENT, kNone = MIVOXM_E_NO_MODULE;
    // A braced list is evaluated in order, so the calls run top to bottom. The "without voices"
    // cases run before sfx_set_voices(2) succeeds. Later PCM and stop cases then meet two voices
    // but no added PCM, and the stop of voice index 5 is past that count.
    const struct {
        const char* Call;
        int Got, Expected;
    } cases[] = {
        {"get_end_reason_code(NULL)", mivoxm_get_end_reason_code(nullptr), kBad},
        {"set_level_metering(NULL)", mivoxm_set_level_metering(nullptr, 1), kBad},
        {"set_level_metering(2)", mivoxm_set_level_metering(p.get(), 2), kBad},
        {"set_level_metering(-1)", mivoxm_set_level_metering(p.get(), -1), kBad},
        {"get_playing_voices(NULL)", mivoxm_get_playing_voices(nullptr), kBad},
        {"get_playing_voices before a load", mivoxm_get_playing_voices(empty.get()), kNone},
        {"seek_order_row(NULL)", mivoxm_seek_order_row(nullptr, 0, 0), kBad},
        {"seek_order_row before a load", mivoxm_seek_order_row(empty.get(), 0, 0), kNone},
        {"seek_order_row(order 1)", mivoxm_seek_order_row(p.get(), 1, 0), kBad},
        {"seek_order_row(row 64)", mivoxm_seek_order_row(p.get(), 0, 64), kBad},
        {"seek_order_row(row -1)", mivoxm_seek_order_row(p.get(), 0, -1), kBad},
        {"get_loop_count(NULL)", mivoxm_get_loop_count(nullptr), kBad},
        {"get_loop_count before a load", mivoxm_get_loop_count(empty.get()), kNone},
        {"get_song_position_seconds(NULL) is 0", mivoxm_get_song_position_seconds(nullptr) == 0.0 ? 0 : 1, 0},
        {"prepare_seeking(NULL)", mivoxm_prepare_seeking(nullptr), kBad},
        {"prepare_seeking before a load", mivoxm_prepare_seeking(empty.get()), kNone},
        {"prepare_seeking_step(NULL)", mivoxm_prepare_seeking_step(nullptr, 1, nullptr), kBad},
        {"prepare_seeking_step before a load", mivoxm_prepare_seeking_step(empty.get(), 1, nullptr), kNone},
        {"get_subsong_count(NULL)", mivoxm_get_subsong_count(nullptr), kBad},
        {"get_subsong_count before a load", mivoxm_get_subsong_count(empty.get()), kNone},
        {"get_subsong_info(NULL)", mivoxm_get_subsong_info(nullptr, 0, &info), kBad},
        {"get_subsong_info(info NULL)", mivoxm_get_subsong_info(p.get(), 0, nullptr), kBad},
        {"get_subsong_info(1)", mivoxm_get_subsong_info(p.get(), 1, &info), kBad},
        {"get_subsong_info(-1)", mivoxm_get_subsong_info(p.get(), -1, &info), kBad},
        {"get_subsong_info(struct_size too small)", mivoxm_get_subsong_info(p.get(), 0, &small), kBad},
        {"get_subsong_info before a load", mivoxm_get_subsong_info(empty.get(), 0, &info), kNone},
        {"select_subsong(NULL)", mivoxm_select_subsong(nullptr, 0), kBad},
        {"select_subsong(1)", mivoxm_select_subsong(p.get(), 1), kBad},
        {"select_subsong(-1)", mivoxm_select_subsong(p.get(), -1), kBad},
        {"select_subsong before a load", mivoxm_select_subsong(empty.get(), 0), kNone},
        {"get_subsong(NULL)", mivoxm_get_subsong(nullptr), kBad},
        {"get_subsong before a load", mivoxm_get_subsong(empty.get()), kNone},
        {"get_events(NULL)", mivoxm_get_events(nullptr, events, 2), kBad},
        {"get_events(events NULL, capacity 2)", mivoxm_get_events(p.get(), nullptr, 2), kBad},
        {"get_events(capacity -1)", mivoxm_get_events(p.get(), events, -1), kBad},
        {"set_seek_fade(NULL)", mivoxm_set_seek_fade(nullptr, 5), kBad},
        {"set_seek_fade(-1)", mivoxm_set_seek_fade(p.get(), -1), kBad},
        {"set_seek_fade(1001)", mivoxm_set_seek_fade(p.get(), 1001), kBad},
        {"sfx_set_voices(NULL)", mivoxm_sfx_set_voices(nullptr, 4), kBad},
        {"sfx_set_voices(-1)", mivoxm_sfx_set_voices(p.get(), -1), kBad},
        {"sfx_set_voices(65)", mivoxm_sfx_set_voices(p.get(), MIVOXM_SFX_MAX_VOICES + 1), kBad},
        {"sfx_play_pcm without voices", mivoxm_sfx_play_pcm(p.get(), 1, 44100, 64, 128), MIVOXM_E_NO_VOICES},
        {"sfx_play_instrument without voices", mivoxm_sfx_play_instrument(p.get(), 1, 49, 64, 128), MIVOXM_E_NO_VOICES},
        {"sfx_play_sample without voices", mivoxm_sfx_play_sample(p.get(), 1, 0, 49, 64, 128), MIVOXM_E_NO_VOICES},
        {"sfx_set_voices(2)", mivoxm_sfx_set_voices(p.get(), 2), MIVOXM_OK},
        {"sfx_set_voices(2) before a load", mivoxm_sfx_set_voices(empty.get(), 2), MIVOXM_OK},
        {"sfx_add_pcm_s16(NULL)", mivoxm_sfx_add_pcm_s16(nullptr, pcm16, 4, 1, -1), kBad},
        {"sfx_add_pcm_s16(data NULL)", mivoxm_sfx_add_pcm_s16(p.get(), nullptr, 4, 1, -1), kBad},
        {"sfx_add_pcm_s16(0 frames)", mivoxm_sfx_add_pcm_s16(p.get(), pcm16, 0, 1, -1), kBad},
        {"sfx_add_pcm_s16(2^24 + 1 frames)", mivoxm_sfx_add_pcm_s16(p.get(), pcm16, (size_t{1} << 24) + 1, 1, -1), kBad},
        {"sfx_add_pcm_s16(3 channels)", mivoxm_sfx_add_pcm_s16(p.get(), pcm16, 4, 3, -1), kBad},
        {"sfx_add_pcm_s16(loop_start -2)", mivoxm_sfx_add_pcm_s16(p.get(), pcm16, 4, 1, -2), kBad},
        {"sfx_add_pcm_s16(loop_start = frames)", mivoxm_sfx_add_pcm_s16(p.get(), pcm16, 4, 1, 4), kBad},
        {"sfx_add_pcm_float(NULL)", mivoxm_sfx_add_pcm_float(nullptr, pcmf, 2, 2, -1), kBad},
        {"sfx_add_pcm_float(data NULL)", mivoxm_sfx_add_pcm_float(p.get(), nullptr, 2, 2, -1), kBad},
        {"sfx_add_pcm_float(0 channels)", mivoxm_sfx_add_pcm_float(p.get(), pcmf, 2, 0, -1), kBad},
        {"sfx_add_pcm_float(loop_start 2 of 2 frames)", mivoxm_sfx_add_pcm_float(p.get(), pcmf, 2, 2, 2), kBad},
        {"sfx_remove_pcm(NULL)", mivoxm_sfx_remove_pcm(nullptr, 1), kBad},
        {"sfx_remove_pcm(1, none added)", mivoxm_sfx_remove_pcm(p.get(), 1), kBad},
        {"sfx_remove_pcm(0)", mivoxm_sfx_remove_pcm(p.get(), 0), kBad},
        {"sfx_play_pcm(NULL)", mivoxm_sfx_play_pcm(nullptr, 1, 44100, 64, 128), kBad},
        {"sfx_play_pcm(1, none added)", mivoxm_sfx_play_pcm(p.get(), 1, 44100, 64, 128), kBad},
        {"sfx_play_instrument(NULL)", mivoxm_sfx_play_instrument(nullptr, 1, 49, 64, 128), kBad},
        {"sfx_play_instrument before a load", mivoxm_sfx_play_instrument(empty.get(), 1, 49, 64, 128), kNone},
        {"sfx_play_instrument(0)", mivoxm_sfx_play_instrument(p.get(), 0, 49, 64, 128), kBad},
        {"sfx_play_instrument(2, not in the module)", mivoxm_sfx_play_instrument(p.get(), 2, 49, 64, 128), kBad},
        {"sfx_play_instrument(256)", mivoxm_sfx_play_instrument(p.get(), 256, 49, 64, 128), kBad},
        {"sfx_play_instrument(note 0)", mivoxm_sfx_play_instrument(p.get(), 1, 0, 64, 128), kBad},
        {"sfx_play_instrument(note 97 in a MOD)", mivoxm_sfx_play_instrument(p.get(), 1, 97, 64, 128), kBad},
        {"sfx_play_instrument(volume 65)", mivoxm_sfx_play_instrument(p.get(), 1, 49, 65, 128), kBad},
        {"sfx_play_instrument(volume -1)", mivoxm_sfx_play_instrument(p.get(), 1, 49, -1, 128), kBad},
        {"sfx_play_instrument(panning 256)", mivoxm_sfx_play_instrument(p.get(), 1, 49, 64, 256), kBad},
        {"sfx_play_instrument(panning -1)", mivoxm_sfx_play_instrument(p.get(), 1, 49, 64, -1), kBad},
        {"sfx_play_sample(NULL)", mivoxm_sfx_play_sample(nullptr, 1, 0, 49, 64, 128), kBad},
        {"sfx_play_sample before a load", mivoxm_sfx_play_sample(empty.get(), 1, 0, 49, 64, 128), kNone},
        {"sfx_play_sample(sample 1 of 1)", mivoxm_sfx_play_sample(p.get(), 1, 1, 49, 64, 128), kBad},
        {"sfx_play_sample(sample -1)", mivoxm_sfx_play_sample(p.get(), 1, -1, 49, 64, 128), kBad},
        {"sfx_play_sample(note 121)", mivoxm_sfx_play_sample(p.get(), 1, 0, 121, 64, 128), kBad},
        {"sfx_stop(NULL)", mivoxm_sfx_stop(nullptr, MIVOXM_SFX_ALL), kBad},
        {"sfx_stop(-1)", mivoxm_sfx_stop(p.get(), -1), kBad},
        {"sfx_stop(a voice past the count)", mivoxm_sfx_stop(p.get(), (1 << 6) | 5), kBad},
        {"sfx_fade(NULL)", mivoxm_sfx_fade(nullptr, MIVOXM_SFX_ALL, 10), kBad},
        {"sfx_fade(-1 ms)", mivoxm_sfx_fade(p.get(), MIVOXM_SFX_ALL, -1), kBad},
        {"sfx_fade(60001 ms)", mivoxm_sfx_fade(p.get(), MIVOXM_SFX_ALL, 60001), kBad},
        {"sfx_fade(17)", mivoxm_sfx_fade(p.get(), 17, 10), kBad},
        {"sfx_is_playing(NULL)", mivoxm_sfx_is_playing(nullptr, 64), kBad},
        {"sfx_is_playing(0)", mivoxm_sfx_is_playing(p.get(), 0), kBad},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Call;
    // The last call on p in the list, sfx_is_playing(p, 0), failed as an invalid argument, and
    // that is the error the player keeps.
    EXPECT_EQ(mivoxm_get_last_error(p.get()), kBad);
    // Nothing above changed the player: it plays its song from the start, 64 rows, and no
    // effect sounds.
    EXPECT_EQ(Render(p.get(), 1u << 24), static_cast<std::size_t>(64 * kRow));
    EXPECT_EQ(mivoxm_sfx_is_playing(p.get(), 64), 0);
}

} // namespace contract_test
