// Runs a fuzz target over files and folders of inputs, without libFuzzer: the corpus as
// a test, under whatever sanitizers the build has, and under the limits the fuzzing
// campaigns use (tools/fuzz): an input that takes a second, an allocation of more than
// 256 MB or a resident size of more than 512 MB is a finding, as it is there.
//   fuzz_TARGET [--timeout SECONDS] FILE_OR_FOLDER...
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer enforces the allocation and resident limits while the input runs;
// ASAN_OPTIONS given to the program still add to these.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=256:hard_rss_limit_mb=512";
}
#endif

namespace {

constexpr long kRssLimitMb = 512;

long PeakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    double timeout = 1.0;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--timeout" && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (fs::is_directory(arg)) {
            for (const auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file())
                    inputs.push_back(e.path());
        } else {
            inputs.emplace_back(arg);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    int findings = 0;
    double slowest = 0;
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);
        if (seconds > timeout) {
            std::printf("%s: took %.2f s, more than the limit of %.2f s\n", p.c_str(), seconds, timeout);
            ++findings;
        }
    }
    const long peak = PeakResidentMb();
    if (peak > kRssLimitMb) {
        std::printf("the replay reached %ld MB resident, more than the limit of %ld MB\n", peak, kRssLimitMb);
        ++findings;
    }
    std::printf("replayed %zu inputs, the slowest in %.3f s, %ld MB resident at most\n", inputs.size(), slowest, peak);
    return inputs.empty() || findings > 0 ? 1 : 0;
}
