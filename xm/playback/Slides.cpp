// Slides written once for every format: how a volume slide reads, the period slides and their
// limits, and tone portamento (with glissando). The effect
// dispatchers (NumberedEffects.cpp, LetteredEffects.cpp) decode their cells and call these.
#include "xm/playback/Slides.h"

#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {

std::int32_t VolumeSlideStep(TVolumeSlideReading Reading, bool FastSlides, std::int32_t p, bool FirstTick, bool Fifteen)
{
    const std::int32_t x = (p >> 4) & 15, y = p & 15;
    switch (Reading) {
    case TVolumeSlideReading::UpMinusDown: return FirstTick ? 0 : x - y;
    case TVolumeSlideReading::LowNibbleWins:
        if (y == 15 && x != 0)
            return FirstTick ? x : 0;   // fine up, DFF included
        if (x == 15 && y != 0)
            return FirstTick ? -y : 0;  // fine down
        if (p == 0x0F)
            return -15;                 // every tick, the first included
        if (p == 0xF0)
            return 15;
        if (FirstTick && !FastSlides)
            return 0;
        return y != 0 ? -y : x;         // the low nibble wins
    case TVolumeSlideReading::OneNibbleOnly: break;
    }
    if (y == 0 && x != 0)
        return FirstTick ? (x == 15 && Fifteen ? 15 : 0) : x;
    if (x == 0 && y != 0)
        return FirstTick ? (y == 15 && Fifteen ? -15 : 0) : -y;
    if (y == 15)
        return FirstTick ? x : 0;
    if (x == 15)
        return FirstTick ? -y : 0;
    return 0; // D23 and the like
}

// A period slide (1xx, 2xx, E1x, E2x, X1x, X2x): with Amiga periods it stops at the format's
// limits (as ProTracker's slides stop at B-3 and C-1), and a note already beyond a limit does
// not slide further; otherwise it stops only at the slide limit.
void TMivoXMChannel::SlidePeriod(std::int64_t Delta)
{
    const TMivoXMModule& m = *FModule;
    const std::int64_t from = FPeriod;
    std::int64_t period = from + Delta;
    if (!m.FLinearSlides) {
        if (Delta < 0 && m.FRules.SlideLowestPeriod != 0)
            period = std::max(period, std::min<std::int64_t>(from, m.FRules.SlideLowestPeriod));
        if (Delta > 0 && m.FRules.SlideHighestPeriod != 0)
            period = std::min(period, std::max<std::int64_t>(from, m.FRules.SlideHighestPeriod));
    }
    FPeriod = SaturateSlide(period);
}

void TMivoXMChannel::TonePortamentoStep()
{
    TMivoXMModule& m = *FModule;
    const std::int64_t speed = 4 * std::int64_t{FPortamentoSpeed};
    if (FPeriod == 0 || FTargetPeriod == 0)
        return; // no note has sounded, or no portamento has named one
    if (FTargetPeriod > FPeriod) {
        std::int64_t next = std::min<std::int64_t>(FPeriod + speed, FTargetPeriod);
        if (FGlissando) { // no further than the next semitone down, when there is one
            const std::int32_t limit = m.NoteToPeriod(m.PeriodToNote(FPeriod, FFinetune) - 1, FFinetune);
            if (limit > FPeriod)
                next = std::min<std::int64_t>(next, limit);
        }
        FPeriod = static_cast<std::int32_t>(next);
    } else if (FTargetPeriod < FPeriod) {
        std::int64_t next = std::max<std::int64_t>(FPeriod - speed, FTargetPeriod);
        if (FGlissando) { // no further than the next semitone up, when there is one
            const std::int32_t note = m.PeriodToNote(FPeriod, FFinetune);
            const std::int32_t at = m.NoteToPeriod(note, FFinetune);
            const std::int32_t limit = at < FPeriod ? at : m.NoteToPeriod(note + 1, FFinetune);
            if (limit < FPeriod)
                next = std::max<std::int64_t>(next, limit);
        }
        FPeriod = static_cast<std::int32_t>(next);
    }
}

} // namespace mivoxm
