// Notes, periods and frequencies in the two period systems. Linear periods count 1/64
// semitones; Amiga periods are inversely proportional to the frequency, counted in quarters
// of ProTracker's periods (note index 48, a MOD's C-2 or an XM's C-4, is 4 x 428 = 1712), so
// that slides of 4 units move one ProTracker unit. The clock that turns them into Hz is the
// format's (TMivoXMRules::AmigaClock).
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"

#include <algorithm>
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

} // namespace mivoxm
