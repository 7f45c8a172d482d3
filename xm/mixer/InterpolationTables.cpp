#include "xm/mixer/InterpolationTables.h"

#if MIVOXM_TABLES_AT_START
#include "xm/mixer/InterpolationFormulas.h"
#endif

namespace mivoxm {
namespace {

#if MIVOXM_TABLES_AT_START
// The web build computes the tables when they are first asked for (about 2 ms), from the same
// formulas and the same maths library as the build-time generator would: the download is
// 160 KB lighter and the rows are the same bits.
template <typename TTable, typename TFormula>
std::array<std::int32_t, TTable::kRows * TTable::kTaps> Compute(TFormula Formula)
{
    std::array<std::int32_t, TTable::kRows * TTable::kTaps> rows{};
    for (int r = 0; r < TTable::kRows; ++r)
        for (int t = 0; t < TTable::kTaps; ++t)
            rows[static_cast<std::size_t>(r * TTable::kTaps + t)] = Formula(r, t);
    return rows;
}
const std::int32_t* CubicSplineRows()
{
    static const auto rows = Compute<TMivoXMCubicSpline>(&formulas::CubicSpline);
    return rows.data();
}
const std::int32_t* WindowedFIRRows()
{
    static const auto rows = Compute<TMivoXMWindowedFIR>(&formulas::WindowedFIR);
    return rows.data();
}
#else
#include "InterpolationRows.inc" // kCubicSplineRows, kWindowedFIRRows (see InterpolationTablesGenerator.cpp)

static_assert(kCubicSplineRows.size() == TMivoXMCubicSpline::kRows * TMivoXMCubicSpline::kTaps);
static_assert(kWindowedFIRRows.size() == TMivoXMWindowedFIR::kRows * TMivoXMWindowedFIR::kTaps);
const std::int32_t* CubicSplineRows() { return kCubicSplineRows.data(); }
const std::int32_t* WindowedFIRRows() { return kWindowedFIRRows.data(); }
#endif

} // namespace

const std::int32_t* TMivoXMCubicSpline::Rows() const { return CubicSplineRows(); }
const std::int32_t* TMivoXMWindowedFIR::Rows() const { return WindowedFIRRows(); }

} // namespace mivoxm
