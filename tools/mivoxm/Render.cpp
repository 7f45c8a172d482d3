// mivoxm render: offline rendering to a WAV file, as fast as the machine allows.
#include "tools/mivoxm/Commands.h"

#include "tools/mivoxm/SongEnd.h"
#include "tools/mivoxm/WavWriter.h"
#include "xm/mixer/MivoXM.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

namespace mivoxm::tool {

int Render(const std::string& Path, const TRenderOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const auto bytes = ReadModuleFile(Path, Err);
    if (!bytes)
        return 1;
    const std::int32_t block = std::max(Options.Buffer, 1);
    TMivoXM engine(Options.Rate, block, !Options.Mono);
    engine.FInterpolation = Options.Interpolation;
    engine.FClipping = Options.Clip;
    if (!engine.FModule->LoadFromMemory(*bytes)) {
        Err << "mivoxm: " << Path << ": not a loadable MOD or XM module\n";
        return 1;
    }
    TWavWriter wav(Options.Output, engine.FSampleRate, engine.FOutputChannels);
    if (!wav.Ok()) {
        Err << "mivoxm: " << Options.Output << ": cannot be written\n";
        return 1;
    }
    TSongEnd songEnd;
    engine.FModule->FRowObserver = &songEnd;
    engine.Rewind();

    const auto limit = static_cast<std::int64_t>(std::llround(std::max(Options.Seconds, 0.0) * engine.FSampleRate));
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(block) * static_cast<std::size_t>(engine.FOutputChannels));
    const auto started = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    int shown = -1;
    while (frames < limit && !songEnd.Ended()) {
        engine.FillBuffer(buffer.data());
        std::int64_t take = std::min<std::int64_t>(block, limit - frames);
        if (songEnd.Ended()) // the song is what comes before the row that ended it
            take = std::clamp<std::int64_t>(songEnd.EndFrame() - frames, 0, take);
        wav.Append(std::span(buffer).first(static_cast<std::size_t>(take * engine.FOutputChannels)));
        frames += take;
        if (Options.Progress) {
            const int percent = static_cast<int>(frames * 100 / std::max<std::int64_t>(limit, 1));
            if (percent != shown) {
                shown = percent;
                const int bar = percent * 40 / 100;
                Err << "\r[" << std::string(static_cast<std::size_t>(bar), '#')
                    << std::string(static_cast<std::size_t>(40 - bar), ' ') << "] " << percent << "%" << std::flush;
            }
        }
    }
    if (Options.Progress)
        Err << "\r" << std::string(50, ' ') << "\r";
    if (!wav.Finish()) {
        Err << "mivoxm: " << Options.Output << ": write error\n";
        return 1;
    }
    const double seconds = double(frames) / engine.FSampleRate;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    std::snprintf(line, sizeof line, "rendered %.2f s in %.3f s (%.0fx real time), stopped at %s\n", seconds, elapsed,
                  elapsed > 0 ? seconds / elapsed : 0.0,
                  songEnd.Ended() ? ("the song's end (" + songEnd.Reason() + ")").c_str() : "the time limit");
    Out << line;
    return 0;
}

} // namespace mivoxm::tool
