// The show's threads: the message timer handing its events to the main thread, and the
// frame handler reading channel values while the audio thread plays. Run under
// ThreadSanitizer by ./test.
#include "demo/DataModule1.h"
#include "platform/app/AsyncTimer.h"
#include "platform/audio/QueuedWaveOut.h"
#include "xm/mixer/MivoXM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

const zorvik::TResourceTable& ShowTestResources();

using namespace std::chrono_literals;

TEST(ShowThreads, TimerEventsArriveOnTheMainThread)
{
    zorvik::TAsyncTimer timer(20ms);
    const auto main = std::this_thread::get_id();
    int events = 0;
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (events < 3 && std::chrono::steady_clock::now() < limit) {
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
    // Frames as the show makes them, reading the channels without the lock, until a light
    // bar rises with a note of the music (its first comes after about a third of a second).
    double t = 0;
    double tallest = 0;
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (tallest == 0 && std::chrono::steady_clock::now() < limit) {
        show.GLCadencer1Progress(0.01, t += 0.01);
        for (const auto* bar : {show.channel1, show.channel2, show.channel3, show.channel4})
            tallest = std::max(tallest, bar->Height);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_GT(tallest, 0.0) << "no light bar rose within 30 s";
    show.KeyboardHookProc(0, 27, 0); // Escape: silence first
    EXPECT_EQ(zorvik::demo::MusicEngine->FModule->FMasterVolume, 0);
    show.StopSoundtrack();
    EXPECT_FALSE(zorvik::demo::MusicEngine);
}
