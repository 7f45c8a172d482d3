// Notes, periods and frequencies in the two period systems. Linear periods count 1/64
// semitones; Amiga periods are inversely proportional to the frequency, counted in quarters
// of ProTracker's periods (note index 48, a MOD's C-2 or an XM's C-4, is 4 x 428 = 1712), so
// that slides of 4 units move one ProTracker unit. The clock that turns them into Hz is the
// format's (TMivoXMRules::AmigaClock).
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mivoxm {

std::int32_t TMivoXMModule::NoteToPeriod(std::int32_t Note, std::int32_t Finetune) const
{
    Note = std::clamp(Note, 1, 132);
    if (FLinearSlides) {
        const std::int64_t period = 7680 - 64 * std::int64_t{Note} - Finetune / 2;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, 1, INT32_MAX));
    }
    const float e = static_cast<float>((132.0 - (Note + Finetune / 128.0)) / 12.0);
    const float power = std::exp2(e);
    return TruncToInt32(13.375 * static_cast<double>(power));
}

std::int32_t TMivoXMModule::PeriodToNote(std::int32_t Period, std::int32_t Finetune) const
{
    for (std::int32_t i = 1; i <= 119; ++i) {
        const std::int32_t p = NoteToPeriod(i, Finetune);
        if (p > 0 && p <= Period)
            return i;
    }
    return 120;
}

std::int32_t TMivoXMModule::PeriodToFrequency(std::int32_t Period, std::int32_t Delta) const
{
    if (FLinearSlides) {
        const float e = static_cast<float>((4608.0 - Period + Delta) / 768.0);
        const float power = std::exp2(e);
        return RoundHalfEven(8363.0 * static_cast<double>(power));
    }
    const std::int64_t s = std::int64_t{Period} + Delta;
    if (s == 0)
        return 1;
    return static_cast<std::int32_t>(std::int64_t{FRules.AmigaClock} / s);
}

namespace {

// ST3's periods of octave 0, C to B.
constexpr std::array<std::int64_t, 12> kSt3Periods{1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};
// Higher pitches than this are not worth the mixer's time (and keep its steps within range).
constexpr double kHighestFrequency = 1 << 24;

} // namespace

std::int32_t TMivoXMModule::RateNotePeriod(std::int32_t Note, std::int32_t Rate) const
{
    Note = std::clamp(Note, 0, 119);
    const std::int64_t rate = Rate > 0 ? Rate : 8363;
    std::int64_t period = 0;
    if (FRules.Pitch == TPitchModel::PeriodTable && FRules.EqualTemperament) {
        // C-4 of a sample at 8363 Hz is 1712, as on the table; the semitones are equal.
        const double hz = static_cast<double>(rate) * std::exp2((Note - 48) / 12.0);
        period = std::llround(static_cast<double>(FRules.AmigaClock) / hz);
    } else if (FRules.Pitch == TPitchModel::PeriodTable) {
        // Multiplied before the octave's shift, so that high octaves keep their precision.
        period = (8363 * 16 * kSt3Periods[static_cast<std::size_t>(Note % 12)] >> (Note / 12)) / rate;
    } else if (FLinearSlides) {
        period = 7680 - 64 * std::int64_t{Note - 12}; // C-5 is 4608, the sample's own rate
    } else {
        const double hz = static_cast<double>(rate) * std::exp2((Note - 60) / 12.0);
        period = std::llround(static_cast<double>(FRules.AmigaClock) / hz);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, FRules.PeriodLowest, FRules.PeriodHighest));
}

std::int32_t TMivoXMModule::RateFrequency(std::int32_t Period, std::int32_t Delta, std::int32_t Rate) const
{
    double hz = 0.0;
    if (FLinearSlides) {
        hz = (Rate > 0 ? Rate : 8363) * std::exp2((4608.0 - Period + Delta) / 768.0);
    } else {
        const std::int64_t s = std::max<std::int64_t>(std::int64_t{Period} + Delta, FRules.AudiblePeriodLowest);
        hz = static_cast<double>(FRules.AmigaClock) / static_cast<double>(std::max<std::int64_t>(s, 1));
    }
    return RoundHalfEven(std::min(hz, kHighestFrequency));
}

} // namespace mivoxm
