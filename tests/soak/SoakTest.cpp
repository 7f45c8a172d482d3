// Long runs: the engine created, played, silenced and destroyed many times over with the
// silent device (memory must stay flat), and a long offline render that must not depend
// on how it is cut into buffers.
#include "platform/audio/QueuedWaveOut.h"
#include "platform/resources/Resources.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

const zorvik::TResourceTable& SoakResources();

namespace {

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

std::vector<std::int16_t> Render(std::int32_t BufferFrames, std::int64_t Frames)
{
    mivoxm::TMivoXM engine(44100, BufferFrames, true);
    EXPECT_TRUE(engine.FModule->LoadFromResource(SoakResources(), "monday", zorvik::RT_RCDATA));
    engine.Rewind();
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(BufferFrames) * 2);
    while (static_cast<std::int64_t>(out.size()) < Frames * 2) {
        engine.FillBuffer(buffer.data());
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    out.resize(static_cast<std::size_t>(Frames) * 2);
    return out;
}

} // namespace

TEST(Soak, CreatePlaySilenceDestroyManyTimes)
{
    long settled = 0;
    for (int round = 0; round < 200; ++round) {
        auto engine = std::make_unique<mivoxm::TMivoXM>(44100, 2048, true, zorvik::CreateSilentWaveOut());
        ASSERT_TRUE(engine->FModule->LoadFromResource(SoakResources(), "monday", zorvik::RT_RCDATA));
        engine->FModule->FMasterVolume = 128;
        ASSERT_TRUE(engine->Play());
        if (round % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(60)); // now and then a real pass
        engine->FModule->FMasterVolume = 0;
        engine.reset();
        if (round == 20)
            settled = ResidentKilobytes();
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so the resident size says nothing
    // here; its leak checker, at exit, does the job instead.
    (void)settled;
#else
    EXPECT_LT(ResidentKilobytes() - settled, 8 * 1024) << "memory grows with every engine";
#endif
}

TEST(Soak, LongRenderEqualsItsPieces)
{
    const std::int64_t frames = 44100L * 200; // past the song's end and its wrap to the start
    const auto whole = Render(2048, frames);
    const auto pieces = Render(441, frames);
    ASSERT_EQ(whole.size(), pieces.size());
    std::size_t firstDifference = whole.size();
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i] != pieces[i]) {
            firstDifference = i;
            break;
        }
    EXPECT_EQ(firstDifference, whole.size()) << "first difference at frame " << firstDifference / 2;
}
