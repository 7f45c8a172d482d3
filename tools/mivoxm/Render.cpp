// mivoxm render: offline rendering to a WAV or FLAC file, as fast as the machine allows,
// through the library's C interface as any program would.
#include "tools/mivoxm/Commands.h"

#include "mivoxm/mivoxm.h"
#include "tools/mivoxm/AudioWriter.h"
#include "xm/module/ModuleFormats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

namespace mivoxm::tool {

namespace {

// Lets unique_ptr free the player with mivoxm_destroy on every return path.
struct TPlayerDeleter {
    void operator()(mivoxm_player* Player) const { mivoxm_destroy(Player); }
};

} // namespace

int Render(const std::string& Path, const TRenderOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const auto bytes = ReadModuleFile(Path, Err);
    if (!bytes)
        return 1;
    const int channels = Options.Mono ? 1 : 2;
    // A null player is reported as a rate the library cannot render at.
    std::unique_ptr<mivoxm_player, TPlayerDeleter> player(mivoxm_create(Options.Rate, channels));
    if (!player) {
        Err << "mivoxm: cannot render at " << Options.Rate << " Hz\n";
        return 1;
    }
    mivoxm_set_interpolation(player.get(), Options.Interpolation);
    mivoxm_set_clipping(player.get(), Options.Clip ? 1 : 0);
    if (mivoxm_load_memory(player.get(), bytes->data(), bytes->size()) != MIVOXM_OK) {
        Err << "mivoxm: " << Path << ": not a loadable " << mivoxm::FormatNamesInWords() << " module\n";
        return 1;
    }
    // The writer is opened only after the module loads, so a module that fails to load leaves no
    // output file.
    const auto writer = OpenAudioWriter(Options.Output, Options.Rate, channels);
    if (!writer->Ok()) {
        Err << "mivoxm: " << Options.Output << ": cannot be written\n";
        return 1;
    }

    // The limit in frames: 180 seconds at 44100 Hz is 7,938,000; a negative length counts as 0, so
    // nothing is rendered.
    const auto limit = static_cast<std::int64_t>(std::llround(std::max(Options.Seconds, 0.0) * Options.Rate));
    const std::int64_t block = std::max(Options.Buffer, 1);
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(block * channels));
    const auto started = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    bool ended = false;
    int shown = -1;
    while (frames < limit && !ended) {
        // The last block asks only for the frames left, so the output never exceeds the limit.
        const auto wanted = static_cast<std::size_t>(std::min(block, limit - frames));
        const std::size_t got = mivoxm_render_s16(player.get(), buffer.data(), wanted);
        // Fewer frames than asked means the song ended; that partial block is still written before
        // the loop stops.
        ended = got < wanted;
        writer->Append(std::span(buffer).first(got * static_cast<std::size_t>(channels)));
        frames += static_cast<std::int64_t>(got);
        // A bar on the terminal once the render has taken a second.
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (Options.Progress && spent > 1.0) {
            // Percent of the limit, not of the song: 37% draws 14 of the 40 bar characters.
            const int percent = static_cast<int>(frames * 100 / std::max<std::int64_t>(limit, 1));
            // Redrawn only when the whole percent changes.
            if (percent != shown) {
                shown = percent;
                const int bar = percent * 40 / 100;
                Err << "\r[" << std::string(static_cast<std::size_t>(bar), '#')
                    << std::string(static_cast<std::size_t>(40 - bar), ' ') << "] " << percent << "%" << std::flush;
            }
        }
    }
    // Wipes the bar, at most 47 characters, with 50 spaces when one was drawn.
    if (shown >= 0)
        Err << "\r" << std::string(50, ' ') << "\r";
    if (!writer->Finish()) {
        Err << "mivoxm: " << Options.Output << ": write error\n";
        return 1;
    }
    // Seconds come from the frames written, so a song that ends early reports its own length, not
    // the limit.
    const double seconds = double(frames) / Options.Rate;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    // The speed figure is rendered seconds over wall seconds: 180 s rendered in 2 s prints 90x.
    std::snprintf(line, sizeof line, "rendered %.2f s in %.3f s (%.0fx real time), stopped at %s\n", seconds, elapsed,
                  elapsed > 0 ? seconds / elapsed : 0.0,
                  ended ? ("the song's end (" + std::string(mivoxm_get_end_reason(player.get())) + ")").c_str()
                        : "the time limit");
    Out << line;
    return 0;
}

} // namespace mivoxm::tool
