// How long seeks take through the C interface, on the real modules (every .mod, .xm, .s3m and
// .it below ZORVIK_REAL_MODULES, or the files named on the command line), at 44100 Hz stereo.
// For each song:
//  - render: how long rendering it costs (ms of work per second of music), from
//    mivoxm_prepare_seeking, which renders it whole once and makes every seek copy;
//  - seeks after the copies exist: 500 points spread over the song (each the least of three
//    runs: what the seek costs, without the machine's other work), the worst and the median;
//  - the same worst after a mix change (gain, a channel muted), which keeps the copies;
//  - the first far seek on a fresh player that made no copies ahead (it renders the song up to
//    there once).
// Then, for each format, the heaviest song (the most rendering work per second) and its worst
// seek, and the worst seek of all.
#include "mivoxm/mivoxm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point Since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

struct Result {
    std::string Song;
    double PerSecond = 0; // ms of rendering work per second of music
    double Worst = 0, Median = 0, WorstAfterMix = 0, FirstFar = 0;
};

// The seeks to Points, each the least of three runs: their times, sorted.
std::vector<double> Seeks(mivoxm_player* Player, const std::vector<double>& Points)
{
    std::vector<double> times;
    for (double at : Points) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto started = Clock::now();
            if (mivoxm_seek_seconds(Player, at) != MIVOXM_OK)
                return {};
            best = std::min(best, Milliseconds(started));
        }
        times.push_back(best);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files(argv + 1, argv + argc);
    if (files.empty())
        if (const char* dir = std::getenv("ZORVIK_REAL_MODULES"); dir && fs::is_directory(dir))
            for (const auto& e : fs::recursive_directory_iterator(dir)) {
                const std::string ext = e.path().extension().string();
                if (ext == ".mod" || ext == ".xm" || ext == ".s3m" || ext == ".it")
                    files.push_back(e.path());
            }
    if (files.empty()) {
        std::fprintf(stderr, "seek_bench: name module files, or set ZORVIK_REAL_MODULES to a folder of them\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    constexpr int kRate = 44100;
    std::map<std::string, Result> heaviest; // by format
    Result worst;
    std::printf("%-34s %4s %8s %10s %11s %11s %13s %11s\n", "module", "fmt", "duration", "render/s", "worst seek",
                "median seek", "after a mix", "first far");
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mivoxm_player* player = mivoxm_create(kRate, 2);
        mivoxm_player* fresh = mivoxm_create(kRate, 2);
        if (!player || mivoxm_load_memory(player, bytes.data(), bytes.size()) != MIVOXM_OK ||
            mivoxm_load_memory(fresh, bytes.data(), bytes.size()) != MIVOXM_OK) {
            std::printf("%-34s not loadable\n", file.filename().c_str());
            mivoxm_destroy(player);
            mivoxm_destroy(fresh);
            continue;
        }
        mivoxm_module_info info{};
        mivoxm_get_module_info(player, &info);
        const double duration = mivoxm_get_duration(player);
        const double end = duration > 0 ? duration : 600.0;
        Result r;
        r.Song = file.filename().string();
        auto started = Clock::now();
        mivoxm_prepare_seeking(player);
        r.PerSecond = Milliseconds(started) / end;
        std::vector<double> points;
        for (int i = 0; i <= 500; ++i)
            points.push_back(std::min(end, end * i / 500.0 + 0.0123 * (i % 7)));
        const std::vector<double> times = Seeks(player, points);
        mivoxm_set_gain_millibel(player, -600);
        mivoxm_set_channel_mute(player, 0, 1);
        const std::vector<double> afterMix = Seeks(player, std::vector<double>(points.begin(), points.begin() + 100));
        started = Clock::now();
        mivoxm_seek_seconds(fresh, end);
        r.FirstFar = Milliseconds(started);
        if (times.empty() || afterMix.empty()) {
            std::printf("%-34s a seek failed\n", r.Song.c_str());
            return 1;
        }
        r.Worst = times.back();
        r.Median = times[times.size() / 2];
        r.WorstAfterMix = afterMix.back();
        std::printf("%-34s %4s %7.1fs %8.2fms %9.3fms %9.3fms %11.3fms %9.1fms\n", r.Song.c_str(), info.format, duration,
                    r.PerSecond, r.Worst, r.Median, r.WorstAfterMix, r.FirstFar);
        Result& h = heaviest[info.format];
        if (r.PerSecond > h.PerSecond)
            h = r;
        if (std::max(r.Worst, r.WorstAfterMix) > std::max(worst.Worst, worst.WorstAfterMix))
            worst = r;
        mivoxm_destroy(player);
        mivoxm_destroy(fresh);
    }
    std::printf("\nthe heaviest song of each format (rendering work per second of music):\n");
    for (const auto& [format, h] : heaviest)
        std::printf("  %-4s %-34s %6.2f ms/s  worst seek %.3f ms (after a mix change %.3f ms), median %.3f ms\n",
                    format.c_str(), h.Song.c_str(), h.PerSecond, h.Worst, h.WorstAfterMix, h.Median);
    std::printf("slowest seek of all: %.3f ms (%s)\n", std::max(worst.Worst, worst.WorstAfterMix), worst.Song.c_str());
    return 0;
}
