// A load that cannot get its memory: the program's allocations fail past a size this test
// sets (its own operator new), and LoadFromMemory must answer false with the module empty.
#include "tests/support/ModuleBuilder.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<std::size_t> gLargestAllowed{SIZE_MAX};
}

void* operator new(std::size_t Size)
{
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
