// Corner cases that real songs rely on, each a small song and the values one channel shows
// on every tick.
#include "tests/support/Song.h"
#include "xm/playback/MivoXMEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mivoxm;
using testing_support::Song;

namespace {

// One scenario: Setup fills the song before Start, Probe reads channel 0 after each tick, and
// Expected holds one value per tick, so its length decides how many ticks the test runs.
struct Case {
    const char* What;
    std::function<void(Song&)> Setup;             // cells and instruments, before the start
    std::function<int(TMivoXMChannel&)> Probe;    // the value shown after each tick
    std::vector<int> Expected;                    // one a tick, from the first
};

int Volume(TMivoXMChannel& c) { return c.FVolume; }
// FActive becomes 0 or 1 so it can be compared with the int vectors in Expected.
int Active(TMivoXMChannel& c) { return c.FActive ? 1 : 0; }

std::vector<Case> Cases()
{
    return {
        {"a panning envelope value above 64 counts as 64",
         [](Song& s) {
             // A one-point envelope answers the same value, 200, on every tick, so all three ticks
             // must show the same FFinalPanning of 128.
             TMivoXMEnvelope& e = s.Instrument(1).FPanningEnvelope;
             e.FEnabled = true;
             e.FCount = 1;
             e.FPoints[0] = {0, 200};
             s.Set(0, 0, 0, {49, 1, 0, fx::SetPanning, 64});
         },
         [](TMivoXMChannel& c) { return c.FFinalPanning; }, {128, 128, 128}},
        {"a portamento note keeps the note number of its sample (relative note + note - 1)",
         [](Song& s) {
             // With relative note 2, note 49 gives 49 + 2 - 1 = 50 and note 56 gives 57; at speed
             // 4, row 1 begins on the fifth tick, which already shows 57.
             s.Instrument(1).FSamples[0]->FRelativeNote = 2;
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {56, 0, 0, fx::TonePortamento, 4});
         },
         [](TMivoXMChannel& c) { return c.FNoteNumber; }, {50, 50, 50, 50, 57, 57}},
        {"a note delay the row's speed does not reach never starts the note, also in a delayed row",
         [](Song& s) {
             s.Instrument(1);
             // ED4 would start the note on tick 4, but speed 4 only has ticks 0 to 3.
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0xD4});
             // EE1 on channel 1 plays row 0 once more, so the 8 expected values cover row 0 twice,
             // and the note never starts.
             s.Set(0, 0, 1, {0, 0, 0, fx::Extended, 0xE1});
         },
         Active, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a note cut the row's speed does not reach never cuts, also in a delayed row",
         [](Song& s) {
             s.Instrument(1);
             // EC5 would cut on tick 5, out of reach at speed 4, so the volume stays 64 through
             // both plays of the row.
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0xC5});
             s.Set(0, 0, 1, {0, 0, 0, fx::Extended, 0xE1});
         },
         Volume, {64, 64, 64, 64, 64, 64, 64, 64}},
        {"a key-off note ends a note without a volume envelope",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // Note 97 on row 1 takes effect on the fifth tick, the first tick of row 1, so the
             // last two values drop from 64 to 0.
             s.Set(0, 1, 0, {97, 0, 0, 0, 0});
         },
         Volume, {64, 64, 64, 64, 0, 0}},
        {"effect K ends a note without a volume envelope",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {0, 0, 0, fx::KeyOff, 0});
         },
         Volume, {64, 64, 64, 64, 0, 0}},
        {"a key-off under a volume envelope leaves the volume to the fade-out",
         [](Song& s) {
             // One point at 64 keeps the envelope at full level, so the key-off leaves FVolume at
             // 64 on every tick.
             TMivoXMEnvelope& e = s.Instrument(1).FVolumeEnvelope;
             e.FEnabled = true;
             e.FCount = 1;
             e.FPoints[0] = {0, 64};
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {97, 0, 0, 0, 0});
         },
         Volume, {64, 64, 64, 64, 64, 64}},
        {"a delayed note with an instrument keeps the volume column's volume",
         [](Song& s) {
             s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
             // 0x30 in the volume column is 32; ED2 starts the note on tick 2, and the
             // instrument's 40 still never replaces the 32.
             s.Set(0, 0, 0, {49, 1, 0x30, fx::Extended, 0xD2}); // volume 32
         },
         Volume, {32, 32, 32, 32}},
    };
}

} // namespace

// Each case gets a fresh two-channel song at speed 4; channel 1 exists for the cases that put EE1
// there.
TEST(CornerCases, PerTickValues)
{
    for (const Case& c : Cases()) {
        Song s(2);
        s.M().FInitialSpeed = 4;
        c.Setup(s);
        s.Start();
        std::vector<int> seen;
        // The tick runs before the probe, so the first value is the state after tick 0.
        for (std::size_t t = 0; t < c.Expected.size(); ++t) {
            s.Ticks(1);
            seen.push_back(c.Probe(s.Ch(0)));
        }
        EXPECT_EQ(seen, c.Expected) << c.What;
    }
}

// XM reads the nibble as (n - 8) x 16, so 8 gives 0, 0 gives -128 and F gives 112; MOD reads it as
// a signed nibble x 16, so 8 gives -128, 0 gives 0 and F gives -16.
TEST(CornerCases, FinetuneEffectByFormat)
{
    struct Row {
        TMivoXMFormat Format;
        int Nibble, Finetune;
    } rows[] = {
        {TMivoXMFormat::Xm, 0x8, 0},    {TMivoXMFormat::Xm, 0x0, -128}, {TMivoXMFormat::Xm, 0xF, 112},
        {TMivoXMFormat::Mod, 0x8, -128}, {TMivoXMFormat::Mod, 0x0, 0},   {TMivoXMFormat::Mod, 0xF, -16},
    };
    for (const Row& r : rows) {
        Song s(1);
        s.M().FFormat = r.Format;
        s.Instrument(1);
        // 0x50 | nibble builds the E5x command; one tick is enough, because it acts with the row's
        // note.
        s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0x50 | r.Nibble});
        s.Start();
        s.Ticks(1);
        EXPECT_EQ(s.Ch(0).FFinetune, r.Finetune) << static_cast<int>(r.Format) << " E5" << r.Nibble;
    }
}

// An instrument number with no note: in MOD the volume becomes the named sample's 20, in XM it
// stays at the playing sample's 40.
TEST(CornerCases, InstrumentAloneTakesTheNamedSamplesVolumeInMods)
{
    struct Row {
        TMivoXMFormat Format;
        int Volume;
    } rows[] = {{TMivoXMFormat::Mod, 20}, {TMivoXMFormat::Xm, 40}};
    for (const Row& r : rows) {
        Song s(1);
        s.M().FFormat = r.Format;
        // At speed 1 each tick is a row, so two ticks reach the bare instrument on row 1.
        s.M().FInitialSpeed = 1;
        s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
        s.Instrument(2, std::vector<std::int32_t>(64, 500), 20);
        s.Set(0, 0, 0, {49, 1, 0, 0, 0});
        s.Set(0, 1, 0, {0, 2, 0, 0, 0});
        s.Start();
        s.Ticks(2);
        EXPECT_EQ(s.Ch(0).FVolume, r.Volume) << static_cast<int>(r.Format);
        EXPECT_EQ(s.Ch(0).FSample, &s.SampleOf(1)); // the playing sample goes on
    }
}
