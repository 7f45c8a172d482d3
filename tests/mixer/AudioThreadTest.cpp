// The engine's audio thread and its device protocol, with a scripted device and with the
// silent substitute.
#include "platform/audio/QueuedWaveOut.h"
#include "tests/support/ModuleBuilder.h"
#include "platform/audio/FallbackWaveOut.h"
#include "tests/support/EngineAccess.h"
#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace mivoxm;
using namespace std::chrono_literals;

namespace {

// A device whose buffers become done only when the test says so.
class TScriptedWaveOut final : public IWaveOut {
public:
    // FailWrites is how many Write calls are refused before any is accepted; Opens decides what
    // Open returns.
    explicit TScriptedWaveOut(int Failures = 0, bool Opens = true) : FailWrites(Failures), Opens(Opens) {}
    int Open(const TWaveFormat&) override { return Opens ? kOk : kFailed; }
    int Prepare(TWaveHeader&) override { return kOk; }
    // Write runs on the engine's audio thread while the test reads Count, so both take the mutex;
    // a refused header is not recorded.
    int Write(TWaveHeader& h) override
    {
        std::lock_guard lock(Mutex);
        if (FailWrites > 0) {
            --FailWrites;
            return kFailed;
        }
        Written.push_back(&h);
        return kOk;
    }
    // A buffer is still playing until its kDone flag is set, which only the test or Reset does:
    // nothing finishes on its own.
    int Unprepare(TWaveHeader& h) override { return (h.Flags & TWaveHeader::kDone) ? kOk : kStillPlaying; }
    // Marks every header written so far as done, so Unprepare reports kOk for each of them
    // afterwards.
    int Reset() override
    {
        std::lock_guard lock(Mutex);
        for (TWaveHeader* h : Written)
            h->Flags |= TWaveHeader::kDone;
        return kOk;
    }
    int Close() override { return kOk; }

    std::size_t Count()
    {
        std::lock_guard lock(Mutex);
        return Written.size();
    }
    std::mutex Mutex;
    std::vector<TWaveHeader*> Written;
    int FailWrites;
    bool Opens;
};

// One pattern whose every fourth row plays a note on each of the four channels, with values that
// differ by channel and by row.
testing_support::Bytes LoopingSong()
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 64, 0, 32});
    for (int row = 0; row < 64; row += 4)
        for (int c = 0; c < 4; ++c)
            b.Cell(0, row, c) = {428 - 20 * c, 1, 0xC, 20 + row};
    return b.Build();
}

// Polls every 2 ms for up to 5 s, and returns false on a timeout so that ASSERT_TRUE ends the
// test.
bool WaitFor(auto Condition)
{
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

TEST(AudioThread, RefillsInRingOrderAndStopsAtABufferStillPlaying)
{
    auto device = std::make_unique<TScriptedWaveOut>();
    TScriptedWaveOut& d = *device;
    auto engine = std::make_unique<TMivoXM>(44100, 512, true, std::move(device));
    ASSERT_TRUE(engine->FModule->LoadFromMemory(LoopingSong()));
    ASSERT_TRUE(engine->Play());
    // All four of the engine's buffers are written first, and in header order.
    ASSERT_TRUE(WaitFor([&] { return d.Count() == 4; }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.Written[static_cast<std::size_t>(i)], &TMivoXMTestAccess::Header(*engine, i));

    // Refilling goes in ring order, so a finished buffer 1 waits behind buffer 0; three poll
    // intervals later nothing new has been written.
    TMivoXMTestAccess::Header(*engine, 1).Flags |= TWaveHeader::kDone; // buffer 0 still plays: nothing is refilled
    std::this_thread::sleep_for(3 * TMivoXM::kPollInterval);
    EXPECT_EQ(d.Count(), 4u);

    TMivoXMTestAccess::Header(*engine, 0).Flags |= TWaveHeader::kDone;
    // Once buffer 0 is done, both 0 and 1 are refilled, 0 first, giving 6 writes.
    ASSERT_TRUE(WaitFor([&] { return d.Count() == 6; }));
    EXPECT_EQ(d.Written[4], &TMivoXMTestAccess::Header(*engine, 0));
    EXPECT_EQ(d.Written[5], &TMivoXMTestAccess::Header(*engine, 1));
    // Buffers 2 and 3 are still not done when the engine is destroyed.
    engine.reset(); // destroyed while playing
}

TEST(AudioThread, AWriteTheDeviceRefusesIsTriedAgain)
{
    // The first two writes are refused; four writes are only recorded if the refused buffers are
    // filled and written again, and header 0 must still come first.
    auto device = std::make_unique<TScriptedWaveOut>(2);
    TScriptedWaveOut& d = *device;
    auto engine = std::make_unique<TMivoXM>(44100, 512, true, std::move(device));
    ASSERT_TRUE(engine->FModule->LoadFromMemory(LoopingSong()));
    ASSERT_TRUE(engine->Play());
    ASSERT_TRUE(WaitFor([&] { return d.Count() == 4; })) << "a refused buffer was never filled again";
    EXPECT_EQ(d.Written[0], &TMivoXMTestAccess::Header(*engine, 0));
}

TEST(AudioThread, FallbackDeviceTakesOverWhenTheFirstDoesNotOpen)
{
    // Both cases run: a first device that opens, and one that does not, in which case the second
    // takes every write.
    for (bool firstOpens : {true, false}) {
        auto first = std::make_unique<TScriptedWaveOut>(0, firstOpens);
        auto second = std::make_unique<TScriptedWaveOut>();
        TScriptedWaveOut &a = *first, &b = *second;
        zorvik::TFallbackWaveOut device(std::move(first), std::move(second));
        ASSERT_EQ(device.Open({44100, 2, 16}), IWaveOut::kOk);
        EXPECT_EQ(device.FellBack(), !firstOpens);
        TWaveHeader h;
        device.Write(h);
        EXPECT_EQ(a.Count(), firstOpens ? 1u : 0u);
        EXPECT_EQ(b.Count(), firstOpens ? 0u : 1u);
    }
}

TEST(AudioThread, DestroyWithoutPlayReturnsPromptly)
{
    const auto start = std::chrono::steady_clock::now();
    { TMivoXM engine(44100, 2048, true, zorvik::CreateSilentWaveOut()); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(AudioThread, SilentDeviceKeepsRealTimePace)
{
    auto device = zorvik::CreateSilentWaveOut();
    TWaveFormat format{44100, 2, 16};
    device->Open(format);
    // Four buffers of 2048 stereo frames: 4096 samples, or 8192 bytes, each.
    std::vector<std::int16_t> data(4 * 2048 * 2);
    std::array<TWaveHeader, 4> headers;
    for (std::size_t i = 0; i < 4; ++i) {
        headers[i].Data = data.data() + i * 4096;
        headers[i].BufferLength = 8192;
        device->Prepare(headers[i]);
        device->Write(headers[i]);
    }
    const auto queued = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return (headers[3].Flags & TWaveHeader::kDone) != 0; }));
    // Four buffers of 2048 frames hold 186 ms of sound; the last cannot be done sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - queued, 150ms);
    EXPECT_EQ(device->Unprepare(headers[3]), IWaveOut::kOk);
    device->Close();
}

TEST(AudioThread, ShowStyleReadsAndWritesWithoutTheLock)
{
    auto engine = std::make_unique<TMivoXM>(44100, 2048, true, zorvik::CreateSilentWaveOut());
    ASSERT_TRUE(engine->FModule->LoadFromMemory(LoopingSong()));
    engine->FModule->FMasterVolume = 128;
    ASSERT_TRUE(engine->Play());
    // Reads and writes as the show's frames make them, until a note shows (the first comes
    // after about a third of a second of audio; a busy machine may take longer).
    const auto limit = std::chrono::steady_clock::now() + 30s;
    int notes = 0;
    // The loop ends at the first nonzero note on any channel, or after 30 s, which EXPECT_GT then
    // reports.
    while (notes == 0 && std::chrono::steady_clock::now() < limit) {
        for (int c = 0; c < 4; ++c) {
            const TMivoXMChannel& ch = *engine->FModule->FChannels[static_cast<std::size_t>(c)];
            notes += ch.FNote.Get() != 0;
            (void)ch.FVolume.Get();
            (void)ch.FInstrumentNumber.Get();
        }
        engine->FModule->FMasterVolume = 100;
        std::this_thread::sleep_for(1ms);
    }
    engine->FModule->FMasterVolume = 0; // the show's Escape
    EXPECT_GT(notes, 0);
    engine.reset();
}
