#include "xm/mixer/InterpolationTables.h"

namespace mivoxm {
namespace {

#include "InterpolationRows.inc" // kCubicSplineRows, kWindowedFIRRows (see InterpolationTablesGenerator.cpp)

static_assert(kCubicSplineRows.size() == TMivoXMCubicSpline::kRows * TMivoXMCubicSpline::kTaps);
static_assert(kWindowedFIRRows.size() == TMivoXMWindowedFIR::kRows * TMivoXMWindowedFIR::kTaps);

} // namespace

const std::int32_t* TMivoXMCubicSpline::Rows() const { return kCubicSplineRows.data(); }
const std::int32_t* TMivoXMWindowedFIR::Rows() const { return kWindowedFIRRows.data(); }

} // namespace mivoxm
