// The show's threads: the message timer handing its events to the main thread, and the
// frame handler reading channel values while the audio thread plays. Run under
// ThreadSanitizer by ./test.
#include "demo/DataModule1.h"
#include "platform/app/AsyncTimer.h"
#include "platform/audio/QueuedWaveOut.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

const zorvik::TResourceTable& ShowTestResources();

using namespace std::chrono_literals;

TEST(ShowThreads, TimerEventsArriveOnTheMainThread)
{
    zorvik::TAsyncTimer timer(20ms);
    const auto main = std::this_thread::get_id();
    int events = 0;
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        timer.Dispatch([&] {
            EXPECT_EQ(std::this_thread::get_id(), main);
            ++events;
        });
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(events, 3);
    timer.SetEnabled(false);
    const int before = events;
    std::this_thread::sleep_for(60ms);
    timer.Dispatch([&] { ++events; });
    EXPECT_EQ(events, before); // disabled: no more events
}

TEST(ShowThreads, FramesReadTheChannelsWhileTheMusicPlays)
{
    zorvik::demo::TDataModule1 show(ShowTestResources());
    show.Prepare(7);
    show.StartSoundtrack();
    ASSERT_TRUE(zorvik::demo::MusicEngine);
    double t = 0;
    const auto until = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < until) {
        show.GLCadencer1Progress(0.01, t += 0.01);
        std::this_thread::sleep_for(2ms);
    }
    show.KeyboardHookProc(0, 27, 0); // Escape: silence first
    EXPECT_EQ(zorvik::demo::MusicEngine->FModule->FMasterVolume, 0);
    show.StopSoundtrack();
    EXPECT_FALSE(zorvik::demo::MusicEngine);
}
