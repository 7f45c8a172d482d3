// The C interface's view of a module for a display (1.1): text in UTF-8 from code page 437,
// names and message, the order list and pattern cells; the probe; and how failures are told
// apart (last error, create2), with the misuse table of the 1.1 calls.
#include "mivoxm/mivoxm.h"

#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/api/Cp437.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace module_words_test {
namespace {

using testing_support::Bytes;
using testing_support::ModBuilder;
using testing_support::XmBuilder;

// Lets std::unique_ptr free a player through mivoxm_destroy, so every player a test makes is
// destroyed on each way out of the test, including an ASSERT that returns early.
struct Deleter {
    void operator()(mivoxm_player* p) const { mivoxm_destroy(p); }
};
using Player = std::unique_ptr<mivoxm_player, Deleter>;

// Makes a 44100 Hz stereo player and loads the bytes into it. A failed load is recorded as a test
// failure, but the player is still returned, so later checks on it see a player without a module.
Player Load(const Bytes& Module)
{
    Player p(mivoxm_create(44100, 2));
    EXPECT_EQ(mivoxm_load_memory(p.get(), Module.data(), Module.size()), MIVOXM_OK);
    return p;
}

// A MOD whose title and sample names hold bytes above 0x7F and below 0x20, so the code page 437
// conversion shows in the title, the names and the message. Its order list 1, 0, 1 has length 3,
// so get_order can be read past its first entry and refused at index 3.
Bytes Mod()
{
    ModBuilder b;
    b.Title = "Caf\x82 \xB0";
    b.SongLength = 3;
    b.Orders = {1, 0, 1};
    b.AddPattern();
    b.AddPattern();
    // This name has blanks at both ends. The instrument and sample names keep both, while the
    // message drops only the trailing ones, as the expected "  greetings to" shows.
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 32, -1, "  greetings to  "});
    // An unnamed sample between two named ones. In the message it still leaves its empty line,
    // which is the "\n\n" in the expected string.
    b.Samples.push_back({{}, 0, 64, 0, 1, -1, ""});
    b.Samples.push_back({{}, 0, 64, 0, 1, -1, "\xC9\xCD\xBB \x01\x1B"});
    // Pattern 1, row 5, channel 3: period 428 with effect C and parameter 0x20.
    // OrderListRowsAndCellsAsStored reads this cell back as note 49.
    b.Cell(1, 5, 3) = {428, 1, 0xC, 0x20};
    return b.Build();
}

// A 3-channel XM with two patterns of different lengths, 16 and 40 rows, so row counts can be told
// apart per pattern, and its order list plays pattern 1 first. With WithText a "text" chunk is
// added, and its text becomes the message; without it the message is made of the instrument names.
Bytes Xm(bool WithText)
{
    XmBuilder b;
    b.Channels = 3;
    b.SongLength = 2;
    b.Orders[0] = 1;
    b.Orders[1] = 0;
    b.AddPattern(16);
    b.AddPattern(40);
    // A key off (97) in the last row of the 40-row pattern, which also checks that row 39 can be
    // reached.
    b.Cell(1, 39, 2) = {97, 0, 0, 20, 0};
    // Every field of this cell is non-zero, so each one is checked on its own when it is read
    // back.
    b.Cell(1, 3, 1) = {49, 2, 0x30, 16, 0x40};
    testing_support::XmInstrument a;
    a.Name = "lead \x9B";
    a.Samples.push_back({{1, 2, 3, 4}, false, false, 0, 0, 0, 64, 0, 128, 0, "first"});
    a.Samples.push_back({{1, 2, 3, 4}, false, false, 0, 0, 0, 64, 0, 128, 0, "second \xE1"});
    // An instrument with no samples: get_sample_count answers 0 for it rather than an error.
    testing_support::XmInstrument c;
    c.Name = "bass";
    b.Instruments = {a, c};
    if (WithText) {
        const std::string text = "line one\rline \x82two";
        b.AddChunk("text", Bytes(text.begin(), text.end()));
    }
    return b.Build();
}

} // namespace

TEST(ModuleWords, Cp437BecomesUtf8)
{
    // Each row gives the input bytes, whether line ends are turned into newlines, and the UTF-8
    // expected. With Lines false, CR and LF come out as pictures; with Lines true, CR, CR LF and
    // LF each become one "\n", and a final CR gives a final "\n".
    const struct {
        const char* In;
        bool Lines;
        const char* Out;
    } cases[] = {
        {"plain ASCII ~", false, "plain ASCII ~"},
        {"\x82", false, "\u00E9"},        // e acute
        {"\xB0\xB1\xB2\xDB", false, "\u2591\u2592\u2593\u2588"}, // shades and the full block
        {"\xC9\xCD\xBB", false, "\u2554\u2550\u2557"},           // a box's top
        {"\xE1\xE3\xF8", false, "\u00DF\u03C0\u00B0"},           // sharp s, pi, degree
        {"\x9E\x9F", false, "\u20A7\u0192"},
        {"\xFF", false, "\u00A0"},        // no-break space
        {"\x01\x02\x1B\x7F", false, "\u263A\u263B\u2190\u2302"}, // control bytes: their pictures
        {"a\rb\nc", false, "a\u266Ab\u25D9c"},                   // no lines: CR and LF are pictures too
        {"a\r\nb\rc\nd\r", true, "a\nb\nc\nd\n"},                // lines: every line end is "\n"
        {"\t", true, "\u25CB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mivoxm::Cp437ToUtf8(c.In, c.Lines), c.Out) << c.In;
    // A NUL in the middle becomes a plain space. The string_view is given its length of 3 because
    // a C string would stop at the NUL.
    EXPECT_EQ(mivoxm::Cp437ToUtf8(std::string_view("a\0b", 3)), "a b");
    // Every byte gives valid UTF-8 of one character, and no byte below 0x20 stays.
    for (int b = 1; b < 256; ++b) {
        // Each byte from 1 to 255 is converted on its own; the NUL is covered by the check above.
        const std::string one(1, static_cast<char>(b));
        const std::string u = mivoxm::Cp437ToUtf8(one);
        ASSERT_FALSE(u.empty());
        const auto lead = static_cast<unsigned char>(u[0]);
        // The expected length comes from the UTF-8 lead byte: under 0x80 it is one byte, 0xE0 and
        // above three, otherwise two. For example 0xB0 gives U+2591, whose lead byte 0xE2 means
        // three bytes. A four-byte character would fail this size check.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
        EXPECT_EQ(u.size(), length) << b;
        // Continuation bytes are all 0x80 or above, so this loop only catches a control byte left
        // in the output.
        for (char k : u)
            EXPECT_GE(static_cast<unsigned char>(k), 0x20) << b;
    }
}

// A MOD has only samples, so here instrument n is named after sample n and holds exactly that one
// sample.
TEST(ModuleWords, ModTitleNamesAndMessage)
{
    Player p = Load(Mod());
    mivoxm_module_info info{};
    ASSERT_EQ(mivoxm_get_module_info(p.get(), &info), MIVOXM_OK);
    EXPECT_STREQ(info.title, "Caf\u00E9 \u2591");
    EXPECT_STREQ(mivoxm_get_instrument_name(p.get(), 1), "  greetings to  ");
    EXPECT_EQ(mivoxm_get_sample_count(p.get(), 1), 1);
    EXPECT_STREQ(mivoxm_get_sample_name(p.get(), 1, 0), "  greetings to  ");
    EXPECT_STREQ(mivoxm_get_sample_name(p.get(), 3, 0), "\u2554\u2550\u2557 \u263A\u2190");
    // Slot 31 is the last one a MOD's header holds; this module leaves it unnamed, so it reads as
    // "".
    EXPECT_STREQ(mivoxm_get_instrument_name(p.get(), 31), "");
    // Index 32 still answers "" rather than nullptr. By contrast, the misuse test shows that 0 and
    // 256 answer nullptr.
    EXPECT_STREQ(mivoxm_get_instrument_name(p.get(), 32), ""); // a slot a MOD never fills
    // The sample names as the message: one a line, trailing blanks and empty lines gone.
    EXPECT_STREQ(mivoxm_get_message(p.get()), "  greetings to\n\n\u2554\u2550\u2557 \u263A\u2190");
}

TEST(ModuleWords, XmNamesAndItsOwnMessage)
{
    Player named = Load(Xm(false));
    EXPECT_STREQ(mivoxm_get_instrument_name(named.get(), 1), "lead \u00A2");
    EXPECT_STREQ(mivoxm_get_instrument_name(named.get(), 2), "bass");
    EXPECT_EQ(mivoxm_get_sample_count(named.get(), 1), 2);
    EXPECT_EQ(mivoxm_get_sample_count(named.get(), 2), 0);
    EXPECT_STREQ(mivoxm_get_sample_name(named.get(), 1, 1), "second \u00DF");
    // Index 2 is past instrument 1's two samples, so the call answers nullptr and sets the last
    // error. The error is read straight away, because a later successful call resets it to
    // MIVOXM_OK.
    EXPECT_EQ(mivoxm_get_sample_name(named.get(), 1, 2), nullptr);
    EXPECT_EQ(mivoxm_get_last_error(named.get()), MIVOXM_E_INVALID_ARGUMENT);
    // Without a text chunk, the message is the instrument names joined by "\n".
    EXPECT_STREQ(mivoxm_get_message(named.get()), "lead \u00A2\nbass"); // the instrument names
    Player texted = Load(Xm(true));
    // With the chunk present, its text is the message in place of the names.
    EXPECT_STREQ(mivoxm_get_message(texted.get()), "line one\nline \u00E9two");
}

TEST(ModuleWords, OrderListRowsAndCellsAsStored)
{
    Player x = Load(Xm(false));
    EXPECT_EQ(mivoxm_get_order(x.get(), 0), 1);
    EXPECT_EQ(mivoxm_get_order(x.get(), 1), 0);
    EXPECT_EQ(mivoxm_get_pattern_rows(x.get(), 0), 16);
    EXPECT_EQ(mivoxm_get_pattern_rows(x.get(), 1), 40);
    // Pattern 2 does not exist in this two-pattern XM, yet its row count is 0, as for 255, rather
    // than an error. For 256 the misuse test expects MIVOXM_E_INVALID_ARGUMENT instead.
    EXPECT_EQ(mivoxm_get_pattern_rows(x.get(), 2), 0);
    EXPECT_EQ(mivoxm_get_pattern_rows(x.get(), 255), 0);
    mivoxm_pattern_cell cell{};
    // struct_size must be set before the call; the misuse test shows that a size smaller than the
    // struct is refused.
    cell.struct_size = sizeof cell;
    ASSERT_EQ(mivoxm_get_pattern_cell(x.get(), 1, 3, 1, &cell), MIVOXM_OK);
    EXPECT_EQ(cell.note, 49);
    EXPECT_EQ(cell.instrument, 2);
    EXPECT_EQ(cell.volume, 0x30);
    EXPECT_EQ(cell.effect, 16);
    EXPECT_EQ(cell.parameter, 0x40);
    ASSERT_EQ(mivoxm_get_pattern_cell(x.get(), 1, 39, 2, &cell), MIVOXM_OK);
    EXPECT_EQ(cell.note, MIVOXM_NOTE_OFF); // an XM key off (97 in the file) reads as in every format
    EXPECT_EQ(cell.effect, 20);
    // A cell never written reads as all zeros, and the sum checks all five fields in one line.
    ASSERT_EQ(mivoxm_get_pattern_cell(x.get(), 0, 0, 0, &cell), MIVOXM_OK);
    EXPECT_EQ(cell.note + cell.instrument + cell.volume + cell.effect + cell.parameter, 0);

    Player m = Load(Mod());
    EXPECT_EQ(mivoxm_get_order(m.get(), 2), 1);
    // Each of this MOD's patterns has 64 rows, which is why row 64 is refused in the misuse test.
    EXPECT_EQ(mivoxm_get_pattern_rows(m.get(), 1), 64);
    ASSERT_EQ(mivoxm_get_pattern_cell(m.get(), 1, 5, 3, &cell), MIVOXM_OK);
    EXPECT_EQ(cell.note, 49); // period 428 is C-4
    EXPECT_EQ(cell.instrument, 1);
    EXPECT_EQ(cell.effect, 0xC);
    EXPECT_EQ(cell.parameter, 0x20);
}

// S3M and IT cells come as their formats store them, for a display in their trackers' words:
// notes 1..120 (the format's 0..119 plus one), 253 note fade, 254 note cut, 255 note off; the
// volume column as 0x100 | its byte (0 is a volume of 0, not "none"); effects 1..26 for A..Z.
TEST(ModuleWords, S3mAndItCellsInTheirFormatsOwnCodes)
{
    // One expected cell: where it is, and the five values it should read as.
    struct Want {
        int Pattern, Row, Channel, Note, Instrument, Volume, Effect, Parameter;
    };
    // An ASSERT inside the lambda returns only from the lambda, so a failed read skips the
    // remaining entries of that one list.
    auto expectCells = [](const Player& p, const std::vector<Want>& wants) {
        for (const Want& w : wants) {
            mivoxm_pattern_cell cell{};
            cell.struct_size = sizeof cell;
            ASSERT_EQ(mivoxm_get_pattern_cell(p.get(), w.Pattern, w.Row, w.Channel, &cell), MIVOXM_OK);
            EXPECT_EQ(cell.note, w.Note) << "row " << w.Row;
            EXPECT_EQ(cell.instrument, w.Instrument) << "row " << w.Row;
            EXPECT_EQ(cell.volume, w.Volume) << "row " << w.Row;
            EXPECT_EQ(cell.effect, w.Effect) << "row " << w.Row;
            EXPECT_EQ(cell.parameter, w.Parameter) << "row " << w.Row;
        }
    };

    testing_support::S3mBuilder s;
    s.Instruments.push_back({});
    s.Instruments.back().Values = std::vector<std::int16_t>(64, 4096);
    s.AddPattern();
    // C-4 is 4*12 + 0 = 48 in the format's numbering, plus one gives 49. Volume 40 reads as 0x100
    // | 40 = 296.
    s.Cell(0, 2, 1) = {testing_support::S3mNote(4, 0), 1, 40, 1, 0x06};   // C-4 01 v40 A06
    // Note 254 (note cut) passes through unchanged. Volume 0 reads as 0x100, a volume set to 0,
    // not an empty column.
    s.Cell(0, 3, 0) = {254, 0, 0, 19, 0xB1};                               // ^^ .. v00 SB1
    // B-7 is 7*12 + 11 = 95, read as 96. A volume byte of 255 reads as 0, meaning no volume.
    s.Cell(0, 4, 2) = {testing_support::S3mNote(7, 11), 0, 255, 0, 0};     // B-7
    Player s3m = Load(s.Build());
    mivoxm_module_info info{};
    ASSERT_EQ(mivoxm_get_module_info(s3m.get(), &info), MIVOXM_OK);
    EXPECT_STREQ(info.format, "S3M");
    expectCells(s3m, {{0, 2, 1, 49, 1, 0x100 | 40, 1, 0x06},
                      {0, 3, 0, 254, 0, 0x100, 19, 0xB1},
                      {0, 4, 2, 96, 0, 0, 0, 0},
                      {0, 5, 0, 0, 0, 0, 0, 0}});

    testing_support::ItBuilder t;
    t.Samples.push_back({});
    t.Samples.back().Values = std::vector<std::int16_t>(64, 4096);
    t.Instruments.push_back({});
    t.AddPattern();
    // C-5 is 60, read as 61. Volume 128 + 32 = 160 reads as 0x100 | 160, and effect 8 is H.
    t.Put(0, 3, 2, {testing_support::ItNote(5, 0), 1, 128 + 32, 8, 0x44}); // C-5 01 p32 H44
    t.Put(0, 4, 0, {255, 0, 65, 0, 0});                                     // === .. a00
    // Note 200 is neither 0..119 nor 253..255, yet it reads as 253, note fade. A volume of -1
    // gives an empty column, which reads as 0. Effect 26 is Z.
    t.Put(0, 5, 1, {200, 0, -1, 26, 0xFF});                                 // ~~~ .. ... ZFF
    // 119 is the highest note, read as 120.
    t.Put(0, 6, 3, {119, 0, 212, 0, 0});                                    // B-9 .. h09
    Player it = Load(t.Build());
    ASSERT_EQ(mivoxm_get_module_info(it.get(), &info), MIVOXM_OK);
    EXPECT_STREQ(info.format, "IT");
    expectCells(it, {{0, 3, 2, 61, 1, 0x100 | 160, 8, 0x44},
                     {0, 4, 0, 255, 0, 0x100 | 65, 0, 0},
                     {0, 5, 1, 253, 0, 0, 26, 0xFF},
                     {0, 6, 3, 120, 0, 0x100 | 212, 0, 0}});
}

// For every input, the format the probe names must agree with whether a load of the same bytes
// succeeds.
TEST(ModuleWords, ProbeAnswersWhatALoadWould)
{
    ModBuilder old;
    // An empty tag builds the 15-sample MOD form, which has no signature, so only its header
    // values identify it.
    old.Tag = "";
    old.AddPattern();
    const Bytes mod = Mod(), xm = Xm(true), untagged = old.Build();
    Bytes cut = mod;
    // A 31-sample MOD's pattern data starts at byte 1084, so cutting at 1684 ends the file inside
    // the first pattern.
    cut.resize(1084 + 600); // inside its patterns
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    // A copy of the untagged MOD with one sample of volume 65, which the probe and the load both
    // reject.
    ModBuilder loud = old; // a 15-sample MOD is known by its headers: no volume above 64
    loud.Samples.push_back({{}, 0, 65, 0, 1});
    // More patterns than the reader takes: the probe and the load agree that it is none.
    Bytes crowded = xm;
    // Bytes 70 and 71 of an XM header hold its little-endian pattern count: 0x01 + 0x02 * 256 =
    // 513.
    crowded[70] = 0x01;
    crowded[71] = 0x02; // 513 patterns
    const struct {
        const char* Name;
        Bytes Data;
        int Format;
    } cases[] = {
        {"MOD", mod, MIVOXM_FORMAT_MOD},
        {"15-sample MOD", untagged, MIVOXM_FORMAT_MOD},
        {"XM", xm, MIVOXM_FORMAT_XM},
        {"S3M", testing_support::RichS3m(true), MIVOXM_FORMAT_S3M},
        {"IT", testing_support::RichIt(true), MIVOXM_FORMAT_IT},
        {"MOD cut inside its patterns", cut, MIVOXM_FORMAT_NONE},
        {"15-sample MOD with a volume of 65", loud.Build(), MIVOXM_FORMAT_NONE},
        {"garbage", garbage, MIVOXM_FORMAT_NONE},
        {"short", Bytes(mod.begin(), mod.begin() + 100), MIVOXM_FORMAT_NONE},
        {"XM signature alone", Bytes(xm.begin(), xm.begin() + 40), MIVOXM_FORMAT_NONE},
        {"XM declaring 513 patterns", crowded, MIVOXM_FORMAT_NONE},
        {"empty", Bytes{}, MIVOXM_FORMAT_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mivoxm_probe(c.Data.data(), c.Data.size()), c.Format) << c.Name;
        // A new player for each case, so a module from an earlier case cannot make a failed load
        // look like a success.
        Player p(mivoxm_create(44100, 2));
        EXPECT_EQ(mivoxm_load_memory(p.get(), c.Data.data(), c.Data.size()) == MIVOXM_OK, c.Format != MIVOXM_FORMAT_NONE)
            << c.Name;
    }
    // A null pointer with size 0 counts as empty input. A null pointer with a non-zero size is an
    // argument error, returned through the same int result as the format.
    EXPECT_EQ(mivoxm_probe(nullptr, 0), MIVOXM_FORMAT_NONE);
    EXPECT_EQ(mivoxm_probe(nullptr, 10), MIVOXM_E_INVALID_ARGUMENT);

    // Real files are optional: with no directory named, this part returns and the test passes on
    // the cases above alone.
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !std::filesystem::is_directory(dir))
        return;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        // The expected format comes from the extension, compared case-sensitively, so an
        // upper-case extension maps to none and the file is skipped below.
        const int format = ext == ".mod" ? MIVOXM_FORMAT_MOD : ext == ".xm" ? MIVOXM_FORMAT_XM
                           : ext == ".s3m" ? MIVOXM_FORMAT_S3M : ext == ".it" ? MIVOXM_FORMAT_IT : MIVOXM_FORMAT_NONE;
        if (!e.is_regular_file() || format == MIVOXM_FORMAT_NONE)
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The extra parentheses keep this line a variable definition rather than a function
        // declaration.
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(mivoxm_probe(file.data(), file.size()), format) << e.path();
    }
}

TEST(ModuleWords, FormatNamesListEveryFormatAndNameTheLoadedOne)
{
    std::string names;
    // Names are asked for from 1 upward until one is null. Ending at MIVOXM_FORMAT_IT + 1 shows
    // the four names are numbered 1 to 4 without a gap.
    int format = 1;
    for (; mivoxm_format_name(format); ++format)
        names += std::string(mivoxm_format_name(format)) + " ";
    EXPECT_EQ(names, "MOD XM S3M IT ");
    EXPECT_EQ(format, MIVOXM_FORMAT_IT + 1);
    EXPECT_EQ(mivoxm_format_name(MIVOXM_FORMAT_NONE), nullptr);
    EXPECT_EQ(mivoxm_format_name(-1), nullptr);
    // The name of the probed format is the one the loaded module's facts give.
    for (const Bytes& module : {Mod(), Xm(true), testing_support::RichS3m(true), testing_support::RichIt(true)}) {
        Player p(mivoxm_create(44100, 2));
        ASSERT_EQ(mivoxm_load_memory(p.get(), module.data(), module.size()), MIVOXM_OK);
        mivoxm_module_info info{};
        ASSERT_EQ(mivoxm_get_module_info(p.get(), &info), MIVOXM_OK);
        // The strings are compared by their content, not by their addresses.
        EXPECT_STREQ(mivoxm_format_name(mivoxm_probe(module.data(), module.size())), info.format);
    }
    EXPECT_STREQ(mivoxm_error_string(MIVOXM_E_NOT_A_MODULE), "not a MOD, XM, S3M or IT module this library reads");
}

TEST(ModuleWords, LastErrorTellsWhyTheLastCallFailed)
{
    // A value no call returns, so the test can see that create2 wrote the error.
    int error = 12345;
    EXPECT_EQ(mivoxm_create2(44100, 3, &error), nullptr);
    EXPECT_EQ(error, MIVOXM_E_INVALID_ARGUMENT);
    // A rate of 7999 is refused, and a null error pointer is allowed: the call just returns null.
    EXPECT_EQ(mivoxm_create2(7999, 2, nullptr), nullptr);
    Player p(mivoxm_create2(48000, 2, &error));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(error, MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_OK);

    std::int16_t buffer[8];
    // Rendering without a module gives 0 frames and sets MIVOXM_E_NO_MODULE.
    EXPECT_EQ(mivoxm_render_s16(p.get(), buffer, 4), 0u);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_E_NO_MODULE);
    const Bytes junk(2000, 0x41);
    EXPECT_EQ(mivoxm_load_memory(p.get(), junk.data(), junk.size()), MIVOXM_E_NOT_A_MODULE);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_E_NOT_A_MODULE);
    // The failed load left no module, so get_message answers null and replaces the load's error
    // with MIVOXM_E_NO_MODULE. Each failing call overwrites the last error.
    EXPECT_EQ(mivoxm_get_message(p.get()), nullptr);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_E_NO_MODULE);
    EXPECT_EQ(mivoxm_load_file(p.get(), "/nonexistent/song.mod"), MIVOXM_E_FILE);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_E_FILE);

    const Bytes song = Mod();
    // A successful load resets the last error to MIVOXM_OK, and so does a successful render below.
    ASSERT_EQ(mivoxm_load_memory(p.get(), song.data(), song.size()), MIVOXM_OK);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_OK);
    EXPECT_EQ(mivoxm_render_s16(p.get(), nullptr, 4), 0u);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_E_INVALID_ARGUMENT);
    EXPECT_EQ(mivoxm_render_s16(p.get(), buffer, 4), 4u);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_OK);
    // The song's end is no error: fewer frames, then none, and MIVOXM_OK.
    std::vector<std::int16_t> all(2 * 44100 * 60);
    // Sixty seconds is more than this song lasts, so fewer frames come back. After that, renders
    // give 0 frames while the last error stays MIVOXM_OK.
    EXPECT_LT(mivoxm_render_s16(p.get(), all.data(), 44100 * 60), 44100u * 60);
    EXPECT_EQ(mivoxm_render_s16(p.get(), buffer, 4), 0u);
    EXPECT_EQ(mivoxm_get_last_error(p.get()), MIVOXM_OK);
    // With no player there is nowhere to keep an error, so the call answers the error directly.
    EXPECT_EQ(mivoxm_get_last_error(nullptr), MIVOXM_E_INVALID_ARGUMENT);
}

TEST(ModuleWords, MisuseOfTheNewCallsAnswersItsErrorAndChangesNothing)
{
    const Bytes song = Mod();
    Player p = Load(song);
    Player empty(mivoxm_create(44100, 2));
    int speed = 0, tempo = 0;
    float samples[8];
    mivoxm_pattern_cell cell{};
    cell.struct_size = sizeof cell;
    mivoxm_pattern_cell small{};
    // A struct_size of sizeof(size_t) is smaller than the struct, and the call refuses it.
    small.struct_size = sizeof(size_t);
    constexpr int kBad = MIVOXM_E_INVALID_ARGUMENT, kNone = MIVOXM_E_NO_MODULE;
    // Each call runs once, as the array is initialised, in the order written (a braced list
    // guarantees that order), before any result is checked.
    struct Case {
        const char* Call;
        int Got, Expected;
    } cases[] = {
        {"set_gain(NULL)", mivoxm_set_gain_millibel(nullptr, 0), kBad},
        {"set_gain(601)", mivoxm_set_gain_millibel(p.get(), MIVOXM_GAIN_MAX + 1), kBad},
        {"set_gain(-10001)", mivoxm_set_gain_millibel(p.get(), MIVOXM_GAIN_MIN - 1), kBad},
        {"set_stereo_separation(NULL)", mivoxm_set_stereo_separation(nullptr, 100), kBad},
        {"set_stereo_separation(-1)", mivoxm_set_stereo_separation(p.get(), -1), kBad},
        {"set_stereo_separation(201)", mivoxm_set_stereo_separation(p.get(), 201), kBad},
        {"get_speed_tempo(NULL)", mivoxm_get_speed_tempo(nullptr, &speed, &tempo), kBad},
        {"get_speed_tempo(speed NULL)", mivoxm_get_speed_tempo(p.get(), nullptr, &tempo), kBad},
        {"get_speed_tempo(tempo NULL)", mivoxm_get_speed_tempo(p.get(), &speed, nullptr), kBad},
        {"get_speed_tempo before a load", mivoxm_get_speed_tempo(empty.get(), &speed, &tempo), kNone},
        {"set_channel_mute(NULL)", mivoxm_set_channel_mute(nullptr, 0, 1), kBad},
        {"set_channel_mute(channel 4)", mivoxm_set_channel_mute(p.get(), 4, 1), kBad},
        {"set_channel_mute(channel -1)", mivoxm_set_channel_mute(p.get(), -1, 1), kBad},
        {"set_channel_mute(2)", mivoxm_set_channel_mute(p.get(), 0, 2), kBad},
        {"set_channel_mute before a load", mivoxm_set_channel_mute(empty.get(), 0, 1), kNone},
        {"set_channel_volume(NULL)", mivoxm_set_channel_volume(nullptr, 0, 10), kBad},
        {"set_channel_volume(channel 4)", mivoxm_set_channel_volume(p.get(), 4, 10), kBad},
        {"set_channel_volume(65)", mivoxm_set_channel_volume(p.get(), 0, 65), kBad},
        {"set_channel_volume(-1)", mivoxm_set_channel_volume(p.get(), 0, -1), kBad},
        {"set_channel_volume before a load", mivoxm_set_channel_volume(empty.get(), 0, 10), kNone},
        {"get_channel_level(NULL)", mivoxm_get_channel_level(nullptr, 0), kBad},
        {"get_channel_level(channel 4)", mivoxm_get_channel_level(p.get(), 4), kBad},
        {"get_channel_level before a load", mivoxm_get_channel_level(empty.get(), 0), kNone},
        {"render_float(NULL)", static_cast<int>(mivoxm_render_float(nullptr, samples, 2)), 0},
        {"render_float(out NULL)", static_cast<int>(mivoxm_render_float(p.get(), nullptr, 2)), 0},
        {"render_float before a load", static_cast<int>(mivoxm_render_float(empty.get(), samples, 2)), 0},
        {"get_sample_count(NULL)", mivoxm_get_sample_count(nullptr, 1), kBad},
        {"get_sample_count(0)", mivoxm_get_sample_count(p.get(), 0), kBad},
        {"get_sample_count(256)", mivoxm_get_sample_count(p.get(), 256), kBad},
        {"get_sample_count before a load", mivoxm_get_sample_count(empty.get(), 1), kNone},
        {"get_order(NULL)", mivoxm_get_order(nullptr, 0), kBad},
        {"get_order(3) past the song", mivoxm_get_order(p.get(), 3), kBad},
        {"get_order(-1)", mivoxm_get_order(p.get(), -1), kBad},
        {"get_order before a load", mivoxm_get_order(empty.get(), 0), kNone},
        {"get_pattern_rows(NULL)", mivoxm_get_pattern_rows(nullptr, 0), kBad},
        {"get_pattern_rows(256)", mivoxm_get_pattern_rows(p.get(), 256), kBad},
        {"get_pattern_rows(-1)", mivoxm_get_pattern_rows(p.get(), -1), kBad},
        {"get_pattern_rows before a load", mivoxm_get_pattern_rows(empty.get(), 0), kNone},
        {"get_pattern_cell(NULL)", mivoxm_get_pattern_cell(nullptr, 0, 0, 0, &cell), kBad},
        {"get_pattern_cell(cell NULL)", mivoxm_get_pattern_cell(p.get(), 0, 0, 0, nullptr), kBad},
        {"get_pattern_cell(row 64)", mivoxm_get_pattern_cell(p.get(), 0, 64, 0, &cell), kBad},
        {"get_pattern_cell(row -1)", mivoxm_get_pattern_cell(p.get(), 0, -1, 0, &cell), kBad},
        {"get_pattern_cell(channel 4)", mivoxm_get_pattern_cell(p.get(), 0, 0, 4, &cell), kBad},
        {"get_pattern_cell(pattern 2, no rows)", mivoxm_get_pattern_cell(p.get(), 2, 0, 0, &cell), kBad},
        {"get_pattern_cell(pattern 256)", mivoxm_get_pattern_cell(p.get(), 256, 0, 0, &cell), kBad},
        {"get_pattern_cell(struct_size too small)", mivoxm_get_pattern_cell(p.get(), 0, 0, 0, &small), kBad},
        {"get_pattern_cell before a load", mivoxm_get_pattern_cell(empty.get(), 0, 0, 0, &cell), kNone},
    };
    // Gain 601 and -10001 are one past each limit. Channel 4 is past the MOD's four channels, a
    // mute flag of 2 is refused, and volume 65 is past 64. Pattern 2 has no rows, so its cells are
    // refused even though its row count reads as 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Call;
    // Calls that answer a string report misuse with nullptr. The MOD's instrument 1 holds only
    // sample 0, so sample 1 is refused.
    const struct {
        const char* Call;
        const char* Got;
    } strings[] = {
        {"get_message(NULL)", mivoxm_get_message(nullptr)},
        {"get_message before a load", mivoxm_get_message(empty.get())},
        {"get_instrument_name(NULL)", mivoxm_get_instrument_name(nullptr, 1)},
        {"get_instrument_name(0)", mivoxm_get_instrument_name(p.get(), 0)},
        {"get_instrument_name(256)", mivoxm_get_instrument_name(p.get(), 256)},
        {"get_instrument_name before a load", mivoxm_get_instrument_name(empty.get(), 1)},
        {"get_sample_name(NULL)", mivoxm_get_sample_name(nullptr, 1, 0)},
        {"get_sample_name(sample 1 of a MOD's)", mivoxm_get_sample_name(p.get(), 1, 1)},
        {"get_sample_name(sample -1)", mivoxm_get_sample_name(p.get(), 1, -1)},
        {"get_sample_name before a load", mivoxm_get_sample_name(empty.get(), 1, 0)},
    };
    for (const auto& s : strings)
        EXPECT_EQ(s.Got, nullptr) << s.Call;

    // Nothing above changed the player: its output is a fresh load's.
    Player fresh = Load(song);
    // One second from the misused player and one from a fresh load. Equal samples show the refused
    // calls left gain, separation, mutes, volumes and position as a load sets them.
    std::vector<std::int16_t> a(2 * 44100), b(2 * 44100);
    ASSERT_EQ(mivoxm_render_s16(p.get(), a.data(), 44100), 44100u);
    ASSERT_EQ(mivoxm_render_s16(fresh.get(), b.data(), 44100), 44100u);
    // Whole vectors are compared here, so a difference shows as a single failure rather than one
    // per sample.
    EXPECT_TRUE(a == b);
}

} // namespace module_words_test
