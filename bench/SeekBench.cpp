// How long mivoxm_seek_seconds takes on the real modules (every .mod and .xm below
// ZORVIK_REAL_MODULES, or the files named on the command line), through the C interface.
// For each song: the first seek to its last frame on a freshly loaded player (which renders
// the whole song once, keeping its snapshots), then a seek to the frame just before every
// two-second mark and to the end — the farthest a seek renders from its snapshot — each the
// least of three runs, and the slowest of those. Prints one line per song and the slowest seek of all.
#include "mivoxm/mivoxm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Since).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files(argv + 1, argv + argc);
    if (files.empty())
        if (const char* dir = std::getenv("ZORVIK_REAL_MODULES"); dir && fs::is_directory(dir))
            for (const auto& e : fs::recursive_directory_iterator(dir))
                if (e.path().extension() == ".mod" || e.path().extension() == ".xm")
                    files.push_back(e.path());
    if (files.empty()) {
        std::fprintf(stderr, "seek_bench: name module files, or set ZORVIK_REAL_MODULES to a folder of them\n");
        return 1;
    }
    constexpr int kRate = 44100;
    double worst = 0;
    std::string worstSong;
    std::printf("%-32s %9s %14s %12s %12s %7s\n", "module", "duration", "first to end", "worst seek", "median seek", "seeks");
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mivoxm_player* player = mivoxm_create(kRate, 2);
        if (!player || mivoxm_load_memory(player, bytes.data(), bytes.size()) != MIVOXM_OK) {
            std::printf("%-32s not loadable\n", file.filename().c_str());
            mivoxm_destroy(player);
            continue;
        }
        const double duration = mivoxm_get_duration(player);
        const double end = duration > 0 ? duration : 600.0;
        auto started = std::chrono::steady_clock::now();
        mivoxm_seek_seconds(player, end);
        const double first = Milliseconds(started);
        std::vector<double> times;
        for (double t = 2.0 - 1.0 / kRate;; t += 2.0) {
            const double at = std::min(t, end);
            double best = 1e9; // the least of three: what the seek costs, without the machine's other work
            for (int run = 0; run < 3; ++run) {
                started = std::chrono::steady_clock::now();
                if (mivoxm_seek_seconds(player, at) != MIVOXM_OK)
                    return 1;
                best = std::min(best, Milliseconds(started));
            }
            times.push_back(best);
            if (at >= end)
                break;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-32s %8.1fs %12.1fms %10.2fms %10.2fms %7zu\n", file.filename().c_str(), duration, first,
                    times.back(), times[times.size() / 2], times.size());
        if (times.back() > worst) {
            worst = times.back();
            worstSong = file.filename().string();
        }
        mivoxm_destroy(player);
    }
    std::printf("slowest seek: %.2f ms (%s)\n", worst, worstSong.c_str());
    return 0;
}
