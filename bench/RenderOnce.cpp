// render_once FILE SECONDS [INTERPOLATION]: renders offline into memory, for instruction
// counts of the render loop (everything inside TMivoXM::FillBuffer).
#include "tools/mivoxm/Commands.h"
#include "xm/mixer/MivoXM.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_once FILE SECONDS [0..3]\n");
        return 2;
    }
    const auto bytes = mivoxm::tool::ReadModuleFile(argv[1], std::cerr);
    if (!bytes)
        return 1;
    mivoxm::TMivoXM engine(44100, 2048, true);
    // Without a third argument the interpolation is 3, the last value the usage line allows.
    engine.FInterpolation = static_cast<std::uint8_t>(argc > 3 ? std::atoi(argv[3]) : 3);
    if (!engine.FModule->LoadFromMemory(*bytes))
        return 1;
    engine.Rewind();
    std::vector<std::int16_t> buffer(2048 * 2);
    // Whole buffers only: 10 seconds give 441000 / 2048 = 215 buffers, dropping the part-buffer.
    const long buffers = std::atol(argv[2]) * 44100L / 2048;
    long sum = 0;
    for (long b = 0; b < buffers; ++b) {
        engine.FillBuffer(buffer.data());
        // Summing a sample of each buffer and printing it makes the rendered output used.
        sum += buffer[0];
    }
    std::printf("%ld buffers (%ld)\n", buffers, sum);
    return 0;
}
