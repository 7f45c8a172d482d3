// A load that cannot get its memory: the program's allocations fail past a size this test
// sets (its own operator new), and LoadFromMemory must answer false with the module empty.
// The same operator new counts allocations, for the playing that must make none.
#include "tests/support/ModuleBuilder.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/mixer/MivoXM.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<std::size_t> gLargestAllowed{SIZE_MAX};
std::atomic<std::size_t> gAllocations{0};
}

void* operator new(std::size_t Size)
{
    gAllocations.fetch_add(1);
    if (Size > gLargestAllowed.load())
        throw std::bad_alloc();
    if (void* p = std::malloc(Size > 0 ? Size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(OutOfMemory, ALoadThatCannotGetMemoryFailsCleanly)
{
    testing_support::XmBuilder b;
    b.AddPattern(4);
    testing_support::XmInstrument in;
    testing_support::XmSample s;
    s.Values.assign(300000, 5); // 1.2 MB of decoded values
    in.Samples.push_back(s);
    b.Instruments.push_back(in);
    const testing_support::Bytes file = b.Build();

    auto m = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
    m->Clear();
    ASSERT_TRUE(m->LoadFromMemory(file));
    gLargestAllowed = 1 << 20;
    const bool loaded = m->LoadFromMemory(file);
    gLargestAllowed = SIZE_MAX;
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(m->FLoaded);
    for (const auto& instrument : m->FInstruments)
        EXPECT_EQ(instrument, nullptr);
    EXPECT_TRUE(m->LoadFromMemory(file)); // and the module loads again once memory is there
}

TEST(OutOfMemory, BackgroundVoicesAllocateNothingEvenWhenThePoolIsFull)
{
    // An IT song whose every row starts a note whose predecessor continues: the 192 voices of
    // the pool fill, and from then on every new note takes the quietest one's place.
    testing_support::ItBuilder b;
    b.Speed = 1;
    b.AddPattern(200);
    testing_support::ItSample s;
    s.Values.assign(64, 0x1000);
    s.Loop = true;
    s.LoopEnd = 64;
    b.Samples.push_back(s);
    testing_support::ItInstrument in;
    in.Nna = 1; // continue
    b.Instruments.push_back(in);
    for (int row = 0; row < 200; ++row)
        b.Put(0, row, 0, {60, 1, 8 + row % 50, 0, 0});
    b.Put(0, 0, 63, {-1, 0, 0, 0, 0});
    const testing_support::Bytes file = b.Build();

    mivoxm::TMivoXM engine(44100, 1024, true);
    ASSERT_TRUE(engine.FModule->LoadFromMemory(file));
    engine.Rewind();
    std::vector<std::int16_t> out(2048);
    engine.Render(out.data(), 1024);
    const std::size_t before = gAllocations.load();
    for (int i = 1; i < 171; ++i) // to frame 171 x 1024: tick 198 of 882 frames, before the song's end
        engine.Render(out.data(), 1024);
    EXPECT_EQ(gAllocations.load(), before);
    std::int32_t sounding = 0;
    for (std::int32_t k = 0; k < engine.FModule->FVoicesInUse; ++k)
        sounding += engine.FModule->FVoices[static_cast<std::size_t>(k)].FActive ? 1 : 0;
    EXPECT_EQ(sounding, 256 - 64) << "the pool is full";
}
