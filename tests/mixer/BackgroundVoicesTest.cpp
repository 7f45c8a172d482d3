// Background voices (IT's new-note actions) in the engine's output: mixed with the song's
// channels, and part of the playing state a snapshot keeps.
#include "tests/support/TrackerBuilders.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItInstrument;
using testing_support::ItSample;

namespace {

// A note, and on row 1 the same note again, on one channel; the instrument's NNA decides
// what becomes of the first.
std::vector<std::uint8_t> TwoNotesSong(int Nna)
{
    ItBuilder b;
    b.MixingVolume = 128;
    b.Speed = 4;
    b.AddPattern(8);
    ItSample s;
    s.Values.assign(64, 0x1000);
    s.Loop = true;
    s.LoopEnd = 64;
    b.Samples.push_back(s);
    ItInstrument in;
    in.Nna = Nna;
    in.Fadeout = 16;
    b.Instruments.push_back(in);
    b.Put(0, 0, 0, {60, 1, 32, 0, 0});
    b.Put(0, 1, 0, {60, 1, 32, 0, 0});
    return b.Build();
}

// The largest left value of frames From..From + Count of the song's render.
int PeakLeft(TMivoXM& Engine, int From, int Count)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * (From + Count)));
    for (int done = 0; done < From + Count;)
        done += Engine.Render(out.data() + 2 * done, std::min(From + Count - done, 1024));
    int peak = 0;
    for (int i = From; i < From + Count; ++i)
        peak = std::max(peak, std::abs(int{out[static_cast<std::size_t>(2 * i)]}));
    return peak;
}

} // namespace

TEST(BackgroundVoices, AContinuedNoteIsMixedBesideTheNewOne)
{
    // Row 1 starts at frame 4 x 882 (tempo 125 at 44100 Hz); look at its third tick.
    int peaks[2] = {};
    for (int nna : {0, 1}) {
        TMivoXM engine(44100, 1024, true);
        const auto song = TwoNotesSong(nna);
        ASSERT_TRUE(engine.FModule->LoadFromMemory(song));
        engine.Rewind();
        peaks[nna] = PeakLeft(engine, 6 * 882, 882);
    }
    EXPECT_GT(peaks[0], 0);
    EXPECT_NEAR(peaks[1], 2 * peaks[0], 2) << "continue: the old note sounds beside the new";
}

TEST(BackgroundVoices, ASnapshotKeepsThem)
{
    TMivoXM engine(44100, 1024, true);
    const auto song = TwoNotesSong(3); // fade: the background voice changes every tick
    ASSERT_TRUE(engine.FModule->LoadFromMemory(song));
    engine.Rewind();
    std::vector<std::int16_t> out(2048 * 2);
    for (int i = 0; i < 5; ++i)
        engine.Render(out.data(), 1024); // into row 1: the faded note plays in the background
    TMivoXMSnapshot snapshot;
    engine.Save(snapshot);
    std::vector<std::int16_t> first(2048), again(2048);
    engine.Render(first.data(), 1024);
    engine.Restore(snapshot);
    engine.Render(again.data(), 1024);
    EXPECT_EQ(first, again);
    bool background = false;
    for (std::int32_t k = 0; k < engine.FModule->FVoicesInUse; ++k)
        background = background || engine.FModule->FVoices[static_cast<std::size_t>(k)].FActive;
    EXPECT_TRUE(background);
}
