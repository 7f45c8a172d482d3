// Writes the interpolation tables as C++ (the file named on the command line), from the
// formulas in InterpolationFormulas.h: run by the build, so that the engine starts without
// computing them.
#include "xm/mixer/InterpolationFormulas.h"

#include <cstdio>

namespace {

template <typename TFormula>
void WriteTable(std::FILE* File, const char* Name, int Rows, int Taps, TFormula Formula)
{
    std::fprintf(File, "constexpr std::array<std::int32_t, %d> %s{{\n", Rows * Taps, Name);
    for (int r = 0; r < Rows; ++r) {
        for (int t = 0; t < Taps; ++t)
            std::fprintf(File, "%d,", static_cast<int>(Formula(r, t)));
        std::fputc('\n', File);
    }
    std::fprintf(File, "}};\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (!file)
        return 1;
    using namespace mivoxm;
    std::fprintf(file, "// Made by InterpolationTablesGenerator from InterpolationFormulas.h at build time.\n");
    WriteTable(file, "kCubicSplineRows", TMivoXMCubicSpline::kRows, TMivoXMCubicSpline::kTaps, &formulas::CubicSpline);
    WriteTable(file, "kWindowedFIRRows", TMivoXMWindowedFIR::kRows, TMivoXMWindowedFIR::kTaps, &formulas::WindowedFIR);
    return std::fclose(file) == 0 ? 0 : 1;
}
