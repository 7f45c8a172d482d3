// mivoxm play: through the sound device with the engine's own audio thread, with one
// refreshing status line; q, Escape or Ctrl-C stop it.
#include "tools/mivoxm/Commands.h"

#include "platform/audio/QueuedWaveOut.h"
#include "platform/terminal/RawTerminal.h"
#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

namespace mivoxm::tool {
namespace {

// Maps a channel's final volume to one of five characters by FinalVolume*5/4097, clamped to 0..4:
// 0 gives a blank, 2048 gives ':' and 4096 gives '#'.
std::string Meter(std::int32_t FinalVolume)
{
    static const char* kLevels[] = {" ", ".", ":", "|", "#"};
    return kLevels[std::clamp(FinalVolume * 5 / 4097, 0, 4)];
}

} // namespace

int Play(const std::string& Path, const TPlayOptions& Options)
{
    const auto bytes = ReadModuleFile(Path, std::cerr);
    if (!bytes)
        return 1;
    auto engine = std::make_unique<TMivoXM>(44100, 2048, true, zorvik::CreateWaveOut());
    engine->FInterpolation = Options.Interpolation;
    if (!engine->FModule->LoadFromMemory(*bytes)) {
        std::cerr << RefusalMessage(Path, *engine->FModule);
        return 1;
    }
    const std::string title = engine->FModule->FName;
    {
        zorvik::TRawTerminal terminal; // q, Escape, Ctrl-C or SIGTERM stop the playing
        const auto started = std::chrono::steady_clock::now();
        engine->Play();
        while (!terminal.StopRequested()) {
            std::string meters;
            std::int32_t order, row;
            {
                // The engine's lock is held while copying the position and channel volumes, which
                // the audio thread changes as it plays.
                std::lock_guard lock(*engine);
                order = engine->FModule->FPlayedOrder;
                row = engine->FModule->FPlayedRow;
                // Only the first 32 channels get a meter character.
                for (std::int32_t c = 0; c < engine->FModule->FChannelCount && c < 32; ++c)
                    meters += Meter(engine->FModule->FChannels[static_cast<std::size_t>(c)]->FFinalVolume);
            }
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // The leading carriage return redraws the line in place; 75.3 seconds shows as
            // 01:15.3.
            std::fprintf(stderr, "\r%-20.20s order %3d row %3d  %02d:%04.1f  [%s]", title.c_str(), order, row,
                         static_cast<int>(t) / 60, t - 60 * (static_cast<int>(t) / 60), meters.c_str());
            std::fflush(stderr);
            // Polls about twenty times a second; the stop keys are checked once per pass.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::fprintf(stderr, "\n");
        // Reset inside the block, so the audio stops before the terminal object goes out of scope.
        engine.reset(); // stops the audio thread and closes the device
    }
    return 0;
}

} // namespace mivoxm::tool
