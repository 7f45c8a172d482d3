// Render throughput per interpolation. The modules: every .mod and .xm below
// ZORVIK_REAL_MODULES (see ./test), or the ones named in ZORVIK_BENCH_MODULES (a list
// separated by colons).
#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With ZORVIK_BENCH_MODULES set, only its colon-separated paths are used and ZORVIK_REAL_MODULES
// is ignored. With neither set, or with a directory that does not exist, the list is empty and
// main registers no benchmarks.
std::vector<fs::path> Modules()
{
    std::vector<fs::path> files;
    if (const char* list = std::getenv("ZORVIK_BENCH_MODULES")) {
        std::stringstream ss(list);
        // Empty items are skipped, so "a.xm::b.mod" or a trailing colon adds no empty path.
        for (std::string item; std::getline(ss, item, ':');)
            if (!item.empty())
                files.emplace_back(item);
    } else if (const char* dir = std::getenv("ZORVIK_REAL_MODULES"); dir && fs::is_directory(dir)) {
        // The extension test is case-sensitive, so "SONG.MOD" is not picked up.
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().extension() == ".mod" || e.path().extension() == ".xm")
                files.push_back(e.path());
    }
    return files;
}

void RenderModule(benchmark::State& state, const fs::path& file, int interpolation)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mivoxm::TMivoXM engine(44100, 2048, true);
    engine.FInterpolation = static_cast<std::uint8_t>(interpolation);
    if (!engine.FModule->LoadFromMemory(bytes)) {
        state.SkipWithError("not loadable");
        return;
    }
    engine.Rewind();
    // 4096 samples, two for each of the 2048 frames one FillBuffer call is counted as.
    std::vector<std::int16_t> buffer(4096);
    std::int64_t frames = 0, voiceFrames = 0;
    for (auto _ : state) {
        engine.FillBuffer(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        frames += 2048;
        // voiceFrames adds 2048 for each channel whose FActive is set after the call. Four
        // channels with two active add 4096.
        for (int c = 0; c < engine.FModule->FChannelCount; ++c)
            voiceFrames += engine.FModule->FChannels[static_cast<std::size_t>(c)]->FActive ? 2048 : 0;
    }
    // Seconds of audio rendered, divided by run time by kIsRate, give how many times faster than
    // real time the engine runs.
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
    // kIsRate divided by kInvert gives run seconds per active voice frame, which the library
    // prints with an SI prefix. With no active voice the count is 1, so the counter is the whole
    // run time.
    state.counters["ns_per_voice_frame"] =
        benchmark::Counter(voiceFrames > 0 ? double(voiceFrames) : 1.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* const kNames[] = {"none", "linear", "cubic", "sinc"};

} // namespace

int main(int argc, char** argv)
{
    // Each file gets four benchmarks, one per interpolation index 0..3 named by kNames. The lambda
    // copies the path, so it outlives the vector Modules returns.
    for (const fs::path& file : Modules())
        for (int k = 0; k < 4; ++k)
            benchmark::RegisterBenchmark(("render/" + std::string(kNames[k]) + "/" + file.filename().string()).c_str(),
                                         [file, k](benchmark::State& s) { RenderModule(s, file, k); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
